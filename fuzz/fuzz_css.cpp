// The CSS scanner and grammar on arbitrary bytes: style sheets, class lists and colour texts.
#include "common/css/css.h"
#include "common/css/css_color.h"
#include "common/css/css_property.h"
#include "common/css/css_scanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Every token must move forward and cover bytes of the text only.
    qorhtml::CSS::Scanner scanner(text);
    uint32_t pos = 0;
    while (pos < text.size()) {
        uint32_t before = pos;
        scanner.next(pos);
        if (pos <= before || pos > text.size())
            abort();
    }

    qorhtml::CSS sheet(text, "/base");
    for (const qorhtml::CSS::Selector& record : sheet.rules) {
        if (!record.declarations)
            abort();
        for (const auto& declaration : *record.declarations)
            qorhtml::parse_color(declaration.second);
    }
    qorhtml::CSS::Scanner again(text);
    sheet.parse(again);
    sheet.expand_shorthands();

    std::set<std::string> classes;
    qorhtml::CSS::parse_class_list(text, classes);
    qorhtml::parse_color(text);
    qorhtml::css_property(text);
    return 0;
}
