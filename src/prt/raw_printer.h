#pragma once

#include <string>

namespace qorprt {

// What a printer reports when a job starts: `code` 0 is ready, any other value is handed back as
// the job's result. The renderer reads nothing else.
struct PrinterStatus {
    int code = 0;
    int detail = 0;
    int extra = 0;
};

// A printer that consumes 1-bit bands. A band is `width()` dots by n rows, (width + 7) / 8 bytes a
// row, the top row first, no gap between rows; bit 7 of a byte is its leftmost dot, a set bit is
// black, and the bits beyond the width in a row's last byte are 0. The print renderer calls only
// the operations from `status` to `flush`; the rest is for other callers of a printer.
class RawPrinter {
public:
    virtual int type() const = 0;
    virtual ~RawPrinter() = default;
    // Asked once at the start of every job.
    virtual PrinterStatus status() = 0;
    // Dots per printed row: the layout width in portrait.
    virtual int width() const = 0;
    // Rows per band in portrait, columns per slice in landscape.
    virtual int band_height() const { return 512; }
    // Blank rows that one form feed takes.
    virtual int formfeed_rows() const { return 0; }
    // True makes a job give -8 at once.
    virtual bool busy() const { return false; }
    // Consumes n rows in the band format; a non-zero result stops the job.
    virtual int print_rows(const unsigned char* rows, int n) = 0;
    // Advances the paper by n blank rows.
    virtual int feed(int n) = 0;
    // The end of a job; a non-zero result becomes the job's result.
    virtual int finish() = 0;
    // Called once before finish.
    virtual void flush() = 0;
    virtual int command(int code) = 0;

    // Operations for callers other than the renderer.
    virtual int contrast() const = 0;
    virtual int head_temperature() { return 0; }
    virtual int set_contrast(int) { return -9; }
    virtual int head_voltage() const { return 0; }
    virtual std::string model() const { return {}; }
    virtual std::string vendor() const { return {}; }
    virtual std::string serial_number() const { return {}; }
    virtual std::string firmware_version() const { return {}; }
    virtual std::string driver_version() const { return {}; }
    virtual std::string device_name() const { return {}; }
    virtual std::string interface_name() const { return {}; }
    virtual std::string paper_type() const { return {}; }
    virtual std::string cutter() const { return {}; }
    virtual std::string description() const { return {}; }
};

} // namespace qorprt
