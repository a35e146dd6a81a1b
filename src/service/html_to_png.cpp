/*
 * Renders a page to PNG bytes by running its head and body through the script processor and
 * sending the result to display 0 as a transaction it waits for. The public functions start at
 * depth 0, one with a URL that urlToPng reads from the page directories, the other with ready
 * texts for pageToPng. These two internal functions call each other when a script ends with a load
 * exit, handing on the variables and a growing depth. Both clear the output first, so a failed
 * call leaves no bytes of an earlier image.
 */
#include "service/html_to_png.h"

#include "common/base/base64.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "ipc/json.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/hooks.h"
#include "service/page_files.h"
#include "service/properties.h"
#include "service/request_builders.h"
#include "service/result_codes.h"
#include "service/thread_context.h"
#include "service/waits.h"

#include <climits>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/html_to_png";

// Pages that load the next by a "load" exit: a page that loads itself must end.
constexpr int kMaxLoadDepth = 10;

int urlToPng(std::vector<unsigned char>& out, int width, int height,
             const std::map<std::string, std::string>& values, const std::string& url, int depth);

int pageToPng(const std::shared_ptr<UIProperties>& properties, const std::string& basedir,
              std::vector<unsigned char>& out, int width, int height,
              const std::map<std::string, std::string>& values, const std::string& head,
              const std::string& body, int depth)
{
    out.clear();
    // The scripts work on copies: the caller's values stay unchanged, while a variable changed in
    // the head is seen by the body and by a page loaded next.
    std::map<std::string, std::string> variables = values;
    // A local pointer carries a language switch from the head to the body and the request without
    // replacing the caller's pointer.
    std::shared_ptr<UIProperties> current = properties;
    std::string& scriptError = threadContext()->script_error;
    std::string headOut = head;
    std::string bodyOut = body;
    std::string exitText;
    bool ok = true;
    if (!headOut.empty())
        ok = processPage(headOut, variables, current, basedir, 0, scriptError, exitText);
    // Skipped after a stopped head, since this run would clear the error lines the head left in
    // scriptError.
    if (ok)
        ok = processPage(bodyOut, variables, current, basedir, 0, scriptError, exitText);

    if (!ok) {
        // The exit text tells a deliberate end from an error: a text that does not parse as an
        // exit counts as a script error.
        const std::optional<PageExit> exit = parsePageExit(exitText);
        if (!exit)
            return kResultScriptError;
        if (!exit->load)
            return exit->result;
        const std::string next = qorhtml::joinPath(basedir, exit->url);
        // Depth starts at 0, so the tenth page has depth 9; its load exit gives 9 + 1 = 10 and
        // ends the chain here.
        if (depth + 1 >= kMaxLoadDepth) {
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                            "html2png(): %d pages loaded one another, stopped before %s\n", kMaxLoadDepth,
                            next.c_str());
            return kResultScriptError;
        }
        return urlToPng(out, width, height, variables, next, depth + 1);
    }

    // no properties for the transaction: the one reply ends it, a -200 included
    const Request request = html2pngRequest(width, height, headOut, bodyOut, *current, basedir, variables);
    const int txnId = startTransaction(0, 0, nullptr, variables, request, nullptr, nullptr);
    if (txnId < 0)
        return txnId;
    qoripc::JSObject reply;
    std::map<std::string, std::string> returned;
    const int result = waitSynchronous(txnId, reply, returned);
    // Only a negative result is passed on; after a good wait the image decides between 0 and
    // kResultNoImage.
    if (result < 0)
        return result;
    // The cast selects the const lookup, which cannot add a missing member to the reply.
    const std::string* image = static_cast<const qoripc::JSObject&>(reply)("image").getStringP();
    if (!image || image->empty())
        return kResultNoImage;
    // Four base64 characters give at most three bytes, and the extra 3 cover an incomplete last
    // group: 10 characters get 10 / 4 * 3 + 3 = 9 bytes of room for the 7 they can hold.
    const size_t room = image->size() / 4 * 3 + 3;
    if (room > size_t(INT_MAX))
        return kResultNoImage;
    out.resize(room);
    const int n = qorhtml::base64Decode(image->data(), int(image->size()), out.data(), int(room));
    out.resize(n > 0 ? size_t(n) : 0);
    return 0;
}

int urlToPng(std::vector<unsigned char>& out, int width, int height,
             const std::map<std::string, std::string>& values, const std::string& url, int depth)
{
    out.clear();
    if (width < 1 || height < 1)
        return kResultBadValue;
    const std::shared_ptr<UIProperties> properties = getProperties(0);
    if (url.empty())
        return kResultBadValue;
    std::string head, body, read;
    if (const int rc = readPage(*properties, url, head, body, read))
        return rc;
    // The base directory is that of the file really read, so a relative load URL is looked for
    // beside this page, whichever directory it came from.
    const int result =
        pageToPng(properties, qorhtml::dirName(read), out, width, height, values, head, body, depth);
    // A "return N" exit with a nonzero N is logged here too, and in a chain of loads each level
    // logs the code it passes up.
    if (result != 0)
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                        "uiURL2PNGData(): html2png() failed with %d\n", result);
    return result;
}

} // namespace

int uiURL2PNGData(std::vector<unsigned char>& out, int width, int height,
                  const std::map<std::string, std::string>& values, const std::string& url)
{
    // Opened at the entry and not in urlToPng, so that one scope covers all nested page loads.
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    return urlToPng(out, width, height, values, url, 0);
}

int html2png(const std::shared_ptr<UIProperties>& properties, const std::string& basedir,
             std::vector<unsigned char>& out, int width, int height,
             const std::map<std::string, std::string>& values, const std::string& head,
             const std::string& body)
{
    return pageToPng(properties, basedir, out, width, height, values, head, body, 0);
}

} // namespace qorgui
