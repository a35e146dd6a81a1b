/*
 * Builds one shell command from a program, its arguments and its environment, starts it as a child
 * process and follows it to its end. The constructor builds and starts; waitForExit polls the
 * child and stamps the time when it is first seen ended, up to which elapsed measures.
 */
#include "terminal/terminal_run.h"

#include <cstdlib>

namespace qortest {

namespace {

// The sanitizer settings of the test's own run go to the program too; a preloaded plain library
// comes ahead of the address sanitizer's runtime, which it accepts only when told so.
std::string sanitizerSettings()
{
    std::string out;
    for (const char* name : {"UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            out += " " + shellQuote(std::string(name) + "=" + value);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The added option stands last so that it wins over an earlier setting of the same name: "a=1"
    // becomes "a=1:verify_asan_link_order=0".
    const std::string before = asan && *asan ? std::string(asan) + ":" : std::string();
    return out + " " + shellQuote("ASAN_OPTIONS=" + before + "verify_asan_link_order=0");
}

} // namespace

TerminalRun::TerminalRun(const Program& program, const std::map<std::string, std::string>& environment)
{
    const std::string workingDir = program.workingDir.empty() ? dir_.path() : program.workingDir;
    // exec leaves no shell in front, so a stop by process id does not hit a mere wrapper.
    std::string command = "cd " + shellQuote(workingDir) + " && exec /usr/bin/env -i PATH=/usr/bin:/bin";
    command += sanitizerSettings();
    // env applies assignments in order, so a name given here overrides a sanitizer setting above.
    for (const auto& [name, value] : environment)
        command += " " + shellQuote(name + "=" + value);
    command += " " + (program.preload.empty() ? programCommand(program.path)
                                              : programCommand(program.path, program.preload));
    for (const std::string& arg : program.args)
        command += " " + shellQuote(arg);
    start_ = std::chrono::steady_clock::now();
    // Without a temporary folder the log path would be "/log.txt", so nothing is started.
    started_ = !dir_.path().empty() && process_.start({"/bin/sh", "-c", command}, dir_.path() + "/log.txt");
}

bool TerminalRun::waitForExit(int deadlineMs)
{
    return waitFor(
        [&] {
            if (process_.running())
                return false;
            // Stamped once: a later call must not lengthen elapsed.
            if (end_ == std::chrono::steady_clock::time_point())
                end_ = std::chrono::steady_clock::now();
            return true;
        },
        deadlineMs);
}

std::chrono::milliseconds TerminalRun::elapsed() const
{
    const auto end =
        end_ == std::chrono::steady_clock::time_point() ? std::chrono::steady_clock::now() : end_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - start_);
}

} // namespace qortest
