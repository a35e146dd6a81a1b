#pragma once

#include "common/base/log.h"
#include "support/test_support.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace qortest {

// Diverts the log into a file with every level enabled on this thread's channel (the GUI channel
// unless another is given) and on the other channels that share its mask; the earlier settings
// come back when the object goes away. Header only: the suites that use it link the log themselves.
class LogCapture {
public:
    explicit LogCapture(const std::string& path, int channel = qorhtml::kLogChannelGui) : path_(path)
    {
        qorhtml::dbgLogInit();
        mask_ = channel < qorhtml::kLogChannelPrt ? &qorhtml::dbgLogGuiMask : &qorhtml::dbgLogPrtMask;
        savedMask_ = mask_->load();
        savedChannel_ = qorhtml::dbgLogChannel();
        *mask_ = qorhtml::kLogMaskAll;
        qorhtml::dbgLogChannel() = channel;
        file_ = std::fopen(path.c_str(), "w+");
        qorhtml::dbgLogSetFile(file_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture()
    {
        qorhtml::dbgLogSetFile(stderr);
        std::fclose(file_);
        *mask_ = savedMask_;
        qorhtml::dbgLogChannel() = savedChannel_;
    }
    std::string text()
    {
        std::fflush(file_);
        return readFile(path_);
    }
    // How often needle stands in the log.
    int count(const std::string& needle)
    {
        const std::string all = text();
        int n = 0;
        for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1))
            ++n;
        return n;
    }

private:
    std::string path_;
    FILE* file_ = nullptr;
    std::atomic<int>* mask_ = nullptr;
    int savedMask_ = 0;
    int savedChannel_ = -1;
};

} // namespace qortest
