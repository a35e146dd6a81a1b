#include "terminal/liblog_api.h"
#include "terminal/platforminfo.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

const std::set<std::string> kLogFunctions = {"LogAPI_Init2", "LogAPI_LevelEnough2", "LogAPI_vprintf2",
                                             "log_getVersion"};

// Takes the set by value, so the shared constant it is called with stays complete.
std::set<std::string> without(std::set<std::string> names, const std::string& name)
{
    names.erase(name);
    return names;
}

struct Library {
    std::string path;
    std::string soname; // empty for the test-only libraries
    // The complete list: a function exported beyond it fails the test just as a missing one does.
    std::set<std::string> functions;
};

// The two log variants lack one function each, which lets the binding tests reach the "missing
// symbol" refusals. The security library is expected to export no function at all.
std::vector<Library> libraries()
{
    return {
        {QOR_STANDIN_PLATFORMINFO, "libqorplatforminfo.so.1", {"platforminfo_get"}},
        {QOR_STANDIN_QORSEC, "libqorsec.so.2", {}},
        {QOR_STANDIN_LOG, "liblog.so.2", kLogFunctions},
        {QOR_STANDIN_LOG_NOVERSION, "", without(kLogFunctions, "log_getVersion")},
        {QOR_STANDIN_LOG_NOVPRINTF, "", without(kLogFunctions, "LogAPI_vprintf2")},
        {QOR_STANDIN_FAKEIFADDRS, "", {"freeifaddrs", "getifaddrs"}},
    };
}

// For use in shell commands; the path must not contain a single quote itself.
std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The armhf tree builds them for the terminal: 32-bit ARM, EABI 5, floating point in registers
// (`file` names the EABI, readelf the float ABI).
TEST(Standins, BuiltForTheTreesArchitecture)
{
    for (const Library& library : libraries()) {
        // With -L a symbolic link is followed, so the answer describes the library and not the
        // link.
        const qortest::ProcessResult file = qortest::runCommand("file -L " + quoted(library.path));
        ASSERT_EQ(file.status, 0) << library.path;
        EXPECT_NE(file.out.find("shared object"), std::string::npos) << file.out;
        EXPECT_NE(file.out.find(QOR_STANDIN_ARCH), std::string::npos) << file.out;
#ifdef QOR_STANDIN_HARD_FLOAT
        const qortest::ProcessResult header = qortest::runCommand(QOR_READELF " -h " + quoted(library.path));
        EXPECT_NE(header.out.find("hard-float ABI"), std::string::npos) << header.out;
#endif
        if (library.soname.empty())
            continue;
        // The soname is what a program linked against the library records and what the loader
        // later looks for, so it has to match the name given in the table.
        const qortest::ProcessResult dynamic = qortest::runCommand(QOR_READELF " -d " + quoted(library.path));
        EXPECT_NE(dynamic.out.find("Library soname: [" + library.soname + "]"), std::string::npos)
            << dynamic.out;
    }
}

// Every stand-in defines exactly the functions of the library it stands for.
TEST(Standins, ExportTheirFunctions)
{
    for (const Library& library : libraries()) {
        // Lists the dynamic symbol table without the symbols that the library merely imports.
        const qortest::ProcessResult r =
            qortest::runCommand(QOR_NM " -D --defined-only " + quoted(library.path));
        ASSERT_EQ(r.status, 0) << library.path;
        std::set<std::string> functions;
        for (const std::string& line : qortest::splitLines(r.out)) {
            std::istringstream words(line);
            std::string address, type, name;
            // A line counts if it has an address, a type and a name, and the type is T, a global
            // function. Data and weak symbols are passed over.
            if (words >> address >> type >> name && type == "T")
                functions.insert(name);
        }
        EXPECT_EQ(functions, library.functions) << library.path << "\n" << r.out;
    }
}

// Holds an environment variable at a value for the length of a scope. The destructor removes the
// variable and does not bring back an earlier value, so two objects for the same name must not
// overlap: the end of one would take away the value of the other.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // A null value makes sure the variable is unset, whatever the caller's environment
        // contains.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() { unsetenv(name_); }

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* name_;
};

