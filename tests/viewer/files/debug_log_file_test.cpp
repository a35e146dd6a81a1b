#include "../ask_recorder.h"
#include "support/test_support.h"
#include "viewer/files/debug_log_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace panelscope;

namespace {

// Opens the log file with the scripted answer and writes "new" through it.
std::string writeThrough(const std::string& path, std::deque<int> answers, qortest::AskRecorder& ask)
{
    ask.answers = std::move(answers);
    FILE* file = open_debug_log_file(path, ask);
    if (!file)
        return "<not opened>";
    std::fputs("new", file);
    std::fclose(file);
    return qortest::readFile(path);
}

TEST(DebugLogFile, NewExistingAndClosedQuestion)
{
    qortest::TempDir dir;
    struct Case {
        bool exists;
        std::deque<int> answers;
        std::string want;
        size_t questions;
    };
    const Case cases[] = {
        {false, {}, "new", 0},     // created empty, no question
        {true, {0}, "new", 1},     // Overwrite
        {true, {1}, "oldnew", 1},  // Append keeps the content and writes at its end
        {true, {-1}, "oldnew", 1}, // a closed question appends: nothing is lost
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string path = dir.path() + "/log" + std::to_string(i) + ".txt";
        if (cases[i].exists)
            dir.write("log" + std::to_string(i) + ".txt", "old");
        qortest::AskRecorder ask;
        EXPECT_EQ(writeThrough(path, cases[i].answers, ask), cases[i].want) << "case " << i;
        ASSERT_EQ(ask.buttons.size(), cases[i].questions) << "case " << i;
        if (cases[i].questions) {
            EXPECT_EQ(ask.shown[0], "choice: File " + path + " already exists.") << "case " << i;
            EXPECT_EQ(ask.buttons[0], (std::vector<std::string>{"Overwrite", "Append"})) << "case " << i;
        }
    }
    qortest::AskRecorder ask;
    EXPECT_EQ(open_debug_log_file(dir.path() + "/no/such/folder/log.txt", ask), nullptr);
}

} // namespace
