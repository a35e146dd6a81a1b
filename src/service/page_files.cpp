/*
 * Finds page files, splits them into head and body, and fills templates with text and menus.
 * candidatePaths turns a name into a resource path and a default path, readPage tries them in that
 * order through readHtmlFile, and splitPage cuts the text that was read. uiURL2HTML adds the
 * script run for callers that need the finished body. The path functions at the end compare or
 * edit path strings.
 */
#include "service/page_files.h"

#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "common/fs/read_file.h"
#include "common/html/html_split.h"
#include "service/display_properties.h"
#include "service/format_string.h"
#include "service/hooks.h"
#include "service/properties.h"
#include "service/result_codes.h"
#include "service/thread_context.h"

#include <cstring>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/page_files";

// The closing space belongs to the mark, so "<?insertmenu?>" is ordinary text. The lengths
// subtract 1 for the terminating NUL that sizeof counts.
constexpr char kInsertOpen[] = "<?insert ";
constexpr size_t kInsertOpenLength = sizeof kInsertOpen - 1;
constexpr char kFileScheme[] = "file://";
constexpr size_t kFileSchemeLength = sizeof kFileScheme - 1;

void appendMenu(std::string& out, const UIMenuEntry* menu, int count, int selected)
{
    for (int i = 0; i < count; ++i) {
        const UIMenuEntry& entry = menu[i];
        // Tested before the selection, so a hidden entry is left out even when it is the selected
        // one, and no option is marked then.
        if (entry.options & 1)
            continue;
        // %S writes the text HTML-escaped, so an entry such as "A < B" adds no markup. Entries
        // sharing the selected value are all marked.
        out += entry.value == selected
                   ? formatString("<option action='return %d' selected>%S</option>", entry.value,
                                  entry.text.c_str())
                   : formatString("<option action='return %d'>%S</option>", entry.value, entry.text.c_str());
    }
}

} // namespace

bool readFile(const std::string& name, std::string& out)
{
    return qorhtml::readWholeFile(name, out, out.max_size());
}

void splitPage(const std::string& text, std::string& head, std::string& body)
{
    std::string attributes;
    if (!(qorhtml::split_html(text, head, body, attributes) & qorhtml::kSplitBody)) {
        // Whatever the split put into head is dropped, because the whole text, head markup
        // included, now serves as the body.
        head.clear();
        body = text;
        return;
    }
    // The split removes the body tag itself, so its attributes move to a div: class="x" gives <div
    // class="x"> around the content.
    if (!attributes.empty())
        body = "<div " + attributes + ">" + body + "</div>";
}

int readHtmlFile(const char* name, std::string& head, std::string& body)
{
    // Cleared before any check, so a failed read leaves nothing of an earlier page behind.
    head.clear();
    body.clear();
    if (!name || !*name)
        return kResultBadValue;
    const char* cleaned = name;
    if (std::strlen(name) >= kFileSchemeLength &&
        qorhtml::equalsNoCase(std::string_view(name, kFileSchemeLength), kFileScheme))
        cleaned += kFileSchemeLength;
    std::string text;
    if (!readFile(cleaned, text)) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                        "readHtmlFile(%s) failed, URL <%s> not found.\n", name, cleaned);
        return kResultNotFound;
    }
    splitPage(text, head, body);
    return 0;
}

int readHtmlFile(const std::string& name, std::string& head, std::string& body)
{
    return readHtmlFile(name.c_str(), head, body);
}

bool expandInserts(std::string& page, const std::string& insertText, const UIMenuEntry* menu, int count,
                   int selected)
{
    // Built into a new text in one pass: erasing and inserting in place would copy the rest of the
    // page at every instruction.
    std::string out;
    size_t copied = 0;
    size_t scan = 0;
    for (;;) {
        const size_t open = page.find(kInsertOpen, scan);
        if (open == std::string::npos)
            break;
        const size_t close = page.find("?>", open + kInsertOpenLength);
        if (close == std::string::npos)
            break; // an unterminated instruction stays
        // Trimmed, so "<?insert  menu ?>" also names "menu".
        const std::string name =
            qorhtml::trim(page.substr(open + kInsertOpenLength, close - open - kInsertOpenLength));
        out.append(page, copied, open - copied);
        // An unknown name or a menu without entries adds nothing, but the instruction itself still
        // disappears from the page.
        if (name == "text")
            out += insertText;
        else if (name == "menu" && menu && count > 0)
            appendMenu(out, menu, count, selected);
        copied = scan = close + 2; // what was inserted is never scanned again
    }
    // A handled instruction moves copied to at least 9 + 2 = 11, so 0 means that none was complete
    // and the page stays untouched.
    if (copied > 0) {
        out.append(page, copied, std::string::npos);
        page.swap(out);
    }
    return true;
}

