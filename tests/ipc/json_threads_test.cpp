#include "ipc/json.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using qoripc::JSObject;

namespace {

// Failed lookups on several threads at once: the null they return is shared
// for const lookups and per thread for negative indices, and never written.
// Printing the same value at the same time is safe as well.
TEST(JsonThreads, FailedLookupsAreRaceFree)
{
    JSObject shared;
    shared.parse("{\"a\":[1,2],\"b\":\"x\"}");
    const JSObject& in = shared;

    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&in, &failures, t] {
            JSObject own;
            for (int i = 0; i < 2000; ++i) {
                if (in("missing").getKind() != JSObject::kNull || in("b")("x").getKind() != JSObject::kNull ||
                    in("a")[7].getKind() != JSObject::kNull || in("a")[-1].getKind() != JSObject::kNull)
                    ++failures[t];
                JSObject& scratch = own[-1];
                if (scratch.getKind() != JSObject::kNull)
                    ++failures[t];
                scratch = i;
                if (in.dump() != "{\"a\":[1,2],\"b\":\"x\"}")
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
