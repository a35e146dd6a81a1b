#include "template/html_substitute.h"

#include "template/handler_registry.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qorhtml {

namespace {

const char kPassLimitError[] = "Script processing exceeded maximum number of passes";

// Blank and the bytes 0x09 to 0x0D; no other byte.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Position of the two bytes a, b from `from` on, or npos; cheaper than a general substring search
// in HTML, where the first byte of "<?" is everywhere.
size_t findPair(const std::string& text, size_t from, char a, char b)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin + std::min(from, text.size());
    while (end - p >= 2) {
        p = static_cast<const char*>(std::memchr(p, a, static_cast<size_t>(end - p - 1)));
        if (!p)
            break;
        if (p[1] == b)
            return static_cast<size_t>(p - begin);
        ++p;
    }
    return std::string::npos;
}

// What running one instruction counts against the work allowance.
constexpr size_t kInstructionWork = 256;

// Work left to the innermost substitution running on this thread; null outside one.
thread_local size_t* workLeft = nullptr;

// Gives a substitution its own work allowance for its lifetime; nested substitutions get theirs.
class WorkAllowance {
public:
    WorkAllowance() : saved_(workLeft) { workLeft = &left_; }
    ~WorkAllowance() { workLeft = saved_; }
    WorkAllowance(const WorkAllowance&) = delete;
    WorkAllowance& operator=(const WorkAllowance&) = delete;

private:
    size_t left_ = kMaxSubstitutionWork;
    size_t* saved_;
};

enum class PassResult { kUnchanged, kReplaced, kFailed };

// One pass over text into buffer; see htmlSubstitute.
PassResult runPass(const HandlerMap& handlers, const std::string& text, std::string& buffer, size_t limit,
                   std::map<std::string, std::string>& values, void* callerData, std::string& errors,
                   std::string& exitText, const ExtContext* ctx)
{
    buffer.clear();
    buffer.reserve(text.size());
    size_t search = 0;
    size_t copy = 0;
    // The name of an instruction runs to the next white space, past its "?>" if need be. Names start
    // further on at every instruction, so one remembered white-space position keeps the scans linear.
    size_t spaceAt = std::string::npos;
    for (;;) {
        const size_t open = findPair(text, search, '<', '?');
        if (open == std::string::npos)
            break;
        const size_t close = findPair(text, open + 2, '?', '>');
        if (close == std::string::npos)
            break; // an unterminated instruction stays as it is

        const size_t nameStart = open + 2;
        if (spaceAt == std::string::npos || spaceAt < nameStart) {
            spaceAt = nameStart;
            while (spaceAt < text.size() && !isSpace(text[spaceAt]))
                ++spaceAt;
        }
        const size_t nameEnd = spaceAt;
        const std::string_view name(text.data() + nameStart, nameEnd - nameStart);
        const auto entry = handlers.find(name);
        if (entry == handlers.end()) {
            search = close + 2;
            continue;
        }

        size_t argStart = nameEnd;
        while (argStart < close && isSpace(text[argStart]))
            ++argStart;
        size_t argEnd = close;
        if (argStart >= close)
            argStart = argEnd = close;
        while (argEnd > argStart && isSpace(text[argEnd - 1]))
            --argEnd;
        const std::string args = text.substr(argStart, argEnd - argStart);

        if (!chargeSubstitutionWork(kInstructionWork)) {
            errors += kSubstitutionWorkError;
            errors += '\n';
            return PassResult::kFailed;
        }
        std::string out;
        std::string err;
        const ScriptHandlerEntry& e = entry->second;
        const bool ok =
            e.handler(e.useCallerData ? callerData : e.data, args, values, out, err, exitText, ctx);
        if (!err.empty()) {
            errors += err;
            errors += '\n';
        }
        if (!ok || !exitText.empty())
            return PassResult::kFailed;
        if (buffer.size() + (open - copy) + out.size() > limit) {
            errors += kSubstitutionSizeError;
            errors += '\n';
            return PassResult::kFailed;
        }
        buffer.append(text, copy, open - copy);
        buffer += out;
        copy = search = close + 2;
    }
    if (copy == 0)
        return PassResult::kUnchanged;
    if (buffer.size() + (text.size() - copy) > limit) {
        errors += kSubstitutionSizeError;
        errors += '\n';
        return PassResult::kFailed;
    }
    buffer.append(text, copy, std::string::npos);
    return PassResult::kReplaced;
}

} // namespace

bool chargeSubstitutionWork(size_t bytes)
{
    if (!workLeft)
        return true;
    if (bytes > *workLeft) {
        *workLeft = 0;
        return false;
    }
    *workLeft -= bytes;
    return true;
}

bool htmlSubstitute(std::string& text, std::map<std::string, std::string>& values, void* callerData,
                    std::string& errors, std::string& exitText, const ExtContext* ctx)
{
    const SharedRegistryHold hold; // handlers run while it is held
    const WorkAllowance allowance;
    errors.clear();
    exitText.clear();
    const size_t limit = text.size() + kMaxSubstitutionGrowth;
    std::string buffer;
    for (int passesLeft = kMaxSubstitutionPasses;;) {
        switch (runPass(hold.handlers(), text, buffer, limit, values, callerData, errors, exitText, ctx)) {
        case PassResult::kUnchanged:
            return true;
        case PassResult::kFailed:
            return false; // the text keeps the last complete pass
        case PassResult::kReplaced:
            break;
        }
        text.swap(buffer);
        if (--passesLeft == 0) {
            errors += kPassLimitError;
            errors += '\n';
            return false;
        }
    }
}

} // namespace qorhtml