std::pair<std::string, std::string> candidatePaths(const UIProperties& properties, const std::string& name)
{
    // Prefix and name are joined as plain text without a separator: "app/" and "x.html" give
    // "app/x.html", but "app" gives "appx.html".
    const std::string file = properties.file_prefix + name;
    return {qorhtml::joinPath(properties.resource_path, file),
            qorhtml::joinPath(properties.default_path, file)};
}

int readPage(const UIProperties& properties, const std::string& name, std::string& head, std::string& body,
             std::string& path)
{
    const auto [first, second] = candidatePaths(properties, name);
    path = first;
    int rc = readHtmlFile(first, head, body);
    // Any failure of the first read leads to the second. A page found only in the default
    // directory thus still leaves an error line for the first path.
    if (rc != 0) {
        path = second;
        rc = readHtmlFile(second, head, body);
    }
    if (rc != 0)
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "URL not found: %s;%s\n", first.c_str(),
                        second.c_str());
    return rc;
}

std::string notFoundMessage(const UIProperties& properties, const std::string& name)
{
    // escaped: the message is shown as a page, and a name must not add markup or instructions to it
    const std::string file = properties.file_prefix + name;
    // An absolute prefix makes the path independent of the resource directory, so naming that
    // directory would mislead.
    if (!properties.file_prefix.empty() && properties.file_prefix[0] == '/')
        return formatString("%S not found", file.c_str());
    return formatString("%S not found in %S", file.c_str(), properties.resource_path.c_str());
}

bool permittedPath(const UIProperties& properties, const std::string& path)
{
    const std::string& restricted = properties.restrict2dir;
    // A plain comparison of leading bytes, which relies on the closing slash: "/data/" refuses
    // "/database/x", while "/data" would accept it.
    return restricted.empty() || path.compare(0, restricted.size(), restricted) == 0;
}

int uiURL2HTML(int display, const std::map<std::string, std::string>& values, const std::string& url,
               std::string& html)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    std::shared_ptr<UIProperties> properties = getProperties(display);
    // an absolute URL is read as it is, once; the restricted directory is not asked here
    std::string head, path = url;
    // readPage sets path to the file it read, and an absolute URL keeps its own, so dirName below
    // yields the page's directory either way.
    const int rc = qorhtml::isAbsolutePath(url) ? readHtmlFile(url, head, html)
                                                : readPage(*properties, url, head, html, path);
    if (rc != 0)
        return rc;
    std::map<std::string, std::string> variables = values;
    std::string& scriptError = threadContext()->script_error;
    std::string exitText;
    const bool ok =
        processPage(html, variables, properties, qorhtml::dirName(path), display, scriptError, exitText);
    // Appended after the run, because processPage clears the error text when it starts.
    scriptError += exitText;
    return ok ? 0 : kResultScriptError;
}

bool replacePrefix(std::string& path, const std::string& oldPrefix, const std::string& newPrefix)
{
    // A path shorter than oldPrefix compares unequal. An empty oldPrefix matches any path, and
    // newPrefix is then put in front.
    if (path.compare(0, oldPrefix.size(), oldPrefix) != 0)
        return false;
    path.replace(0, oldPrefix.size(), newPrefix);
    return true;
}

bool isWithinDirectory(const std::string& path, const std::string& root)
{
    const std::string p = qorhtml::normalizePath(path);
    const std::string r = qorhtml::normalizePath(root);
    // A relative path lies under "." unless it climbs out: "a/../../b" normalises to "../b" and is
    // refused, while "..b" is an ordinary name and passes.
    if (r == ".")
        return !qorhtml::isAbsolutePath(p) && p != ".." && p.compare(0, 3, "../") != 0;
    if (p == r)
        return true;
    // The closing slash keeps components whole: root "/a/b" accepts "/a/b/c" but not "/a/bc". Root
    // "/" already ends in one, and a second would match nothing.
    const std::string prefix = r.back() == '/' ? r : r + "/";
    return p.compare(0, prefix.size(), prefix) == 0;
}

} // namespace qorgui
