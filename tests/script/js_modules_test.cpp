/*
 * Checks how scripts load modules with require, from resolving an id to caching the result and
 * reporting failures. The fixture writes a small tree of modules into a temporary folder and
 * passes that folder to the engine through the getModuleDir hook. Each case then runs as a script
 * of its own through js::processScript, and its printed output, or the error it threw, is compared
 * as text. Passing another hook table, or none, shows what require does without a module folder.
 */
#include "script/jsproc.h"
#include "support/test_support.h"
#include "template/ext_context.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Props = std::map<std::string, std::string>;

// At namespace scope because the getModuleDir lambda captures nothing; SetUp sets it for each
// test.
std::string moduleDir;

class JsModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        moduleDir = tmp.path();
        ext.version = qorhtml::kExtContextVersion;
        ext.setLanguage = [](void*, const std::string&) { return 0; };
        ext.getLanguage = [](void*) { return std::string(); };
        ext.getText = [](void*, const std::string&, const std::string& d) { return d; };
        ext.getModuleDir = [](void*) { return moduleDir; };
        // loads passes 1 only if the source runs again over the same exports object; a second run
        // with a new object is caught by comparing a === b.
        tmp.write("math.js", "exports.add = function (a, b) { return a + b; }; exports.loads = "
                             "(exports.loads || 0) + 1;");
        tmp.write("lib/outer.js", "var inner = require('./inner'); exports.value = 'outer+' + inner.value;");
        tmp.write("lib/inner.js", "var up = require('../math'); exports.value = 'inner' + up.add(1, 2);");
        tmp.write("lib/deep/leaf.js", "module.exports = require('../inner').value + '/' + module.id;");
        tmp.write("counter.js", "var n = 0; exports.next = function () { return ++n; };");
        tmp.write("thrower.js", "exports.partial = 1; throw new RangeError('module broke');");
        tmp.write("self.js",
                  "exports.early = 'early'; var me = require('self'); exports.sawEarly = me.early;");
        tmp.write("cycle_a.js", "exports.a = 1; exports.fromB = require('cycle_b').b;");
        tmp.write("cycle_b.js", "exports.b = 2; exports.fromA = require('cycle_a').a;");
        tmp.write("bad_syntax.js", "exports.x = ;");
        tmp.write("this.js", "this.viaThis = true;");
    }

    // Runs code; its output, or "ERR <name> <code> <message>" of an uncaught error.
    std::string eval(const std::string& code, const qorhtml::ExtContext* table)
    {
        Props props;
        std::string out, err, exitText;
        // print writes undefined for e.error when the error carries no code, as with errors thrown
        // by a module itself.
        std::string wrapped =
            "try {" + code + "} catch (e) { print('ERR ', e.name, ' ', e.error, ' ', e.message) }";
        bool ok = js::processScript(nullptr, wrapped, props, out, err, exitText, table);
        return ok ? out : "FAILED " + err;
    }

    qortest::TempDir tmp;
    qorhtml::ExtContext ext{};
};

TEST_F(JsModules, RequireResolvesCachesAndReports)
{
    std::string dir = tmp.path();
    struct Case {
        // A std::string, not a C string, because one expected message contains the temporary
        // folder's path.
        std::string code;
        std::string want;
    };
    // The cache lasts for one run: modLoaded is empty in a later case although earlier ones loaded
    // math. In the cycle, cycle_b receives the unfinished exports of cycle_a, where a is already
    // 1, so fromA is 1 and fromB is 2, printed as 21. require refuses ../outside with a TypeError
    // while resolving the id, so modSearch is also called directly to test its own check of names,
    // which gives code 101.
    const Case cases[] = {
        {"print(require('math').add(2, 3))", "5"},
        {"print(require('lib/outer').value)", "outer+inner3"},
        {"print(require('lib/deep/leaf'))", "inner3/lib/deep/leaf"},
        {"print(require('./math').add(1, 1), require('lib/../math').loads)", "21"},
        {"var a = require('math'); var b = require('math'); print(a === b, a.loads)", "true1"},
        {"var c = require('counter'); c.next(); print(require('counter').next())", "2"},
        {"print(Object.keys(Duktape.modLoaded).sort())", ""},
        {"require('math'); require('lib/outer'); print(Object.keys(Duktape.modLoaded).sort())",
         "lib/inner,lib/outer,math"},
        {"require('missing')", "ERR RangeError 102 Error: Cannot find module '" + dir + "/missing.js'\n"},
        {"require('thrower')", "ERR RangeError undefined module broke"},
        {"try { require('thrower') } catch (e) {} print('thrower' in Duktape.modLoaded)", "false"},
        {"var s = require('self'); print(s.sawEarly)", "early"},
        {"var a = require('cycle_a'); print(a.fromB, require('cycle_b').fromA)", "21"},
        {"require('bad_syntax')", "ERR SyntaxError undefined "},
        {"print(require('this').viaThis)", "true"},
        {"require('../outside')", "ERR TypeError undefined cannot resolve module id: ../outside"},
        {"require(42)", "ERR TypeError undefined invalid module id"},
        {"Duktape.modSearch('..')", "ERR EvalError 101 Error: Invalid module name '..'\n"},
        {"Duktape.modSearch('a\\\\b')", "ERR EvalError 101 Error: Invalid module name 'a\\b'\n"},
        {"Duktape.modSearch('/etc/passwd')", "ERR EvalError 101 Error: Invalid module name '/etc/passwd'\n"},
        {"Duktape.modSearch('../x')", "ERR EvalError 101 Error: Invalid module name '../x'\n"},
        {"Duktape.modSearch('a/../../x')", "ERR EvalError 101 Error: Invalid module name 'a/../../x'\n"},
        {"Duktape.modSearch('a/..')", "ERR EvalError 101 Error: Invalid module name 'a/..'\n"},
        {"print(Duktape.modSearch('math').length > 10)", "true"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string got = eval(cases[i].code, &ext);
        // Only the error's name and absent code are compared, which leaves the wording of the
        // syntax message open.
        if (cases[i].want.rfind("ERR SyntaxError", 0) == 0)
            EXPECT_EQ(got.rfind(cases[i].want, 0), 0u) << "case " << i << ": " << got;
        else
            EXPECT_EQ(got, cases[i].want) << "case " << i;
    }
}

TEST_F(JsModules, NoModuleFolderNoSearch)
{
    // The copy keeps its getModuleDir hook, so the version number alone must keep the search
    // function from being installed.
    qorhtml::ExtContext old = ext;
    old.version = 2; // module folders arrived with version 3
    EXPECT_EQ(eval("print(typeof Duktape.modSearch, typeof require)", &old), "undefinedfunction");
    // With no table at all require still exists, but it calls Duktape.modSearch, which is
    // undefined, and that call is the error reported.
    EXPECT_EQ(eval("require('math')", nullptr), "ERR TypeError undefined undefined not callable");
    // A search function the script supplies serves require as it did in the former engine.
    EXPECT_EQ(eval("Duktape.modSearch = function (id) { return 'exports.id = \"' + id + '\";' };"
                   "print(require('any/thing').id)",
                   nullptr),
              "any/thing");
}

} // namespace
