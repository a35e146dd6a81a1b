/*
 * Runs small scripts through js::processScript against a temporary folder and compares what they
 * print with what the `fs` object should give. The fixture makes an `app` folder one level below a
 * temporary root and passes its path to the engine through the getAppDir hook, so scripts write
 * $APPDIR/... while the tests set up and inspect files directly from C++. A thrown error is turned
 * into printed text, so success and failure are both compared as strings.
 */
#include "script/jsproc.h"
#include "support/test_support.h"
#include "template/ext_context.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Props = std::map<std::string, std::string>;

// Kept at namespace scope because the getAppDir lambda captures nothing and cannot reach the
// fixture; SetUp assigns it before each test.
std::string appDir;

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class JsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        appDir = tmp.path() + "/app";
        ::mkdir(appDir.c_str(), 0755);
        ext.version = qorhtml::kExtContextVersion;
        ext.setLanguage = [](void*, const std::string&) { return 0; };
        ext.getLanguage = [](void*) { return std::string(); };
        ext.getText = [](void*, const std::string&, const std::string& d) { return d; };
        ext.getAppDir = [](void*) { return appDir; };
    }

    // Runs code; the printed output, or "ERR <code> <message>" of an uncaught host error.
    std::string eval(const std::string& code)
    {
        Props props;
        std::string out, err, exitText;
        // The error is caught inside the script, so processScript still succeeds; FAILED marks
        // what the wrapper cannot catch, such as code that does not parse. print adds neither
        // separators nor a newline: the one ending an expected ERR text belongs to e.message.
        std::string wrapped = "try {" + code + "} catch (e) { print('ERR ', e.error, ' ', e.message) }";
        bool ok = js::processScript(nullptr, wrapped, props, out, err, exitText, &ext);
        return ok ? out : "FAILED " + err;
    }

    qortest::TempDir tmp;
    qorhtml::ExtContext ext{};
};

