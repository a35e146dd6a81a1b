#pragma once

#include "script/jsproc.h"
#include "template/ext_context.h"

#include <map>
#include <string>
#include <utility>

namespace qortest {

using JsProps = std::map<std::string, std::string>;

// What one run of a script gave: its result, output, error and exit texts, and ARGV afterwards.
struct JsOutcome {
    bool ok = false;
    std::string out, err, exitText;
    JsProps props;
};

// Runs code with props as ARGV and, when given, an extension context.
inline JsOutcome runScript(const std::string& code, JsProps props = {},
                           const qorhtml::ExtContext* ext = nullptr)
{
    JsOutcome r;
    r.props = std::move(props);
    r.ok = js::processScript(nullptr, code, r.props, r.out, r.err, r.exitText, ext);
    return r;
}

} // namespace qortest