TEST(PlatformInfo, ItemsFromTheEnvironment)
{
    struct Case {
        // Null leaves the variable unset, which differs from the empty string: both are refused,
        // but as separate cases.
        const char* item;
        const char* fail;
        unsigned size;
        int rc;
        unsigned value;  // 0xdeadbeef: untouched
        unsigned length; // 77: untouched
    };
    // A value is accepted only as plain decimal digits within 32 bits: 4294967295 passes,
    // 4294967296 does not, and neither does a blank, a sign or a trailing letter. The failure
    // switch set to "0" counts as off. A refused call must leave both value and length as they
    // were.
    const Case cases[] = {
        {"8", nullptr, 4, 0, 8, 4},
        {"0", nullptr, 4, 0, 0, 4},
        {"4294967295", nullptr, 4, 0, 4294967295u, 4},
        {"8", "0", 4, 0, 8, 4},
        {"8", nullptr, 8, 0, 8, 4}, // a larger buffer still receives 4 bytes
        {nullptr, nullptr, 4, -1, 0xdeadbeef, 77},
        {"8", "1", 4, -1, 0xdeadbeef, 77},
        {"8", nullptr, 3, -1, 0xdeadbeef, 77},
        {"4294967296", nullptr, 4, -1, 0xdeadbeef, 77},
        {"", nullptr, 4, -1, 0xdeadbeef, 77},
        {" 8", nullptr, 4, -1, 0xdeadbeef, 77},
        {"-1", nullptr, 4, -1, 0xdeadbeef, 77},
        {"8x", nullptr, 4, -1, 0xdeadbeef, 77},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Both variables end with each round, so no case sees the settings of the one before. Item
        // 4711 is therefore unset again after the loop, which the checks below depend on.
        ScopedVariable item("QORPI_ITEM_4711", c.item);
        ScopedVariable fail("QORPI_FAIL_4711", c.fail);
        // The second word guards the space behind the value. It must keep its pattern even in the
        // case that announces 8 bytes.
        unsigned buffer[2] = {0xdeadbeef, 0xdeadbeef};
        unsigned length = 77;
        EXPECT_EQ(platforminfo_get(4711, buffer, c.size, &length), c.rc) << "case " << i;
        EXPECT_EQ(buffer[0], c.value) << "case " << i;
        EXPECT_EQ(buffer[1], 0xdeadbeef) << "case " << i;
        EXPECT_EQ(length, c.length) << "case " << i;
    }
    // items are read one by one
    ScopedVariable other("QORPI_ITEM_4712", "5");
    unsigned value = 0, length = 0;
    EXPECT_EQ(platforminfo_get(4711, &value, 4, &length), -1);
    EXPECT_EQ(platforminfo_get(4712, &value, 4, &length), 0);
    EXPECT_EQ(value, 5u);
    // The item has a valid value here, so the failure can come only from the missing buffer.
    EXPECT_EQ(platforminfo_get(4712, nullptr, 4, &length), -1);
}

// The log library stand-in as the binding sees it: loaded at run time.
class LogStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW makes unresolved symbols fail here and not at the first call. RTLD_LOCAL keeps
        // the library's names from serving other libraries.
        library_ = dlopen(QOR_STANDIN_LOG, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there is no library to close.
        if (library_)
            dlclose(library_);
    }
    // F is a function type taken from the header with decltype, so calls are checked against the
    // declared signature. The result is null if the symbol is missing, and it must not be used
    // after TearDown has closed the library.
    template <typename F> F* resolve(const char* name) { return reinterpret_cast<F*>(dlsym(library_, name)); }

    void* library_ = nullptr;
};

TEST_F(LogStandin, VersionFromTheEnvironment)
{
    auto getVersion = resolve<decltype(log_getVersion)>("log_getVersion");
    ASSERT_NE(getVersion, nullptr);
    {
        // The blocks end one object before the next is created. The changing answers also show
        // that the library reads the variable at every call and does not remember the first
        // result.
        ScopedVariable version("LIBLOG_STUB_VERSION", nullptr);
        EXPECT_STREQ(getVersion(), "2.7.0");
    }
    {
        ScopedVariable version("LIBLOG_STUB_VERSION", "3.1.4");
        EXPECT_STREQ(getVersion(), "3.1.4");
    }
    // The word "null" asks for a null pointer, which the binding tests use for their "null
    // version" case.
    ScopedVariable version("LIBLOG_STUB_VERSION", "null");
    EXPECT_EQ(getVersion(), nullptr);
}

