#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The terminal program links the library by this name.
TEST(SharedLibraryTest, CarriesItsSoname)
{
    qortest::ProcessResult r = qortest::runCommand(std::string("readelf -d '") + QOR_IPC_SHARED_LIB + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Library soname: [libqoripc.so.1]"), std::string::npos) << r.out;
}

// Every defined dynamic symbol belongs to the library's own API: what it uses from the
// common library and the C++ runtime stays hidden inside it.
TEST(SharedLibraryTest, ExportsOnlyItsOwnApi)
{
    qortest::ProcessResult r = qortest::runCommand(std::string("nm -D -C --defined-only --format=posix '") +
                                                   QOR_IPC_SHARED_LIB + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const char* const kOwn[] = {"qoripc::", "vtable for qoripc::", "typeinfo for qoripc::",
                                "typeinfo name for qoripc::", "qorhtml::readJSON("};
    int api = 0;
    for (const std::string& line : qortest::splitLines(r.out)) {
        bool own = false;
        for (const char* prefix : kOwn)
            own = own || startsWith(line, prefix);
        // the version nodes of the linker carry no code
        if (!own && line.find(" A ") == std::string::npos)
            ADD_FAILURE() << "exported symbol outside the API: " << line;
        api += own;
    }
    EXPECT_GT(api, 20) << r.out;
    EXPECT_NE(r.out.find("qoripc::ipcVersion()"), std::string::npos) << r.out;
}

// It depends on the C and C++ runtimes (and the sanitizer runtimes of a sanitizer build) only:
// no FriBidi, no zlib, no Boost.
TEST(SharedLibraryTest, NeedsOnlyTheRuntime)
{
    qortest::ProcessResult r = qortest::runCommand(std::string("readelf -d '") + QOR_IPC_SHARED_LIB + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::set<std::string> allowed = {
        "libstdc++.so.6",       "libm.so.6",           "libgcc_s.so.1", "libc.so.6",     "libpthread.so.0",
        "ld-linux-x86-64.so.2", "ld-linux-armhf.so.3", "libasan.so.8",  "libubsan.so.1", "libtsan.so.2"};
    int needed = 0;
    for (const std::string& line : qortest::splitLines(r.out)) {
        if (line.find("(NEEDED)") == std::string::npos)
            continue;
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']', open);
        ASSERT_NE(close, std::string::npos) << line;
        const std::string name = line.substr(open + 1, close - open - 1);
        EXPECT_EQ(allowed.count(name), 1u) << "needs " << name;
        ++needed;
    }
    EXPECT_GT(needed, 0) << r.out;
}

} // namespace
