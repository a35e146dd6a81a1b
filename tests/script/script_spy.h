#pragma once

// The template engine with a "js" handler that counts its runs: whether a script's output can open
// another script in the page around it.

#include "common/base/log.h"
#include "common/catalog.h"
#include "script/jsproc.h"
#include "template/html_substitute.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qortest {

using Values = std::map<std::string, std::string>;

// A "js" handler for the template engine: the first instruction prints the value "attack"
// through a real run; any later one means the output opened a new script.
inline int scriptRuns = 0;
inline bool fullRuns = true;
inline bool spyScript(void*, const std::string&, Values& values, std::string& out, std::string& err,
                      std::string& exitText, const qorhtml::ExtContext* ext)
{
    if (++scriptRuns > 1)
        return true;
    if (fullRuns)
        return js::processScript(nullptr, "print(ARGV.attack); ARGV.W = '<?js x?>'; ARGV.X = ARGV.attack",
                                 values, out, err, exitText, ext);
    // What a run does to its output and to the values it writes, without the engine.
    out = values["attack"];
    js::neutralizeOutput(out);
    values["W"] = "<?js x?>";
    js::neutralizeValue(values["W"]);
    values["X"] = values["attack"];
    js::neutralizeValue(values["X"]);
    return true;
}

// Expands "<?js ?>" followed by the tail, with the attack as printed output; the number of
// scripts that ran.
inline int scriptsRunBy(const std::string& attack, const std::string& tail = "")
{
    scriptRuns = 0;
    std::string text = "<?js go?>" + tail;
    Values values{{"attack", attack}, {"S", "s"}, {"J", "j"},
                  {"JS", "js"},       {"E", ""},  {"L", "[{\"q\":\"s x\",\"j\":\"j\"}]"}};
    std::string errors, exitText;
    qorhtml::Catalog catalog;
    qorhtml::htmlSubstitute(text, values, &catalog, errors, exitText, nullptr);
    return scriptRuns;
}

class JsOutputInTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        qorhtml::register_script_handler("js", spyScript, nullptr);
        // Catalog look-ups of "text" log their misses; this test has no use for them.
        qorhtml::dbgLogInit();
        qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
        qorhtml::dbgLogGuiMask = qorhtml::kLogMaskNone;
    }
    void TearDown() override { qorhtml::register_script_handler("js", nullptr, nullptr); }
};

} // namespace qortest
