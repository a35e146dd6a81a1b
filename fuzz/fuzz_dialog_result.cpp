// The viewer's reading of a dialog's result: the input as a terminal's JSON result (its code, its
// values, the query and confinement of its "url", the result box's text), and as a script's exit
// text and an element's action.
#include "common/fs/path.h"
#include "ipc/json.h"
#include "viewer/results/dialog_result.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

using namespace panelscope;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qoripc::JSObject result;
    if (result.parse(text.c_str()) >= 0) {
        (void)result_code(result);
        std::map<std::string, std::string> values;
        merge_result_values(result, values);
        const std::string dialog = take_url_query(result("url").getString(), values);
        // a terminal's "url" that passes never leads out of the region's root
        if (terminal_url_allowed(dialog, "/apps/shop/www/d", "/apps/shop/www")) {
            const std::string path = qorhtml::normalizePath(qorhtml::joinPath("/apps/shop/www/d", dialog));
            if (path != "/apps/shop/www" && path.compare(0, 15, "/apps/shop/www/") != 0)
                std::abort();
        }
    }
    (void)result_message(text);
    (void)script_exit_result(text);
    (void)action_result(text);
    return 0;
}
