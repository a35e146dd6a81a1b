/*
 * Keeps the printed output in memory. Rows and feeds pass the same size check, then grow the
 * bitmap's bytes and its height together, so the byte count stays at height times bytesPerRow. A
 * request that does not fit returns -1 and leaves the bitmap as it was. Calls are traced before
 * any check, so refused and empty requests show up in the trace too.
 */
#include "prt/paper_printer.h"

#include <algorithm>

namespace qorprt {

PaperPrinter::PaperPrinter(const Settings& settings, std::FILE* trace) : settings_(settings), trace_(trace)
{
    settings_.width = std::max(0, settings_.width);
    paper_.create(settings_.width, 0);
}

PrinterStatus PaperPrinter::status()
{
    trace("status");
    return PrinterStatus{};
}

long long PaperPrinter::max_rows() const
{
    const std::size_t row = static_cast<std::size_t>(paper_.bytesPerRow);
    // Rounds down to whole rows: at 48 bytes per row, a limit of 100 bytes gives 2 rows.
    return row == 0 ? -1 : static_cast<long long>(settings_.max_bytes / row);
}

bool PaperPrinter::fits(int n)
{
    const long long most = max_rows();
    if (most < 0 || static_cast<long long>(paper_.height) + n <= most)
        return true;
    // Replaces the refusal before it; a later request that fits does not clear it.
    refusal_ = Refusal{paper_.height, n};
    return false;
}

int PaperPrinter::print_rows(const unsigned char* rows, int n)
{
    trace("print_rows", n);
    if (n <= 0)
        return 0;
    if (!fits(n))
        return -1;
    const std::size_t bytes = static_cast<std::size_t>(paper_.bytesPerRow) * static_cast<std::size_t>(n);
    paper_.bits.insert(paper_.bits.end(), rows, rows + bytes);
    paper_.height += n;
    return 0;
}

int PaperPrinter::feed(int n)
{
    trace("feed", n);
    if (n <= 0)
        return 0;
    if (!fits(n))
        return -1;
    paper_.bits.resize(paper_.bits.size() + static_cast<std::size_t>(paper_.bytesPerRow) * std::size_t(n), 0);
    paper_.height += n;
    return 0;
}

int PaperPrinter::finish()
{
    trace("finish");
    return 0;
}

void PaperPrinter::flush()
{
    trace("flush");
}

void PaperPrinter::trace(const char* call) const
{
    if (trace_)
        std::fprintf(trace_, "%s\n", call);
}

void PaperPrinter::trace(const char* call, int n) const
{
    if (trace_)
        std::fprintf(trace_, "%s %d\n", call, n);
}

} // namespace qorprt