TEST_F(JsFiles, PathRule)
{
    tmp.write("app/file.txt", "data");
    tmp.write("app/..dots", "two dots");
    tmp.write("app/sub/inner.txt", "inner");
    tmp.write("outside.txt", "secret");
    struct Case {
        const char* path;
        const char* want; // fs.exists of the path
    };
    // The shape of the path decides, not where it leads: sub/../file.txt is refused although it
    // ends inside the folder, while the dots of ..dots are only part of a name. C: is refused when
    // the segment ends there, but C:x is merely a missing file. C++ and the script each halve the
    // backslashes, so four in the source reach fs.exists as one.
    const Case cases[] = {
        {"$APPDIR", "true"},
        {"$APPDIR/", "true"},
        {"$APPDIR/file.txt", "true"},
        {"$APPDIR/..dots", "true"},
        {"$APPDIR/sub/inner.txt", "true"},
        {"$APPDIR/sub/./inner.txt", "true"},
        {"$APPDIR/missing", "false"},
        {"$APPDIR/../outside.txt", "ERR 1 Invalid path $APPDIR/../outside.txt\n"},
        {"$APPDIR/..", "ERR 1 Invalid path $APPDIR/..\n"},
        {"$APPDIR/sub/..", "ERR 1 Invalid path $APPDIR/sub/..\n"},
        {"$APPDIR/sub/../file.txt", "ERR 1 Invalid path $APPDIR/sub/../file.txt\n"},
        {"$APPDIR/sub\\\\inner.txt", "ERR 1 Invalid path $APPDIR/sub\\inner.txt\n"},
        {"$APPDIR//etc/passwd", "ERR 1 Invalid path $APPDIR//etc/passwd\n"},
        {"$APPDIR/C:/x", "ERR 1 Invalid path $APPDIR/C:/x\n"},
        {"$APPDIR/C:", "ERR 1 Invalid path $APPDIR/C:\n"},
        {"$APPDIR/C:x", "false"},
        {"$APPDIRx/file.txt", "ERR 1 Invalid path $APPDIRx/file.txt\n"},
        {"/etc/passwd", "ERR 1 Invalid path /etc/passwd\n"},
        {"file.txt", "ERR 1 Invalid path file.txt\n"},
        {"$APPDIR/file.txt\\u0000/../../outside.txt", "ERR 1 Invalid path $APPDIR/file.txt"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string got = eval(std::string("print(fs.exists('") + cases[i].path + "'))");
        std::string want = cases[i].want;
        if (want.rfind("ERR", 0) == 0 && std::string(cases[i].path).find("\\u0000") != std::string::npos)
            EXPECT_EQ(got.rfind(want, 0), 0u) << "case " << i << ": " << got;
        else
            EXPECT_EQ(got, want) << "case " << i;
    }
}

TEST_F(JsFiles, SymbolicLinksMayNotLeaveTheFolder)
{
    tmp.write("outside.txt", "secret");
    tmp.write("app/real.txt", "real");
    ::mkdir((tmp.path() + "/elsewhere").c_str(), 0755);
    // Creation is asserted because without its link a case would meet a plain missing name and
    // test something else.
    ASSERT_EQ(::symlink((tmp.path() + "/outside.txt").c_str(), (appDir + "/out").c_str()), 0);
    ASSERT_EQ(::symlink((tmp.path() + "/elsewhere").c_str(), (appDir + "/outdir").c_str()), 0);
    ASSERT_EQ(::symlink((tmp.path() + "/nothing").c_str(), (appDir + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("real.txt", (appDir + "/in").c_str()), 0);
    struct Case {
        const char* code;
        const char* want;
    };
    // The removal comes last because earlier cases need the link. It shows that remove accepts a
    // link that the other calls refuse to follow.
    const Case cases[] = {
        {"print(fs.readFile('$APPDIR/in'))", "real"},
        {"print(fs.readFile('$APPDIR/out'))", "ERR 1 Invalid path $APPDIR/out\n"},
        {"print(fs.exists('$APPDIR/out'))", "ERR 1 Invalid path $APPDIR/out\n"},
        {"fs.writeFile('$APPDIR/out', 'x')", "ERR 1 Invalid path $APPDIR/out\n"},
        {"fs.writeFile('$APPDIR/dangling', 'x')", "ERR 1 Invalid path $APPDIR/dangling\n"},
        {"fs.writeFile('$APPDIR/outdir/new.txt', 'x')", "ERR 1 Invalid path $APPDIR/outdir/new.txt\n"},
        {"print(fs.readDir('$APPDIR/outdir'))", "ERR 1 Invalid path $APPDIR/outdir\n"},
        {"fs.rename('$APPDIR/real.txt', '$APPDIR/outdir/moved')",
         "ERR 1 Invalid path $APPDIR/outdir/moved\n"},
        {"fs.remove('$APPDIR/out'); print(fs.exists('$APPDIR/out'))", "false"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(eval(cases[i].code), cases[i].want) << "case " << i;
    // The unchanged text proves that neither the refused write nor the removal of the link reached
    // its target.
    EXPECT_EQ(readAll(tmp.path() + "/outside.txt"), "secret");
    EXPECT_FALSE(qortest::runCommand("test -e " + tmp.path() + "/nothing").status == 0);
    EXPECT_FALSE(qortest::runCommand("test -e " + tmp.path() + "/elsewhere/new.txt").status == 0);
}

TEST_F(JsFiles, OperationsAndTheirErrors)
{
    tmp.write("app/b.txt", "bee");
    tmp.write("app/a.txt", "ay");
    ::mkdir((appDir + "/emptydir").c_str(), 0755);
    struct Case {
        const char* code;
        const char* want;
    };
    // Each case is a new script over the same files, so order matters: a.txt reads ay until the
    // append makes it ay!, and b.txt becomes d.txt before it is removed. In false3true the 3 is
    // the byte size of bee. The errors here name the path without its $APPDIR/ prefix, unlike
    // those with code 1.
    const Case cases[] = {
        {"print(fs.readDir('$APPDIR'))", "a.txt,b.txt,emptydir"},
        {"print(JSON.stringify(fs.readDir('$APPDIR/emptydir')))", "[]"},
        {"fs.readDir('$APPDIR/none')", "ERR 2 Cannot open none\n"},
        {"var s = fs.stat('$APPDIR/b.txt'); print(s.isDir, s.size, s.mtime > 1e9)", "false3true"},
        {"print(fs.stat('$APPDIR/emptydir').isDir)", "true"},
        {"fs.stat('$APPDIR/none')", "ERR 2 Cannot open none\n"},
        {"print(fs.readFile('$APPDIR/a.txt'))", "ay"},
        {"fs.readFile('$APPDIR/none')", "ERR 2 Cannot open none\n"},
        {"fs.writeFile('$APPDIR/new.txt', 'n\\u00e9'); print(fs.readFile('$APPDIR/new.txt'))", "n\xc3\xa9"},
        {"fs.writeFile('$APPDIR/undef.txt'); print(fs.readFile('$APPDIR/undef.txt'))", "undefined"},
        {"fs.writeFile('$APPDIR/none/x.txt', 'x')", "ERR 3 Cannot create none/x.txt\n"},
        {"fs.writeFile('$APPDIR/emptydir', 'x')", "ERR 3 Cannot create emptydir\n"},
        {"fs.appendFile('$APPDIR/a.txt', '!'); fs.appendFile('$APPDIR/c.txt', 'c');"
         "print(fs.readFile('$APPDIR/a.txt'), fs.readFile('$APPDIR/c.txt'))",
         "ay!c"},
        {"fs.rename('$APPDIR/b.txt', '$APPDIR/d.txt'); print(fs.exists('$APPDIR/b.txt'), "
         "fs.readFile('$APPDIR/d.txt'))",
         "falsebee"},
        {"fs.rename('$APPDIR/none', '$APPDIR/other')", "ERR 4 Failed to rename none -> other\n"},
        {"fs.remove('$APPDIR/d.txt'); print(fs.exists('$APPDIR/d.txt'))", "false"},
        {"fs.remove('$APPDIR/none')", "ERR 5 Cannot remove none\n"},
        {"print(fs.readFile('$APPDIR/empty.txt'))", "ERR 2 Cannot open empty.txt\n"},
        {"fs.writeFile('$APPDIR/empty.txt', ''); print('[' + fs.readFile('$APPDIR/empty.txt') + ']')", "[]"},
        {"print(fs.readDir('$APPDIR'))", "a.txt,c.txt,empty.txt,emptydir,new.txt,undef.txt"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(eval(cases[i].code), cases[i].want) << "case " << i;
}

TEST_F(JsFiles, WritingKeepsThePermissionsAndLeavesNoTemporaryFile)
{
    std::string file = tmp.write("app/keep.txt", "old");
    ::chmod(file.c_str(), 0640);
    EXPECT_EQ(eval("fs.writeFile('$APPDIR/keep.txt', 'new')"), "");
    EXPECT_EQ(readAll(file), "new");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file-type bits. A new file under the common umask 022 would get 0644, so
    // a replacement that did not take over the mode would show here.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(eval("print(fs.readDir('$APPDIR'))"), "keep.txt");
}

TEST_F(JsFiles, AFullDiskLeavesTheOldFileWhole)
{
    // A file-size limit makes writes past 16 bytes fail, as a full disk would.
    std::string file = tmp.write("app/whole.txt", "whole");
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit low = old;
    // Only the soft limit drops; the unchanged hard limit lets the process raise it again without
    // privileges.
    low.rlim_cur = 16;
    // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error code
    // instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    std::string big(100, 'x');
    // Results are stored and compared only after the limit is restored, because it binds the whole
    // process, test output to a file included.
    std::string wrote = eval("fs.writeFile('$APPDIR/whole.txt', '" + big + "')");
    std::string appended = eval("fs.appendFile('$APPDIR/whole.txt', '" + big + "')");
    std::string created = eval("fs.appendFile('$APPDIR/fresh.txt', '" + big + "')");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(wrote, "ERR 7 Error writing whole.txt\n");
    EXPECT_EQ(appended, "ERR 7 Error writing whole.txt\n");
    EXPECT_EQ(created, "ERR 7 Error writing fresh.txt\n");
    // The old text takes 5 of the 16 allowed bytes, so an append could place 11 more before
    // failing; none of them may remain.
    EXPECT_EQ(readAll(file), "whole");
    // Neither the replacement under way nor the new file stays behind.
    EXPECT_EQ(eval("print(fs.readDir('$APPDIR'))"), "whole.txt");
}

TEST(JsFilesAbsent, NoFolderNoFs)
{
    // The hook is set but returns an empty folder, and the script then gets no fs object. typeof
    // gives undefined for an unknown name, where reading it would throw.
    qorhtml::ExtContext ext{};
    ext.version = qorhtml::kExtContextVersion;
    ext.setLanguage = [](void*, const std::string&) { return 0; };
    ext.getLanguage = [](void*) { return std::string(); };
    ext.getText = [](void*, const std::string&, const std::string& d) { return d; };
    ext.getAppDir = [](void*) { return std::string(); };
    Props props;
    std::string out, err, exitText;
    EXPECT_TRUE(js::processScript(nullptr, "print(typeof fs)", props, out, err, exitText, &ext));
    EXPECT_EQ(out, "undefined");
}

} // namespace
