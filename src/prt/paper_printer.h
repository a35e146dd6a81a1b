#pragma once

#include "common/image/mono_bitmap.h"
#include "prt/raw_printer.h"

#include <cstddef>
#include <cstdio>

namespace qorprt {

// A printer whose paper is one 1-bit bitmap in memory: every band is appended below the rows
// before it, every feed appends white rows. Always ready. Optionally writes a line for every call
// the renderer makes ("status", "print_rows N", "feed N", "flush", "finish") to a stream.
class PaperPrinter : public RawPrinter {
public:
    struct Settings {
        int width = 384;                                // dots per row
        int band_rows = 512;                            // rows per band
        int formfeed_rows = 0;                          // blank rows of a form feed
        std::size_t max_bytes = std::size_t(256) << 20; // the longest paper kept; print_rows fails past it
    };

    explicit PaperPrinter(const Settings& settings, std::FILE* trace = nullptr);

    // The paper so far: width() dots by the rows printed and fed.
    const qorhtml::MonoBitmap& paper() const { return paper_; }
    // The most rows the paper takes within max_bytes (-1: no limit, for a paper 0 dots wide).
    long long max_rows() const;
    // What the paper refused last: the rows it held and the rows a print_rows or feed asked for
    // beyond them; 0 rows asked when it refused nothing.
    struct Refusal {
        long long held = 0;
        long long asked = 0;
    };
    const Refusal& refusal() const { return refusal_; }

    int type() const override { return 3; }
    PrinterStatus status() override;
    int width() const override { return settings_.width; }
    int band_height() const override { return settings_.band_rows; }
    int formfeed_rows() const override { return settings_.formfeed_rows; }
    // Appends the rows; -1 (nothing appended) when the paper would grow past its limit.
    int print_rows(const unsigned char* rows, int n) override;
    int feed(int n) override;
    int finish() override;
    void flush() override;
    int command(int) override { return 0; }
    int contrast() const override { return 128; }

private:
    // Room for n more rows within the limit; what was refused is kept when there is none.
    bool fits(int n);
    // One trace line: the call, and its row count.
    void trace(const char* call) const;
    void trace(const char* call, int n) const;

    Settings settings_;
    std::FILE* trace_;
    qorhtml::MonoBitmap paper_;
    Refusal refusal_;
};

} // namespace qorprt