TEST_F(LogStandin, ChannelsOpenInTurnUnlessListed)
{
    auto init = resolve<decltype(LogAPI_Init2)>("LogAPI_Init2");
    auto levelEnough = resolve<decltype(LogAPI_LevelEnough2)>("LogAPI_LevelEnough2");
    ASSERT_NE(init, nullptr);
    ASSERT_NE(levelEnough, nullptr);
    ScopedVariable fail("LIBLOG_STUB_FAIL", "GUICL,PRTCL");
    // The later handles are checked relative to this one, so the test does not depend on where the
    // numbering starts.
    const int first = init("GUI");
    EXPECT_GE(first, 0);
    EXPECT_EQ(init("GUICL"), -1);
    EXPECT_EQ(init("PRTCL"), -1);
    // The two refusals before this did not use up a handle, so the next channel follows directly
    // on the first.
    EXPECT_EQ(init("PRT"), first + 1);    // whole names only
    EXPECT_EQ(init("GUICLX"), first + 2); // whole names only
    EXPECT_EQ(init(nullptr), -1);
    EXPECT_TRUE(levelEnough(first, 7));
    EXPECT_FALSE(levelEnough(-1, 7));
}

// The attribute lets the compiler check the arguments from the seventh on against the format in
// sixth place. It stands on a separate declaration because GCC does not accept it in this position
// on a definition.
int callVprintf(decltype(LogAPI_vprintf2)* fn, int handle, int level, const char* file, int line,
                const char* format, ...) __attribute__((format(printf, 6, 7)));
int callVprintf(decltype(LogAPI_vprintf2)* fn, int handle, int level, const char* file, int line,
                const char* format, ...)
{
    va_list args;
    // The library function takes a va_list, so the variable arguments are packed here. After the
    // call the list is used up and may only be ended.
    va_start(args, format);
    const int rc = fn(handle, level, file, line, format, args);
    va_end(args);
    return rc;
}

TEST_F(LogStandin, MessagesAreAppendedAsLines)
{
    auto vprintf = resolve<decltype(LogAPI_vprintf2)>("LogAPI_vprintf2");
    ASSERT_NE(vprintf, nullptr);
    qortest::TempDir dir;
    const std::string path = dir.path() + "/out.txt";
    {
        ScopedVariable out("LIBLOG_STUB_OUT", nullptr);
        // Without an output file the message is dropped and the result is 0; the calls below,
        // which do write, return a positive number.
        EXPECT_EQ(callVprintf(vprintf, 0, 1, "x.cpp", 1, "nowhere\n"), 0);
    }
    ScopedVariable out("LIBLOG_STUB_OUT", path.c_str());
    EXPECT_GT(callVprintf(vprintf, 3, 7, "src/gui/ui_remote.cpp", 52, "value %d and %s\n", 42, "text"), 0);
    EXPECT_GT(callVprintf(vprintf, 0, 0, "b.cpp", 1, "%s", "second\n"), 0);
    // Long enough to show that a message is not cut off at a small fixed buffer.
    const std::string long_(5000, 'x');
    EXPECT_GT(callVprintf(vprintf, 1, 8, "c.cpp", 2, "%s\n", long_.c_str()), 0);
    // One comparison covers several rules: messages are appended in call order, the dropped one is
    // absent, and the final newline may come from the format or from an argument.
    EXPECT_EQ(qortest::readFile(path),
              "3|7|src/gui/ui_remote.cpp:52|value 42 and text\n0|0|b.cpp:1|second\n1|8|c.cpp:2|" + long_ +
                  "\n");
}

struct ProbeRun {
    int status;
    std::string out;
    std::string err;
};

// The probe with the interface shim preloaded; `env` sets the stand-ins' variables.
ProbeRun runProbe(const std::string& env)
{
    qortest::TempDir dir;
    const std::string err = dir.path() + "/stderr.txt";
    // Inherited settings are removed first, so a case sees only the variables it names itself.
    // Standard error goes to a file to keep the shim's complaints apart from the probe's lines.
    const qortest::ProcessResult r = qortest::runCommand(
        "env -u FAKE_IFADDRS -u FAKE_IFADDRS_FAIL -u QORPI_ITEM_52 -u QORPI_ITEM_92 -u QORPI_FAIL_52 "
        "-u QORPI_FAIL_92 " +
        env + " " + qortest::programCommand(QOR_STANDIN_PROBE, QOR_STANDIN_FAKEIFADDRS) + " 2>'" + err + "'");
    return {r.status, r.out, qortest::readFile(err)};
}

