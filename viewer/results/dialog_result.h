#pragma once

#include "ipc/json.h"

#include <map>
#include <optional>
#include <string>

namespace panelscope {

// The plain rules of a dialog's result: where it came from, its code, the next dialog and the
// values it carries. The toolkit side (handle_result) applies them to the region record.

// Where a result came from. Only a terminal's result is confined to the region's dialog root.
enum class ResultSource { LocalAction, ScriptExit, Terminal };

// The code of a result: the result itself when it is a number, else its "result" member when that
// is a number, else 0.
int result_code(const qoripc::JSObject& result);

// The result of a script that ended a dialog during its processing: "return N" gives {"result":N}
// (N read as atoi reads it: 0 when it is no number or beyond int), "load URL" {"result":-200,
// "url":URL}. Anything but exactly two words gives nothing.
std::optional<qoripc::JSObject> script_exit_result(const std::string& exit_text);

// The result of a dialog's action, without its values: "return N" / "returnwait N" give
// {"result":N}, "load URL" / "loadwait URL" {"result":-200,"url":URL}, after white space around
// the whole action is removed. Any other action gives nothing.
std::optional<qoripc::JSObject> action_result(const std::string& action);

// The result of a local dialog's action with the values of its named inputs: action_result, with
// "value" when `values` is an object (null when no input has a name).
std::optional<qoripc::JSObject> local_dialog_result(const std::string& action, qoripc::JSObject values);

// Stores every member of the result's "value" object into `values` (strings as they are, other
// members as their JSON text), replacing existing entries.
void merge_result_values(const qoripc::JSObject& result, std::map<std::string, std::string>& values);

// The dialog a "load" URL names: the text before the first '?'. Every '&'-separated piece after
// it is percent-decoded and then split at its first '=' into a name and value stored in `values`;
// a piece without '=' is ignored.
std::string take_url_query(const std::string& url, std::map<std::string, std::string>& values);

// Whether a terminal may load `dialog` (the URL without its query) from a region whose dialogs
// live in `basedir`: not an absolute path, and joined to `basedir` still inside `root`.
bool terminal_url_allowed(const std::string& dialog, const std::string& basedir, const std::string& root);

// The text of the "Result:" output's message box for the JSON text of a result: "Result: %d\n"
// (-15 when the text holds no code), for -200 "\nload URL: " and the URL, then "\nValues:\n" and
// one name=value line per member of "value".
std::string result_message(const std::string& json_text);

} // namespace panelscope
