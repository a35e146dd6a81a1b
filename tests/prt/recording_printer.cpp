/*
 * Answers the driver's calls from preset fields, while each override defined here also appends a
 * line to one shared log, so a test can compare the order of calls afterwards. Printed bands are
 * copied into a list, from which the whole paper is put together on demand.
 */
#include "prt/recording_printer.h"

#include <cstring>

namespace qorprt::test {

std::vector<std::string> RecordingPrinter::job_calls() const
{
    std::vector<std::string> job;
    for (const std::string& c : calls)
        if (c != "width" && c != "band_height" && c != "formfeed_rows")
            job.push_back(c);
    return job;
}

qorhtml::MonoBitmap RecordingPrinter::paper() const
{
    int rows = 0;
    for (const auto& b : bands)
        rows += b.height;
    qorhtml::MonoBitmap all(dots, rows);
    int y = 0;
    for (const auto& b : bands) {
        all.blit(0, y, b, 0, 0, b.width, b.height, 0);
        y += b.height;
    }
    return all;
}

PrinterStatus RecordingPrinter::status()
{
    calls.push_back("status");
    PrinterStatus s;
    s.code = status_code;
    return s;
}

int RecordingPrinter::width() const
{
    calls.push_back("width");
    return dots;
}

int RecordingPrinter::band_height() const
{
    calls.push_back("band_height");
    return band_rows;
}

int RecordingPrinter::formfeed_rows() const
{
    calls.push_back("formfeed_rows");
    return feed_rows;
}

bool RecordingPrinter::busy() const
{
    calls.push_back("busy");
    return is_busy;
}

int RecordingPrinter::print_rows(const unsigned char* rows, int n)
{
    calls.push_back("print_rows " + std::to_string(n));
    qorhtml::MonoBitmap band(dots, n);
    // Without bits, data() may be null, which memcpy does not allow even for a size of 0.
    if (!band.bits.empty())
        std::memcpy(band.bits.data(), rows, band.bits.size());
    bands.push_back(band);
    // The band is stored before this comparison, so a fail_band of 1 hits the first call and the
    // failing band still shows up in paper().
    return int(bands.size()) == fail_band ? band_result : 0;
}

int RecordingPrinter::feed(int n)
{
    calls.push_back("feed " + std::to_string(n));
    return 0;
}

int RecordingPrinter::finish()
{
    calls.push_back("finish");
    return finish_result;
}

void RecordingPrinter::flush()
{
    calls.push_back("flush");
}

} // namespace qorprt::test
