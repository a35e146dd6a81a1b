#include "console_text.h"

namespace panelscope {

std::string ConsoleText::append(const char* text)
{
    std::string piece;
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        // a UTF-8 continuation byte belongs to the character before it: it neither counts nor
        // takes a line break
        if (*p == '\n') {
            column_ = 0;
        } else if ((byte & 0xC0) != 0x80) {
            if (column_ == kMaxLine) {
                piece += '\n';
                column_ = 0;
            }
            ++column_;
        }
        piece += *p;
    }
    text_ += piece;
    return piece;
}

void ConsoleText::clear()
{
    text_.clear();
    column_ = 0;
}

} // namespace panelscope
