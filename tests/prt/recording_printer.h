// A printer for the driver's tests: it records every call, keeps a copy of every band and can be
// told to be busy, not ready, or to fail a band or the finish.
#pragma once

#include "common/image/mono_bitmap.h"
#include "prt/raw_printer.h"

#include <string>
#include <vector>

namespace qorprt::test {

class RecordingPrinter : public RawPrinter {
public:
    int dots = 384;
    int band_rows = 512;
    int feed_rows = 0;
    bool is_busy = false;
    int status_code = 0;
    int fail_band = 0;   // the band (1 the first) whose print_rows fails; 0 none
    int band_result = 0; // what that print_rows returns
    int finish_result = 0;

    // Every call in order: "busy", "status", "width", "band_height", "formfeed_rows",
    // "print_rows N", "feed N", "flush", "finish".
    mutable std::vector<std::string> calls;
    // The bands as printed, each `dots` wide.
    std::vector<qorhtml::MonoBitmap> bands;

    // The calls of a job without the questions (width, band_height, formfeed_rows).
    std::vector<std::string> job_calls() const;
    // The bands one below the other.
    qorhtml::MonoBitmap paper() const;

    int type() const override { return 99; }
    PrinterStatus status() override;
    int width() const override;
    int band_height() const override;
    int formfeed_rows() const override;
    bool busy() const override;
    int print_rows(const unsigned char* rows, int n) override;
    int feed(int n) override;
    int finish() override;
    void flush() override;
    int command(int) override { return 0; }
    int contrast() const override { return 128; }
};

} // namespace qorprt::test
