#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qorgui {

// One entry of a reply's "error_list".
struct UIErrorEntry {
    int32_t type = 0;
    std::string name;
};

// The display's time stamps of one reply ("statistics"): start, style, layout and drawing.
struct UIStatistics {
    int32_t start_s = 0;
    int32_t start_ns = 0;
    int32_t css_s = 0;
    int32_t css_ns = 0;
    int32_t html_s = 0;
    int32_t html_ns = 0;
    int32_t draw_s = 0;
    int32_t draw_ns = 0;
};

// What a transaction reports to its callback; integer codes of the system.
enum UICBType {
    UI_CB_RESULT = 0,     // final result; the transaction leaves the list after the callback
    UI_CB_UPDATE = 1,     // a -303 reply merged values; the dialog stays open
    UI_CB_LOAD = 2,       // a -200 reply led to the next page in the same transaction
    UI_CB_ERROR_LIST = 3, // a reply carried "error_list"
    UI_CB_STATISTICS = 4, // a reply carried "statistics"
};

// The data handed to a callback. It lives only during the call: a callback copies what it keeps.
class UICBData {
public:
    virtual ~UICBData() = default;
    virtual int32_t& resultRef() = 0;
    virtual int32_t txnId() = 0;
    virtual std::map<std::string, std::string>& values() = 0;
    virtual std::string& url() = 0;
    virtual std::vector<UIErrorEntry>& errorList() = 0;
    virtual std::string& scriptError() = 0;
    virtual UIStatistics& statistics() = 0;
};

// A callback: (user data, event, data). Runs on the service's task-queue worker.
using UICB = void (*)(void* userData, UICBType type, UICBData& data);

// Callback data holding its own copies, taken when the event is reported: what a callback changes
// stays out of the transaction.
class UICBDataObject : public UICBData {
public:
    UICBDataObject(int32_t txnId, int32_t result, const std::string& url,
                   const std::map<std::string, std::string>& values,
                   const std::vector<UIErrorEntry>& errorList, const std::string& scriptError,
                   const UIStatistics& statistics);

    int32_t& resultRef() override { return result_; }
    int32_t txnId() override { return txnId_; }
    std::map<std::string, std::string>& values() override { return values_; }
    std::string& url() override { return url_; }
    std::vector<UIErrorEntry>& errorList() override { return errorList_; }
    std::string& scriptError() override { return scriptError_; }
    UIStatistics& statistics() override { return statistics_; }

private:
    int32_t txnId_;
    int32_t result_;
    std::string url_;
    std::map<std::string, std::string> values_;
    std::vector<UIErrorEntry> errorList_;
    std::string scriptError_;
    UIStatistics statistics_;
};

} // namespace qorgui
