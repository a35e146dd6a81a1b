#include "common/base/encoding.h"
#include "common/fs/path.h"
#include "script/js_api.h"
#include "script/js_runtime.h"
#include "script/js_transfer.h"

#include <cstdio>
#include <vector>

// CommonJS modules as the engine's first generation offered them: require(id) resolves the id
// against the requiring module, returns a cached module's exports, and otherwise asks
// Duktape.modSearch for the source, which runs wrapped as a function of (require, exports,
// module) with `this` = exports.

namespace js {

namespace {

// Resolves id against the id of the requiring module ("" at top level): terms "." and ".." apply
// to relative ids, empty terms and climbing above the top are refused. False when it cannot be
// resolved.
bool resolveId(const std::string& parent, const std::string& id, std::string& resolved)
{
    std::vector<std::string> terms;
    bool relative = id.compare(0, 2, "./") == 0 || id.compare(0, 3, "../") == 0;
    if (relative) {
        size_t start = 0;
        for (size_t slash; (slash = parent.find('/', start)) != std::string::npos; start = slash + 1)
            terms.push_back(parent.substr(start, slash - start));
        // the parent's own last term names the module, not a folder
    }
    size_t start = 0;
    while (true) {
        size_t slash = id.find('/', start);
        std::string term = id.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (term == ".") {
        } else if (term == "..") {
            if (terms.empty())
                return false;
            terms.pop_back();
        } else if (term.empty()) {
            return false;
        } else {
            terms.push_back(term);
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    if (terms.empty())
        return false;
    resolved.clear();
    for (const std::string& term : terms)
        resolved += (resolved.empty() ? "" : "/") + term;
    return true;
}

// Pushes a require function bound to the module id.
void pushRequire(duk_context* ctx, const char* id);

duk_ret_t requireNative(duk_context* ctx)
{
    if (!duk_is_string(ctx, 0))
        duk_error_raw(ctx, DUK_ERR_TYPE_ERROR, nullptr, 0, "invalid module id");
    // The requiring module's id.
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, "id");
    bool resolved;
    {
        std::string parent = duk_is_string(ctx, -1) ? duk_get_string(ctx, -1) : "";
        std::string id;
        resolved = resolveId(parent, duk_get_string(ctx, 0), id);
        if (resolved) {
            if (!safeTransfer(ctx, pushString, &id, 0))
                resolved = false;
        } else {
            pendingMessage() = "cannot resolve module id: ";
            pendingMessage() += duk_get_string(ctx, 0);
        }
    }
    if (!resolved)
        duk_error_raw(ctx, DUK_ERR_TYPE_ERROR, nullptr, 0, "%s", pendingMessage().c_str());
    duk_idx_t idIndex = duk_get_top_index(ctx);

    // A module loaded (or being loaded) before: its exports as they stand.
    duk_get_global_string(ctx, "Duktape");
    duk_idx_t duktape = duk_get_top_index(ctx);
    duk_get_prop_string(ctx, duktape, "modLoaded");
    duk_idx_t loaded = duk_get_top_index(ctx);
    if (!duk_is_object(ctx, loaded))
        duk_error_raw(ctx, DUK_ERR_TYPE_ERROR, nullptr, 0, "Duktape.modLoaded is not an object");
    duk_dup(ctx, idIndex);
    if (duk_get_prop(ctx, loaded)) {
        duk_get_prop_string(ctx, -1, "exports");
        return 1;
    }
    duk_pop(ctx);

    // A new module, registered before it runs so that circular requires see its exports.
    pushRequire(ctx, duk_get_string(ctx, idIndex));
    duk_idx_t require = duk_get_top_index(ctx);
    duk_push_object(ctx);
    duk_idx_t exports = duk_get_top_index(ctx);
    duk_push_object(ctx);
    duk_idx_t module = duk_get_top_index(ctx);
    duk_dup(ctx, exports);
    duk_put_prop_string(ctx, module, "exports");
    duk_dup(ctx, idIndex);
    duk_put_prop_string(ctx, module, "id");
    duk_dup(ctx, idIndex);
    duk_dup(ctx, module);
    duk_put_prop(ctx, loaded);

    // Duktape.modSearch(id, require, exports, module), then the source it returned.
    duk_get_prop_string(ctx, duktape, "modSearch");
    duk_dup(ctx, idIndex);
    duk_dup(ctx, require);
    duk_dup(ctx, exports);
    duk_dup(ctx, module);
    duk_int_t rc = duk_pcall(ctx, 4);
    if (rc == DUK_EXEC_SUCCESS && duk_is_string(ctx, -1)) {
        duk_push_string(ctx, "(function (require, exports, module) {");
        duk_swap_top(ctx, -2);
        duk_push_string(ctx, "\n})");
        duk_concat(ctx, 3);
        duk_dup(ctx, idIndex); // the file name of its errors
        rc = duk_pcompile(ctx, DUK_COMPILE_EVAL);
        if (rc == DUK_EXEC_SUCCESS)
            rc = duk_pcall(ctx, 0); // the wrapper function
        if (rc == DUK_EXEC_SUCCESS) {
            duk_dup(ctx, exports);
            duk_dup(ctx, require);
            duk_dup(ctx, exports);
            duk_dup(ctx, module);
            rc = duk_pcall_method(ctx, 3);
        }
    }
    if (rc != DUK_EXEC_SUCCESS) {
        // A module that failed is forgotten, so a later require tries again.
        duk_dup(ctx, idIndex);
        duk_del_prop(ctx, loaded);
        duk_throw(ctx);
    }
    duk_pop(ctx);
    duk_get_prop_string(ctx, module, "exports");
    return 1;
}

void pushRequire(duk_context* ctx, const char* id)
{
    duk_push_c_function(ctx, requireNative, 1);
    duk_push_string(ctx, id);
    duk_put_prop_string(ctx, -2, "id");
}

// Module search: the file <module folder>/<id>.js of an id that stays inside the folder.
duk_ret_t modSearch(duk_context* ctx)
{
    int code = 0;
    {
        std::string id = argText(ctx, 0);
        const std::string* folder = static_cast<const std::string*>(stashGet(ctx, "moduledir"));
        bool refused = qorhtml::isAbsolutePath(id) || id == ".." || id.find('\\') != std::string::npos ||
                       id.find("/../") != std::string::npos || id.compare(0, 3, "../") == 0 ||
                       (id.size() > 2 && id.compare(id.size() - 3, 3, "/..") == 0) ||
                       id.find('\0') != std::string::npos || !folder;
        if (refused) {
            code = 101;
            pendingMessage() = "Error: Invalid module name '" + id + "'\n";
        } else {
            std::string path = qorhtml::joinPath(*folder, qorhtml::cesu8ToUtf8(id));
            switch (pushFileBytes(ctx, path + ".js")) {
            case FileRead::Ok:
                break;
            case FileRead::CannotOpen:
                code = 102;
                break;
            case FileRead::ReadError:
                code = 103;
                break;
            case FileRead::OutOfMemory:
                code = 104;
                break;
            }
            if (code == 102)
                pendingMessage() = "Error: Cannot find module '" + path + ".js'\n";
            else if (code == 103)
                pendingMessage() = "Error: Read error reading module '" + path + ".js'\n";
            else if (code == 104)
                pendingMessage() = "Error: Out of memory reading module '" + path + ".js'\n";
        }
    }
    if (code)
        throwPending(ctx, code);
    return 1;
}

} // namespace

void installRequire(duk_context* ctx)
{
    duk_push_global_object(ctx);
    pushRequire(ctx, "");
    duk_put_prop_string(ctx, -2, "require");
    duk_get_prop_string(ctx, -1, "Duktape");
    duk_push_object(ctx);
    duk_put_prop_string(ctx, -2, "modLoaded");
    duk_pop_2(ctx);
}

void installModuleSearch(duk_context* ctx)
{
    duk_get_global_string(ctx, "Duktape");
    duk_push_c_function(ctx, modSearch, 4);
    duk_put_prop_string(ctx, -2, "modSearch");
    duk_pop(ctx);
}

} // namespace js
