/*
 * Turns the ways a dialog can end into one JSON shape, a "result" code with an optional "url" or
 * "value", and takes that shape apart again. The parsers of exit and action texts both build
 * through codeResult and loadResult, so a load looks the same whichever text asked for it. The
 * readers accept a bare number as well as an object. Nothing is kept between calls; values go into
 * the caller's map, where a later entry replaces an earlier one of the same name.
 */
#include "dialog_result.h"

#include "common/base/encoding.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"

#include <algorithm>
#include <vector>

namespace panelscope {

namespace {

bool isNumber(const qoripc::JSObject& value)
{
    return value.kind == qoripc::JSObject::kInt || value.kind == qoripc::JSObject::kNumber;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

qoripc::JSObject codeResult(int code)
{
    qoripc::JSObject result;
    result("result") = code;
    return result;
}

qoripc::JSObject loadResult(const std::string& url)
{
    qoripc::JSObject result = codeResult(-200);
    result("url") = url;
    return result;
}

std::string memberText(const qoripc::JSObject& value)
{
    return value.getString();
}

} // namespace

int result_code(const qoripc::JSObject& result)
{
    if (isNumber(result))
        return result.getInt();
    // The kind and the presence of the member are tested before its value is looked at; a "result"
    // that is text, as in {"result":"5"}, counts as no code and gives 0.
    if (result.kind == qoripc::JSObject::kObject && result.exists("result") && isNumber(result("result")))
        return result("result").getInt();
    return 0;
}

std::optional<qoripc::JSObject> script_exit_result(const std::string& exit_text)
{
    std::vector<std::string> words;
    size_t at = 0;
    // Three words are enough to know that there are too many: "return 5 6" stops here with three
    // and gives nothing.
    while (words.size() < 3) {
        at = exit_text.find_first_not_of(" \t\r\n\f\v", at);
        if (at == std::string::npos)
            break;
        // The last word has no white space after it, so npos is cut down to the end of the text.
        const size_t end = std::min(exit_text.find_first_of(" \t\r\n\f\v", at), exit_text.size());
        words.push_back(exit_text.substr(at, end - at));
        at = end;
    }
    if (words.size() != 2)
        return std::nullopt;
    // Only the bare words count here; "returnwait 5" gives a result in action_result but none from
    // a script.
    if (words[0] == "return")
        return codeResult(qorhtml::atoiSaturated(words[1].c_str()));
    if (words[0] == "load")
        return loadResult(words[1]);
    return std::nullopt;
}

std::optional<qoripc::JSObject> action_result(const std::string& action)
{
    const std::string text = qorhtml::trim(action);
    // The blank belongs to each prefix, so "return " does not match "returnwait 5", and a bare
    // "return", trimmed, gives no result.
    for (const char* prefix : {"return ", "returnwait "})
        if (startsWith(text, prefix))
            return codeResult(qorhtml::atoiSaturated(text.c_str() + std::char_traits<char>::length(prefix)));
    // The whole rest is the URL, blanks included: "load a b.html" gives "a b.html", where
    // script_exit_result would refuse the third word.
    for (const char* prefix : {"load ", "loadwait "})
        if (startsWith(text, prefix))
            return loadResult(text.substr(std::char_traits<char>::length(prefix)));
    return std::nullopt;
}

std::optional<qoripc::JSObject> local_dialog_result(const std::string& action, qoripc::JSObject values)
{
    std::optional<qoripc::JSObject> result = action_result(action);
    // The values are dropped when the action gives no result; they never make a result of their
    // own.
    if (result && values.kind == qoripc::JSObject::kObject)
        (*result)("value") = std::move(values);
    return result;
}

void merge_result_values(const qoripc::JSObject& result, std::map<std::string, std::string>& values)
{
    if (result.kind != qoripc::JSObject::kObject || !result.exists("value"))
        return;
    for (const auto& member : result("value").members)
        values[member.first] = memberText(member.second);
}

std::string take_url_query(const std::string& url, std::map<std::string, std::string>& values)
{
    const size_t question = url.find('?');
    if (question == std::string::npos)
        return url;
    size_t start = question + 1;
    while (start <= url.size()) {
        // For "a?x=1&y=2" the pieces are 2 to 5 and 6 to 9; the last search finds no '&', so end
        // becomes the size 9 and start 10 ends the loop.
        const size_t end = std::min(url.find('&', start), url.size());
        // decoded before the split: "b=x%3Dy" gives b = "x=y"
        const std::string piece = qorhtml::percentDecode(url.substr(start, end - start));
        const size_t equals = piece.find('=');
        if (equals != std::string::npos)
            values[piece.substr(0, equals)] = piece.substr(equals + 1);
        start = end + 1;
    }
    return url.substr(0, question);
}

bool terminal_url_allowed(const std::string& dialog, const std::string& basedir, const std::string& root)
{
    // Without a root there is nothing to confine the dialog to, so every URL is refused.
    if (qorhtml::isAbsolutePath(dialog) || root.empty())
        return false;
    return qorhtml::isWithinDirectory(qorhtml::joinPath(basedir, dialog), root);
}

std::string result_message(const std::string& json_text)
{
    qoripc::JSObject result;
    const bool parsed = result.parse(json_text.c_str()) >= 0;
    // result_code gives 0 both for a real 0 and for no code, so the presence of a code is tested
    // separately to tell "Result: 0" from "Result: -15".
    const bool hasCode =
        parsed && (isNumber(result) || (result.kind == qoripc::JSObject::kObject && result.exists("result") &&
                                        isNumber(result("result"))));
    const int code = hasCode ? result_code(result) : -15;
    std::string text = "Result: " + std::to_string(code) + "\n";
    // A bare number ends here, as it has no members to list: "5" gives just "Result: 5" and a line
    // feed.
    if (!parsed || result.kind != qoripc::JSObject::kObject)
        return text;
    if (code == -200 && result.exists("url"))
        text += "\nload URL: " + memberText(result("url"));
    if (result.exists("value")) {
        text += "\nValues:\n";
        for (const auto& member : result("value").members)
            text += member.first + "=" + memberText(member.second) + "\n";
    }
    return text;
}

} // namespace panelscope
