/*
 * Runs scripts that recurse or nest very deeply on a thread with a 1 MiB stack and checks that
 * each ends as an ordinary script error instead of bringing the process down. A Job carries the
 * code into the thread and the result back out. It lives on the caller's stack, so the join in
 * runOnSmallStack is what keeps it valid for the thread and makes its fields readable afterwards
 * without a lock.
 */
#include "script/jsproc.h"

#include <gtest/gtest.h>

#include <map>
#include <pthread.h>
#include <string>

namespace {

struct Job {
    std::string code;
    // Starts true so that a thread that could not be created, which leaves this untouched, fails
    // the test's EXPECT_FALSE.
    bool ok = true;
    std::string err;
};

void* runJob(void* arg)
{
    Job* job = static_cast<Job*>(arg);
    std::map<std::string, std::string> props;
    std::string out, exitText;
    job->ok = js::processScript(nullptr, job->code, props, out, job->err, exitText, nullptr);
    return nullptr;
}

// Runs code on a new thread with a small stack and waits for it.
Job runOnSmallStack(const std::string& code, size_t stackBytes)
{
    Job job;
    job.code = code;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    if (pthread_create(&thread, &attr, runJob, &job) != 0) {
        job.err = "no thread";
        return job;
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return job;
}

TEST(JsStack, DeepRecursionFailsBeforeTheThreadStackRunsOut)
{
    const char* const cases[] = {
        "function f() { return f() + 1; } f()",
        "function g() { return [0].map(g); } g()",
        "JSON.parse(new Array(100000).join('['))",
        "var o = []; for (var i = 0; i < 100000; i++) o = [o]; JSON.stringify(o)",
        "new RegExp(new Array(20000).join('(') + 'a' + new Array(20000).join(')'))",
        "/(a|b)*c/.test(new Array(200000).join('ab'))",
        "Function(new Array(30000).join('(') + '1' + new Array(30000).join(')'))()",
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Job job = runOnSmallStack(cases[i], size_t(1) << 20);
        EXPECT_FALSE(job.ok) << "case " << i;
        // rfind from position 0 can only match at the very start, so this is a prefix check.
        EXPECT_EQ(job.err.rfind("JavaScript execution failed: ", 0), 0u) << "case " << i << ": " << job.err;
        EXPECT_NE(job.err.find("Error"), std::string::npos) << "case " << i << ": " << job.err;
    }
}

} // namespace
