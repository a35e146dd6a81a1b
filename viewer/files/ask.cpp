/*
 * Routes the viewer's alerts, messages and questions through one process-wide pointer, where null
 * selects a fallback that writes to standard error. The printf-style helpers build the whole text
 * first and pass it to the Ask they are given, which need not be the installed one.
 */
#include "ask.h"

#include "common/base/format.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace panelscope {

namespace {

StderrAsk& fallbackAsk()
{
    static StderrAsk ask;
    return ask;
}

std::atomic<Ask*> installed{nullptr};

std::string formatText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::string formatText(const char* format, va_list args)
{
    std::string text;
    qorhtml::vformat(qorhtml::kFormatPlain, text, format, args);
    return text;
}

} // namespace

Ask::~Ask() = default;

void StderrAsk::alert(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

void StderrAsk::message(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

int StderrAsk::choice(const std::string& text, const std::vector<std::string>&)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    return -1;
}

Ask& viewer_ask()
{
    // Loaded once into a local, so a set_viewer_ask(nullptr) on another thread cannot fall between
    // the test and the dereference.
    Ask* ask = installed.load();
    return ask ? *ask : fallbackAsk();
}

void set_viewer_ask(Ask* ask)
{
    installed.store(ask);
}

void alert_format(Ask& ask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ask.alert(formatText(format, args));
    va_end(args);
}

void message_format(Ask& ask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ask.message(formatText(format, args));
    va_end(args);
}

} // namespace panelscope
