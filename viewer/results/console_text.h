#pragma once

#include <cstddef>
#include <string>

namespace panelscope {

// The text of the JavaScript console: appended pieces with long lines broken, so that no line is
// longer than 254 characters. The console window shows what append hands back.
class ConsoleText {
public:
    static constexpr size_t kMaxLine = 254;

    // Appends `text` (not null) after breaking it: a "\n" goes before every (UTF-8) character that would
    // be the 255th of its line, counting from the last line break of the whole console text. No
    // line break is added at the end. Returns the piece that was appended.
    std::string append(const char* text);
    // Empties the text.
    void clear();
    const std::string& text() const { return text_; }

private:
    std::string text_;
    size_t column_ = 0; // characters since the last line break
};

} // namespace panelscope
