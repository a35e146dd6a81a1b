// Dialogs through the transaction layer: N threads start M dialogs each with a callback, every one
// answered at once by the recording transport's own thread; items per second are final callbacks
// per second. Beside it the cost of finding a transaction by id and by message id with thousands
// listed (the list is searched in creation order).
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/recording_transport.h"
#include "service/transaction.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The transport, installed once from an empty working directory (the display has its defaults).
qortest::RecordingTransport& transport()
{
    static qortest::RecordingTransport* const installed = [] {
        char templ[] = "/tmp/qorbench.XXXXXX";
        if (::mkdtemp(templ) && ::chdir(templ) == 0)
            ::rmdir(templ); // the working directory stays usable; nothing is written there
        auto recording = std::make_shared<qortest::RecordingTransport>();
        recording->answerWith(
            [](const qortest::RecordingTransport::Request& request) -> std::optional<std::string> {
                return "{\"result\":0,\"value\":{\"id\":\"" + std::to_string(request.messageId) + "\"}}";
            });
        qorgui::setTransport(recording);
        qorgui::getProperties(0);
        return recording.get();
    }();
    return *installed;
}

struct Finals {
    std::mutex mutex;
    std::condition_variable cond;
    long count = 0;
};

void countFinal(void* user, qorgui::UICBType type, qorgui::UICBData&)
{
    if (type != qorgui::UI_CB_RESULT)
        return;
    auto* finals = static_cast<Finals*>(user);
    std::lock_guard<std::mutex> lock(finals->mutex);
    ++finals->count;
    finals->cond.notify_all();
}

void BM_DialogCallbacks(benchmark::State& state)
{
    qortest::RecordingTransport& recording = transport();
    const int threads = int(state.range(0));
    const int dialogs = int(state.range(1));
    Finals finals;
    long expected = 0;
    for (auto _ : state) {
        expected += long(threads) * dialogs;
        std::vector<std::thread> starters;
        for (int t = 0; t < threads; ++t)
            starters.emplace_back([&, t] {
                for (int i = 0; i < dialogs; ++i)
                    qorgui::uiInvokeAsync(0, t, {{"i", "1"}}, "<p>dialog</p>", countFinal, &finals);
            });
        for (std::thread& starter : starters)
            starter.join();
        std::unique_lock<std::mutex> lock(finals.mutex);
        finals.cond.wait(lock, [&] { return finals.count >= expected; });
        lock.unlock();
        state.PauseTiming();
        recording.clearRecords();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(expected);
}
BENCHMARK(BM_DialogCallbacks)->Args({1, 200})->Args({4, 100})->Args({8, 50})->UseRealTime();

// K pending transactions listed; the last one looked up by id, then by message id.
void BM_TransactionLookup(benchmark::State& state)
{
    transport();
    const int listed = int(state.range(0));
    std::vector<std::shared_ptr<qorgui::UITransaction>> made;
    for (int i = 0; i < listed; ++i) {
        made.push_back(qorgui::UITransaction::create(0, 7, nullptr, {}, "", nullptr, nullptr));
        std::unique_lock<std::mutex> lock = qorgui::UITransaction::lockList();
        made.back()->messageId = 1000000 + i;
    }
    const int32_t lastId = made.back()->id;
    const int32_t lastMessage = made.back()->messageId;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qorgui::UITransaction::find(lastId));
        benchmark::DoNotOptimize(qorgui::UITransaction::findByMessage(lastMessage));
    }
    for (const auto& transaction : made)
        qorgui::UITransaction::remove(transaction->id);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TransactionLookup)->Arg(1000)->Arg(4000)->Arg(16000);

} // namespace
