#include "support/fresh_process.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace qortest {

namespace {

// Counts the tests this process has started, in every iteration.
class StartCounter : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { ++started; }
    int started = 0;
};

// appended before main runs; the listener list owns it
StartCounter* const gCounter = [] {
    auto* made = new StartCounter;
    ::testing::UnitTest::GetInstance()->listeners().Append(made);
    return made;
}();

std::string programPath()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", &path[0], path.size());
    path.resize(n > 0 ? size_t(n) : 0);
    return path;
}

} // namespace

bool freshProcess()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // the run started below is fresh too: its filter leaves this test alone
    if (gCounter->started == 1)
        return true;
    // from where this process started: a case may have left the working directory it removed
    const std::string from = ::testing::UnitTest::GetInstance()->original_working_dir();
    const ProcessResult run =
        runCommand("cd " + shellQuote(from) + " && " + programCommand(programPath()) +
                   " --gtest_filter=" + shellQuote(name) + " --gtest_repeat=1 --gtest_shuffle=0 2>&1");
    // a filter that ran nothing would pass too
    if (run.status != 0 || run.out.find("[       OK ] " + name + " (") == std::string::npos)
        ADD_FAILURE() << "run in a process of its own (status " << run.status << "):\n" << run.out;
    return false;
}

} // namespace qortest
