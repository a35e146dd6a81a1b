#include "ipc/json.h"
#include "quiet_log.h"
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/property_ids.h"
#include "service/replies.h"
#include "service/request.h"
#include "service/task_queue.h"
#include "service/test_seams.h"
#include "service/transaction.h"
#include "service/transport.h"
#include "service/waits.h"

#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Any text as a display's reply to a listed dialog with properties: its result, values, the query
// of a "url", statistics and error lists. Whatever it says, the dialog ends or stays pending, and a
// next page is never read from outside the dialog's www tree.
namespace {

std::string gRoot; // the www tree in the temporary folder, an absolute path

void writeFile(const std::string& path, const std::string& text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// Records nothing; answers every request with 0 from a thread of its own once its send returned,
// as a display would. A page sent from outside the tree stops the run.
class AnsweringTransport : public qorgui::Transport {
public:
    AnsweringTransport()
    {
        std::thread([this] { answerLoop(); }).detach();
    }
    int displayCount() override { return 1; }
    int send(int, const qorgui::Request& request) override
    {
        const std::string* basedir = request.own("basedir").getStringP();
        if (basedir && basedir->compare(0, gRoot.size(), gRoot) != 0)
            std::abort();
        std::lock_guard<std::mutex> lock(mutex_);
        const int id = next_;
        next_ = next_ == INT_MAX ? 0 : next_ + 1;
        pending_.push_back(id);
        cond_.notify_one();
        return id;
    }
    int terminalInfo(int, qoripc::JSObject& info) override
    {
        info.parse(
            R"({"result":0,"model":"K480","display":{"width":240,"height":320,"depth":16,"touch":1}})");
        return 0;
    }
    int nextId()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int id = next_;
        next_ = next_ == INT_MAX ? 0 : next_ + 1;
        return id;
    }

private:
    void answerLoop()
    {
        // a transport's receive thread delivers on the client channel
        qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            cond_.wait(lock, [this] { return !pending_.empty(); });
            const int id = pending_.front();
            pending_.pop_front();
            lock.unlock();
            qorgui::recvMessage(id, "0");
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<int> pending_;
    int next_ = 0;
};

AnsweringTransport* gTransport = nullptr;

void noPause(int) {}

const char* const kFiles[] = {"/www/K480/next.html", "/www/K480/sub/inner.html", "/www/default/fallback.html",
                              "/outside.html"};
const char* const kDirectories[] = {"/www/K480/sub", "/www/K480", "/www/default", "/www", ""};
std::string gDir;

void removeTree()
{
    for (const char* file : kFiles)
        unlink((gDir + file).c_str());
    for (const char* directory : kDirectories)
        rmdir((gDir + directory).c_str());
}

void setUp()
{
    char pattern[] = "/tmp/fuzz_gui_reply.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        std::abort();
    gDir = dir;
    gRoot = gDir + "/www";
    for (const char* sub : {"/www", "/www/K480", "/www/K480/sub", "/www/default"})
        mkdir((gDir + sub).c_str(), 0700);
    std::atexit(removeTree);
    writeFile(gDir + kFiles[0],
              "<html><head><title>n</title></head><body id=b><p><?var a?></p></body></html>");
    writeFile(gDir + kFiles[1], "<p>inner</p>");
    writeFile(gDir + kFiles[2], "<html><body>default</body></html>");
    writeFile(gDir + kFiles[3], "<p>outside</p>");
    qorgui::seams::setSleep(noPause);
    // this thread hands replies over as a receive thread would
    quietLog(qorhtml::kLogChannelGuiClient);
    auto transport = std::make_shared<AnsweringTransport>();
    gTransport = transport.get();
    qorgui::setTransport(transport);
    // The display's directories name the temporary tree by absolute paths: the working folder stays
    // where libFuzzer was started, so that it reads a corpus given by a relative path and writes new
    // inputs there.
    if (qorgui::uiSetPropertyString(0, qorgui::UI_PROP_RESOURCE_PATH, gRoot + "/K480") != 0 ||
        qorgui::uiSetPropertyString(0, qorgui::UI_PROP_DEFAULT_PATH, gRoot + "/default") != 0)
        std::abort();
}

void discardCallback(void*, qorgui::UICBType, qorgui::UICBData&) {}

// Waits until every job queued before has run.
void drainQueue()
{
    struct Gate {
        std::mutex mutex;
        std::condition_variable cond;
        bool open = false;
    } gate;
    qorgui::TaskQueue::instance().post(
        [](void* argument) {
            auto* g = static_cast<Gate*>(argument);
            std::lock_guard<std::mutex> lock(g->mutex);
            g->open = true;
            g->cond.notify_all();
        },
        &gate);
    std::unique_lock<std::mutex> lock(gate.mutex);
    gate.cond.wait(lock, [&] { return gate.open; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::shared_ptr<qorgui::UIProperties> properties = qorgui::getProperties(0);
    const bool withCallback = size % 2 == 1;
    const auto transaction =
        qorgui::UITransaction::create(0, 1, properties, {{"in", "1"}}, properties->resource_path,
                                      withCallback ? discardCallback : nullptr, nullptr);
    const int messageId = gTransport->nextId();
    {
        std::unique_lock<std::mutex> lock = qorgui::UITransaction::lockList();
        transaction->messageId = messageId;
    }
    qorgui::recvMessage(messageId, text);
    drainQueue();
    std::map<std::string, std::string> values;
    qoripc::JSObject reply;
    qorgui::waitResult(transaction->id, reply, values, 0);
    qorgui::UITransaction::remove(transaction->id);
    return 0;
}