TEST(FakeIfaddrs, ListsTheInterfacesOfTheVariable)
{
    struct Case {
        std::string env;
        int status;
        std::string list; // what follows the two item lines
        std::string err;
    };
    // Entries are separated by semicolons, and a trailing one is harmless. Order and repeats are
    // kept. "eth1=" gives an interface without an address, and "packet" one without an IP address.
    // A single unreadable entry, such as the octet 256, fails the whole list even if the entries
    // before it are good, and is named on standard error.
    const Case cases[] = {
        {"FAKE_IFADDRS='lo=127.0.0.1;eth0=10.0.0.5;lo=::1'", 0,
         "lo inet 127.0.0.1\neth0 inet 10.0.0.5\nlo inet6 ::1\n", ""},
        {"FAKE_IFADDRS='eth0=10.0.0.5;eth0=10.0.0.5;lo=127.0.1.1;'", 0,
         "eth0 inet 10.0.0.5\neth0 inet 10.0.0.5\nlo inet 127.0.1.1\n", ""},
        {"FAKE_IFADDRS='eth1=;wlan0=packet;eth0=fe80::1'", 0,
         "eth1 none\nwlan0 packet -\neth0 inet6 fe80::1\n", ""},
        {"FAKE_IFADDRS=", 0, "", ""},
        {"", 0, "", ""},
        {"FAKE_IFADDRS_FAIL=1 FAKE_IFADDRS='eth0=10.0.0.5'", 1, "getifaddrs failed\n", ""},
        {"FAKE_IFADDRS_FAIL=0 FAKE_IFADDRS='eth0=10.0.0.5'", 0, "eth0 inet 10.0.0.5\n", ""},
        {"FAKE_IFADDRS='eth0=10.0.0.5;eth1=10.0.0.256'", 1, "getifaddrs failed\n",
         "fakeifaddrs: cannot read the entry 'eth1=10.0.0.256' of FAKE_IFADDRS\n"},
        {"FAKE_IFADDRS='eth0'", 1, "getifaddrs failed\n",
         "fakeifaddrs: cannot read the entry 'eth0' of FAKE_IFADDRS\n"},
    };
    // With no item variable set, both queries fail and leave the zeros the probe started from.
    const std::string noItems = "item 52: -1 0 0\nitem 92: -1 0 0\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ProbeRun run = runProbe(cases[i].env);
        EXPECT_EQ(run.status, cases[i].status) << "case " << i;
        EXPECT_EQ(run.out, noItems + cases[i].list) << "case " << i;
        EXPECT_EQ(run.err, cases[i].err) << "case " << i;
    }
}

// A program linked like the terminal program finds the stand-ins through its run path (also as a
// guest of the emulator) and keeps the security library it never calls.
TEST(TerminalPlatform, ProgramNeedsAndFindsTheStandins)
{
    // Reads the list of needed libraries from the program file itself, independently of whether it
    // can be started.
    const qortest::ProcessResult dynamic =
        qortest::runCommand(QOR_READELF " -d " + quoted(QOR_STANDIN_PROBE));
    EXPECT_NE(dynamic.out.find("Shared library: [libqorplatforminfo.so.1]"), std::string::npos)
        << dynamic.out;
    EXPECT_NE(dynamic.out.find("Shared library: [libqorsec.so.2]"), std::string::npos) << dynamic.out;
    // Item 92 has both a value and the failure switch, and the expected "-1 0 0" shows that the
    // switch wins. Item 52 gives result 0, value 8 and length 4.
    const ProbeRun run =
        runProbe("QORPI_ITEM_52=8 QORPI_ITEM_92=1 QORPI_FAIL_92=1 FAKE_IFADDRS='eth0=10.0.0.5'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "item 52: 0 8 4\nitem 92: -1 0 0\neth0 inet 10.0.0.5\n");
}

} // namespace
