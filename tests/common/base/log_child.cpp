// The child process of the LogProcess tests (log_test.cpp): scenarios that need a fresh process,
// since the log front end reads its environment once. The scenario is the first argument.
#include "common/base/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace qorhtml;

namespace {

// Eight first calls at once: the environment is read and announced once.
void race()
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&go, t] {
            dbgLogChannel() = kLogChannelGui;
            while (!go)
                std::this_thread::yield();
            dbgLog("race.cpp", 7, kLogInfo, "thread %d\n", t);
        });
    go = true;
    for (auto& t : threads)
        t.join();
}

// A line to the file QOR_LOG_PATH names, then a dropped one, then back to standard error.
int setFile()
{
    const char* path = std::getenv("QOR_LOG_PATH");
    FILE* file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return 2;
    dbgLogSetFile(file);
    dbgLogChannel() = 0;
    dbgLog("f.cpp", 3, kLogInfo, "to the file\n");
    dbgLogChannel() = 7;
    dbgLog("f.cpp", 4, kLogInfo, "dropped\n");
    dbgLogSetFile(stderr);
    std::fclose(file);
    return 0;
}

// A back end that takes the messages of channel 1 and reads, then declines, all others.
void backendStart()
{
    std::fprintf(stderr, "backend started\n");
}

__attribute__((format(printf, 5, 0))) bool backendWrite(int channel, const char* file, int line,
                                                        unsigned level, const char* format, va_list args)
{
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "backend %s %d %s:%d level %u: %s", channel == 1 ? "took" : "declined", channel,
                 file, line, level, text);
    return channel == 1;
}

// The back end installed, then messages of the client channel, the server channel and none.
int backEnd()
{
    static const LogBackend backend = {backendStart, backendWrite};
    if (!dbgLogSetBackend(&backend))
        return 3;
    dbgLogChannel() = kLogChannelGuiClient;
    dbgLog("b.cpp", 1, kLogInfo, "client %d\n", 1);
    // the back end is offered every message, whatever the masks: callers must build its arguments
    if (!dbgLogWanted(kLogInfo) || !dbgLogWanted(kLogDebug))
        return 5;
    // start-up has run: no other back end now
    if (dbgLogSetBackend(nullptr))
        return 4;
    dbgLogChannel() = kLogChannelGui;
    dbgLog("b.cpp", 2, kLogInfo, "server %s\n", "two");
    dbgLogChannel() = -1;
    dbgLog("b.cpp", 3, kLogInfo, "never offered\n");
    return 0;
}

// Every level on every channel, then an invalid channel.
void levels()
{
    for (int channel = 0; channel < 4; ++channel) {
        dbgLogChannel() = channel;
        for (unsigned level = 0; level < 8; ++level)
            dbgLog("dir/child.cpp", 5, level, "c%d l%u\n", channel, level);
    }
    dbgLogChannel() = -1;
    dbgLog("dir/child.cpp", 6, kLogEmerg, "never\n");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string scenario = argc > 1 ? argv[1] : "levels";
    if (scenario == "race") {
        race();
        return 0;
    }
    if (scenario == "setfile")
        return setFile();
    if (scenario == "backend")
        return backEnd();
    levels();
    return 0;
}
