/*
 * Plays back scripted pad answers: tests or the environment fill a queue, each poll takes one
 * answer from its front, and the other pad calls are only recorded. All of it lives in one
 * process-wide Pad behind a mutex. The public functions lock it and, except for reset(), go
 * through ready(), so the environment's answers are queued ahead of later ones.
 */
#include "gui/pin/pin_pad_stub.h"

#include "gui/pin/pin_pad.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace qorgui::pinpad_stub {

namespace {

// The mutex guards the other members; append() and ready() expect it to be held already.
struct Pad {
    std::mutex mutex;
    std::deque<Answer> queue;
    Record record;
    bool environmentRead = false;
};

Pad& pad()
{
    static Pad p;
    return p;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<int> number(const std::string& field, long low, long high)
{
    const std::string text = trimmed(field);
    if (text.empty())
        return std::nullopt;
    // strtol sets errno on overflow but does not clear it on success. Base 0 reads 0x1B as 27 and,
    // with a leading zero, 010 as octal 8.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        // Empty pieces are kept: "1,,2" gives three fields, so a missing number fails in number()
        // instead of shifting the others.
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

std::optional<std::vector<Answer>> parse(const std::string& script)
{
    std::vector<Answer> answers;
    for (const std::string& entry : split(script, ';')) {
        // Lets a script end in ';': "0,2,1,0;0,0,1,13;" gives two answers, one digit in progress
        // and then confirmed.
        if (trimmed(entry).empty())
            continue;
        const std::vector<std::string> fields = split(entry, ',');
        if (fields.size() != 4)
            return std::nullopt;
        const std::optional<int> result = number(fields[0], INT_MIN, INT_MAX);
        const std::optional<int> status = number(fields[1], INT_MIN, INT_MAX);
        const std::optional<int> digits = number(fields[2], 0, 255);
        const std::optional<int> key = number(fields[3], 0, 255);
        if (!result || !status || !digits || !key)
            return std::nullopt;
        answers.push_back(Answer{*result, *status, *digits, *key});
    }
    return answers;
}

bool append(Pad& p, const std::string& script)
{
    // The whole script is parsed before the queue is touched, so one bad entry adds nothing.
    const std::optional<std::vector<Answer>> answers = parse(script);
    if (!answers)
        return false;
    p.queue.insert(p.queue.end(), answers->begin(), answers->end());
    return true;
}

// The pad with the environment's script read once; the caller holds the mutex.
Pad& ready(Pad& p)
{
    if (!p.environmentRead) {
        // Set before parsing, so a malformed script is reported once and not at every call.
        p.environmentRead = true;
        const char* script = std::getenv("QOR_PINPAD_SCRIPT");
        if (script && !append(p, script))
            std::fprintf(stderr, "pin pad stub: QOR_PINPAD_SCRIPT is not \"result,status,digits,key;...\"\n");
    }
    return p;
}

} // namespace

void reset()
{
    Pad& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    // Counts the environment as read, so its script cannot slip into a queue a test has just
    // emptied.
    p.environmentRead = true;
    p.queue.clear();
    p.record = Record();
}

void push(const Answer& answer)
{
    Pad& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    ready(p).queue.push_back(answer);
}

bool load_script(const std::string& script)
{
    Pad& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    return append(ready(p), script);
}

bool load_environment()
{
    const char* script = std::getenv("QOR_PINPAD_SCRIPT");
    // Called without holding the mutex: load_script() locks it, and std::mutex is not recursive.
    return !script || load_script(script);
}

std::size_t pending()
{
    Pad& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    // May itself read the environment's script, whose answers are then counted.
    return ready(p).queue.size();
}

Record record()
{
    Pad& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    return ready(p).record;
}

} // namespace qorgui::pinpad_stub

using qorgui::pinpad_stub::Answer;
using qorgui::pinpad_stub::pad;
using qorgui::pinpad_stub::ready;

extern "C" int kpd_GetPINResponse(int* status, unsigned char* info)
{
    auto& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    ready(p);
    ++p.record.polls;
    // Its defaults serve an empty queue: result 0, status 2, no digits, no key, so an entry stays
    // in progress until an answer is queued.
    Answer answer;
    if (!p.queue.empty()) {
        answer = p.queue.front();
        p.queue.pop_front();
    }
    if (status)
        *status = answer.status;
    // Only the count and key bytes are written; the remaining record bytes keep what the caller
    // put there.
    if (info) {
        info[0] = static_cast<unsigned char>(answer.digits);
        info[1] = static_cast<unsigned char>(answer.key);
    }
    return answer.result;
}

extern "C" void pin_pad_begin(void)
{
    auto& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    ++ready(p).record.begins;
}

extern "C" void pin_pad_cancel(void)
{
    auto& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    // Leaves the queue alone: a poll after this sees status 5 only if such an answer was queued.
    ++ready(p).record.cancels;
}

extern "C" void pin_pad_set_max_digits(int n)
{
    auto& p = pad();
    std::lock_guard<std::mutex> lock(p.mutex);
    ready(p).record.max_digits = n;
}
