#pragma once

#include "viewer/files/ask.h"

class Fl_Window;

namespace panelscope {

// The viewer's alerts, messages and questions on the screen: the toolkit's alert and message boxes,
// and a question box of our own whose buttons stand left to right in the order given. Closing the
// question box (its window button or Escape) answers -1, never a button: the toolkit's own question
// box would answer its first button.
class FltkAsk : public Ask {
public:
    void alert(const std::string& text) override;
    void message(const std::string& text) override;
    int choice(const std::string& text, const std::vector<std::string>& buttons) override;
};

// The question box on the screen while choice() waits for an answer, else null.
Fl_Window* open_question_box();

} // namespace panelscope
