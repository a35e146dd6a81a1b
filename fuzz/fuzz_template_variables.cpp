// The data file editor's variable scan over arbitrary dialog text, and its import into a table.
#include "viewer/testdata/template_variables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

using namespace panelscope;

namespace {

// The scan reports unbalanced brackets on standard error; the fuzzer's own output goes there too.
class QuietStderr {
public:
    QuietStderr() : saved_(::dup(2))
    {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, 2);
            ::close(null);
        }
    }
    ~QuietStderr()
    {
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::set<std::string> names;
    std::map<std::string, std::string> variables{{"kept", "value"}};
    {
        QuietStderr quiet;
        scan_template_variables(names, text.data(), text.data() + text.size());
        import_template_variables(variables, text);
    }
    // every name is a non-empty piece of the text
    for (const std::string& name : names)
        if (name.empty() || text.find(name) == std::string::npos)
            __builtin_trap();
    if (variables.at("kept") != "value")
        __builtin_trap();
    return 0;
}
