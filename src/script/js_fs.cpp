/*
 * Gives scripts file access below the application folder through the global fs object. Every
 * native first passes its path through check_path, which tests the text and then where symbolic
 * links lead, and works on the full path it yields. A failure becomes a number and a pending
 * message inside an inner block, and the throw follows once the block's C++ objects are destroyed.
 * The numbers mean the same in all functions: 1 refused path, 2 cannot open, 3 cannot create, 4
 * rename failed, 5 cannot remove, 6 read error, 7 write error, 8 out of memory.
 */
#include "common/base/encoding.h"
#include "common/fs/directory.h"
#include "common/fs/path.h"
#include "common/fs/replace_file.h"
#include "script/js_api.h"
#include "script/js_runtime.h"
#include "script/js_transfer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace js {

namespace {

// sizeof counts the closing NUL, so it is 8 for these 7 characters, which is also the length of
// "$APPDIR/". The prefix test and the substring in check_path depend on this.
constexpr char kAppDir[] = "$APPDIR";

using qorhtml::isWithin;
using qorhtml::realPath;

// True when the file the path names (or, for Follow::Parent, its folder) lies inside the
// application folder once symbolic links are resolved. Paths that do not exist yet are judged by
// their folder; a dangling link is outside.
bool staysInside(const std::string& root, const std::string& full, Follow follow)
{
    // The root is resolved as well, because it may itself be reached through a link; a resolved
    // path compared with an unresolved root would be refused although it lies inside.
    std::string rootReal = realPath(root);
    if (rootReal.empty())
        return true; // no folder: every operation fails on its own
    if (follow == Follow::Final) {
        std::string real = realPath(full);
        if (!real.empty())
            return isWithin(real, rootReal);
        // The path did not resolve, so the name may be missing or may be a link without a target.
        // lstat looks at the link itself and tells the two apart.
        struct stat st;
        if (::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return false;
    }
    // The folder decides for remove and rename, and for a file still to be created. A folder that
    // cannot be resolved passes, as a missing root does above.
    std::string parent = realPath(qorhtml::dirName(full));
    return parent.empty() || isWithin(parent, rootReal);
}

} // namespace

bool check_path(duk_context* ctx, duk_idx_t index, AppPath& out, Follow follow)
{
    std::string p = argText(ctx, index);
    const std::string* root = static_cast<const std::string*>(stashGet(ctx, "root"));
    bool ok = false;
    if (p == kAppDir) {
        out.relative = ".";
        ok = true;
    } else if (p.compare(0, sizeof kAppDir, std::string(kAppDir) + "/") == 0) {
        // Keeping the slash lets the same tests find ".." at the front: "$APPDIR/../x" gives
        // "/../x", and "$APPDIR/.." gives "/..", which the end test catches. "$APPDIR/a/b.txt"
        // passes with the relative part "a/b.txt".
        std::string tail = p.substr(sizeof kAppDir - 1); // from the "/" after "$APPDIR"
        bool climbs = tail.find("/../") != std::string::npos ||
                      (tail.size() >= 3 && tail.compare(tail.size() - 3, 3, "/..") == 0);
        out.relative = tail.substr(1);
        // A doubled slash produces an absolute relative part: "$APPDIR//etc" leaves "/etc", which
        // is refused before it is joined to the root.
        ok = tail.find('\\') == std::string::npos && !climbs && p.find('\0') == std::string::npos &&
             !qorhtml::isAbsolutePath(out.relative);
    }
    // The link test needs the file system, so it runs after the text has passed. Without a "root"
    // in the stash every path is refused.
    if (ok && root) {
        out.full = qorhtml::joinPath(*root, out.relative);
        ok = staysInside(*root, out.full, follow);
    }
    if (!ok || !root) {
        pendingMessage() = "Invalid path " + p + "\n";
        return false;
    }
    return true;
}

namespace {

using qorhtml::writeAll;

// Replaces the file by one holding data, written beside it and renamed over it when whole, so a
// full disk leaves the old file as it was. 0, or the error code (3 cannot create, 7 cannot write).
int replaceFile(const std::string& full, const std::string& data)
{
    switch (qorhtml::replaceFile(full, data)) {
    case qorhtml::ReplaceResult::kDone:
        return 0;
    case qorhtml::ReplaceResult::kCannotWrite:
        return 7;
    // Any other result counts as a file that could not be created.
    default:
        return 3;
    }
}

// Appends data; a failed append is cut back to the old end of the file (or removes a file it
// created). 0, or the error code.
int appendToFile(const std::string& full, const std::string& data)
{
    // The first open does not create, and the second insists on creating through O_EXCL, so past
    // the error check `created` is true just for a file made by this call. The clean-up depends on
    // that, as it must not delete a file that was there before. If another process creates the
    // file between the two opens, the second fails and the answer is 3.
    int fd = ::open(full.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(full.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = true;
    }
    if (fd < 0)
        return 3;
    // The size before writing is the length to cut back to: if the file has 100 bytes and the
    // write stops after 30 more, ftruncate restores 100. Anything but a regular file is refused.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 3;
    }
    if (writeAll(fd, data)) {
        ::close(fd);
        return 0;
    }
    if (created) {
        ::close(fd);
        ::unlink(full.c_str());
    } else {
        (void)!::ftruncate(fd, st.st_size);
        ::close(fd);
    }
    return 7;
}

duk_ret_t fsReadDir(duk_context* ctx)
{
    int code = 0;
    {
        AppPath path;
        if (!check_path(ctx, 0, path, Follow::Final)) {
            code = 1;
        } else {
            qorhtml::Directory dir;
            std::vector<std::string> names;
            if (!dir.open(path.full)) {
                code = 2;
                pendingMessage() = "Cannot open " + path.relative + "\n";
            } else {
                qorhtml::DirEntry entry;
                while (dir.next(entry)) {
                    if (entry.name != "." && entry.name != "..")
                        names.push_back(entry.name);
                }
                // Directory entries come in whatever order the file system keeps them, so sorting
                // by byte values gives scripts a stable list.
                std::sort(names.begin(), names.end());
                if (!safeTransfer(ctx, pushStringArray, &names, 0)) {
                    // Drops the engine's own error so that this failure is reported like the
                    // others, by code and message.
                    duk_pop(ctx);
                    code = 8;
                    pendingMessage() = "Out of memory\n";
                }
            }
        }
    }
    if (code)
        throwPending(ctx, code);
    return 1;
}

duk_ret_t fsExists(duk_context* ctx)
{
    // A refused path throws instead of answering false, but the throw has to wait until path is
    // destroyed, hence the third state. Any failure of stat counts as missing.
    int state; // -1 refused, 0 missing, 1 present
    {
        AppPath path;
        struct stat st;
        state = !check_path(ctx, 0, path, Follow::Final) ? -1 : ::stat(path.full.c_str(), &st) == 0 ? 1 : 0;
    }
    if (state < 0)
        throwPending(ctx, 1);
    duk_push_boolean(ctx, state == 1);
    return 1;
}

duk_ret_t fsStat(duk_context* ctx)
{
    int code = 0;
    // Declared outside the block because its values are used after it; a plain C struct has no
    // destructor that a throw could skip.
    struct stat st {};
    {
        AppPath path;
        if (!check_path(ctx, 0, path, Follow::Final)) {
            code = 1;
        } else if (::stat(path.full.c_str(), &st) != 0) {
            code = 2;
            pendingMessage() = "Cannot open " + path.relative + "\n";
        }
    }
    if (code)
        throwPending(ctx, code);
    duk_push_object(ctx);
    duk_push_boolean(ctx, S_ISDIR(st.st_mode));
    duk_put_prop_string(ctx, -2, "isDir");
    // Script numbers are doubles, which hold sizes exactly up to 2^53 bytes. The mtime below is in
    // whole seconds since the epoch.
    duk_push_number(ctx, double(st.st_size));
    duk_put_prop_string(ctx, -2, "size");
    duk_push_number(ctx, double(st.st_mtime));
    duk_put_prop_string(ctx, -2, "mtime");
    return 1;
}

duk_ret_t fsReadFile(duk_context* ctx)
{
    int code = 0;
    {
        AppPath path;
        if (!check_path(ctx, 0, path, Follow::Final)) {
            code = 1;
        } else {
            // On Ok the content is already on the stack and becomes the return value. In the other
            // cases nothing was pushed, and the code leads to the throw below.
            switch (pushFileBytes(ctx, path.full)) {
            case FileRead::Ok:
                break;
            case FileRead::CannotOpen:
                code = 2;
                pendingMessage() = "Cannot open " + path.relative + "\n";
                break;
            case FileRead::ReadError:
                code = 6;
                pendingMessage() = "Error reading " + path.relative + "\n";
                break;
            case FileRead::OutOfMemory:
                code = 8;
                pendingMessage() = "Out of memory\n";
                break;
            }
        }
    }
    if (code)
        throwPending(ctx, code);
    return 1;
}

duk_ret_t writeWith(duk_context* ctx, bool append)
{
    int code = 0;
    {
        AppPath path;
        if (!check_path(ctx, 0, path, Follow::Final)) {
            code = 1;
        } else {
            // The data keeps its full length, so NUL bytes are written too. Both writers answer
            // with 0, 3 or 7, which is why the messages can be chosen in one place.
            std::string data = argText(ctx, 1);
            code = append ? appendToFile(path.full, data) : replaceFile(path.full, data);
            if (code == 3)
                pendingMessage() = "Cannot create " + path.relative + "\n";
            else if (code == 7)
                pendingMessage() = "Error writing " + path.relative + "\n";
        }
    }
    if (code)
        throwPending(ctx, code);
    return 0;
}

duk_ret_t fsWriteFile(duk_context* ctx)
{
    return writeWith(ctx, false);
}

duk_ret_t fsAppendFile(duk_context* ctx)
{
    return writeWith(ctx, true);
}

duk_ret_t fsRename(duk_context* ctx)
{
    int code = 0;
    {
        AppPath from, to;
        // The second path is not checked once the first is refused, so the pending message names
        // the first bad one. Follow::Parent allows renaming a link whose target lies outside the
        // folder.
        if (!check_path(ctx, 0, from, Follow::Parent) || !check_path(ctx, 1, to, Follow::Parent)) {
            code = 1;
        } else if (std::rename(from.full.c_str(), to.full.c_str()) != 0) {
            code = 4;
            pendingMessage() = "Failed to rename " + from.relative + " -> " + to.relative + "\n";
        }
    }
    if (code)
        throwPending(ctx, code);
    return 0;
}

duk_ret_t fsRemove(duk_context* ctx)
{
    int code = 0;
    {
        AppPath path;
        if (!check_path(ctx, 0, path, Follow::Parent)) {
            // std::remove deletes a file, a link or an empty folder; a folder that still has
            // entries fails with code 5.
            code = 1;
        } else if (std::remove(path.full.c_str()) != 0) {
            code = 5;
            pendingMessage() = "Cannot remove " + path.relative + "\n";
        }
    }
    if (code)
        throwPending(ctx, code);
    return 0;
}

void putFunction(duk_context* ctx, const char* name, duk_c_function fn, duk_idx_t nargs)
{
    duk_push_c_function(ctx, fn, nargs);
    duk_put_prop_string(ctx, -2, name);
}

} // namespace

void installFiles(duk_context* ctx)
{
    // The new object is filled while it is on top, then moves into the global object as fs, and
    // the final pop leaves the stack as it was.
    duk_push_global_object(ctx);
    duk_push_object(ctx);
    putFunction(ctx, "readDir", fsReadDir, 1);
    putFunction(ctx, "exists", fsExists, 1);
    putFunction(ctx, "stat", fsStat, 1);
    putFunction(ctx, "readFile", fsReadFile, 1);
    putFunction(ctx, "writeFile", fsWriteFile, 2);
    putFunction(ctx, "appendFile", fsAppendFile, 2);
    putFunction(ctx, "rename", fsRename, 2);
    putFunction(ctx, "remove", fsRemove, 1);
    duk_put_prop_string(ctx, -2, "fs");
    duk_pop(ctx);
}

} // namespace js
