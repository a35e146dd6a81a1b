#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qorgui {

// The three functions of an input plugin (C linkage in a plugin library).
// input_start(argument, &message): a handle, null when the plugin did not start; a message it sets
// is a malloc'ed string that the caller logs and frees.
typedef void* (*InputStartFunction)(const char* argument, char** message);
// input_poll(handle): the finished input as a malloc'ed string that the caller frees; null while
// there is nothing yet.
typedef char* (*InputPollFunction)(void* handle);
// input_end(handle): the plugin's input is over.
typedef void (*InputEndFunction)(void* handle);

// A registry entry: any function may be missing (null).
struct InputPlugin {
    InputStartFunction start = nullptr;
    InputPollFunction poll = nullptr;
    InputEndFunction end = nullptr;
};

// What a "plugin" attribute names: the plugin (the longest leading run of letters, digits, '-' and
// '_'), its registry key "plugins/input_<plugin>.so", and the argument text (what follows the
// first white space after the name, that white space skipped; empty without white space).
struct PluginCall {
    std::string plugin, library, argument;
};
PluginCall parse_plugin_attribute(const std::string& attribute);

// Enters a plugin under "plugins/input_<name>.so", replacing an entry of that key. The name must be
// a non-empty run of [A-Za-z0-9_-]; false (nothing entered) otherwise.
bool register_input_plugin(const std::string& name, InputStartFunction start, InputPollFunction poll,
                           InputEndFunction end);

// Enters the plugin libraries of one folder: its entries named input_<name>.so with a name of
// [A-Za-z0-9_-]+, each entered under "plugins/input_<name>.so" with the three functions it exports
// (a missing one stays null; the input logs it). The folder must belong to this user or root and
// be writable by nobody else unless it is sticky. Each entry is opened without following a link;
// the open file must be a regular file of this user or root that neither group nor others may
// write; and that very file is loaded (RTLD_NOW | RTLD_LOCAL) through its descriptor, so that a
// name changed after the check cannot bring in another library. Refusals are logged with their
// reason, as are libraries that cannot be loaded; loaded libraries stay loaded. Nothing calls this
// by default: a program that wants plugins names their folder. Returns the number of libraries
// entered, -1 when the folder cannot be read or is refused.
int load_input_plugins(const std::string& folder);

// Test seams. The user trusted besides root (none: this process's effective user).
void set_plugin_trusted_user(std::optional<unsigned> user);
// Called with each candidate's path once its open file passed the checks, before it is loaded
// (null: nothing).
void set_plugin_checked_hook(std::function<void(const std::string& path)> hook);

// The entry under a registry key, none when there is none. Any thread.
std::optional<InputPlugin> find_input_plugin(const std::string& library);

} // namespace qorgui
