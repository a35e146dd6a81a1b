#pragma once

namespace qorgui {

// The toolkit's key event state (key symbols, event text and length, modifier state, event number),
// saved when made and put back when destroyed: a synthetic key changes it only for its delivery.
// Toolkit thread only.
class SavedKeyEvent {
public:
    SavedKeyEvent();
    ~SavedKeyEvent();
    SavedKeyEvent(const SavedKeyEvent&) = delete;
    SavedKeyEvent& operator=(const SavedKeyEvent&) = delete;

private:
    int keysym_, original_keysym_;
    char* text_;
    int length_;
    int state_;
    int number_;
};

} // namespace qorgui
