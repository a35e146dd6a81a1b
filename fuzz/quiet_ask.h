#pragma once

#include "quiet_log.h"
#include "viewer/files/ask.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// What the viewer's fuzz targets share: an Ask that counts instead of showing, and a quiet log.
class QuietAsk : public panelscope::Ask {
public:
    QuietAsk()
    {
        // the readers log through the GUI channel
        quietLog(qorhtml::kLogChannelGui);
    }
    void alert(const std::string&) override { ++shown; }
    void message(const std::string&) override { ++shown; }
    int choice(const std::string&, const std::vector<std::string>&) override { return -1; }

    int shown = 0;
};

// A folder of this process, made once, in memory where the system offers it (files are rewritten
// and synced per input, which a disk makes slow); its files are rewritten per input.
// The folder goes with its contents when the fuzzer ends.
inline const std::string& fuzzFolder(const char* name)
{
    static std::string folder;
    if (folder.empty()) {
        for (const char* top : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(top) + "/" + name + "-XXXXXX";
            if (::mkdtemp(&pattern[0])) {
                folder = pattern;
                break;
            }
        }
        std::atexit([] {
            ::nftw(
                folder.c_str(),
                [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
                FTW_DEPTH | FTW_PHYS);
        });
    }
    return folder;
}
