/*
 * Buffered line and block reads over a stream, plus the writing of whole strings. Both readers
 * consume the same buffer between position and length and call fill before each step, so a block
 * read picks up exactly where a line read stopped. The first fill of a call has its own timeout,
 * later ones share another.
 */
#include "common/net/net_io.h"

#include <algorithm>
#include <cstring>

namespace qorhtml {

namespace {

// With the strip flag a line ends at its first carriage return.
void cutAtCarriageReturn(std::string& line)
{
    const size_t cr = line.find('\r');
    if (cr != std::string::npos)
        line.erase(cr);
}

} // namespace

// Returns 1 for a line, 0 when the input ends before any byte of it, and -2 on failure or a line
// over maxLength.
int NetIO::readLine(std::string& line, bool strip, int firstTimeout, int nextTimeout, size_t maxLength)
{
    line.clear();
    bool first = true;
    bool any = false;
    for (;;) {
        const int filled = fill(first ? firstTimeout : nextTimeout);
        first = false;
        if (filled < 0)
            return -2;
        // An unterminated last line still counts as a line.
        if (filled == 0) {
            if (strip)
                cutAtCarriageReturn(line);
            return any ? 1 : 0;
        }
        const char* start = buffer + position;
        const size_t available = static_cast<size_t>(length - position);
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', available));
        const size_t take = feed ? static_cast<size_t>(feed - start) : available;
        // a line beyond the caller's limit is refused before it grows the string further
        if (take > maxLength - line.size()) {
            // The line never exceeds maxLength here, so the subtraction cannot wrap: with a limit
            // of 5 and 3 bytes held, 2 more are taken.
            const size_t room = maxLength - line.size();
            line.append(start, room);
            position += static_cast<int>(room);
            return -2;
        }
        line.append(start, take);
        position += static_cast<int>(take);
        any = any || take > 0;
        if (feed) {
            ++position;
            if (strip)
                cutAtCarriageReturn(line);
            else
                line += '\n';
            return 1;
        }
    }
}

// Returns 1 only once all count bytes are copied; otherwise fill's result, with the bytes copied
// so far already consumed.
int NetIO::read(void* destination, int count, int firstTimeout, int nextTimeout)
{
    char* out = static_cast<char*>(destination);
    bool first = true;
    while (count > 0) {
        const int filled = fill(first ? firstTimeout : nextTimeout);
        first = false;
        if (filled != 1)
            return filled;
        const int n = std::min(count, length - position);
        std::memcpy(out, buffer + position, static_cast<size_t>(n));
        position += n;
        out += n;
        count -= n;
    }
    return 1;
}

int NetIO::write(const std::string& data, int timeout)
{
    if (data.empty())
        return 1;
    // a string beyond the int range goes in chunks
    size_t done = 0;
    while (done < data.size()) {
        const int chunk = static_cast<int>(std::min<size_t>(data.size() - done, 1 << 30));
        // Each chunk gets the full timeout anew.
        const int rc = write(data.data() + done, chunk, timeout);
        if (rc != 1)
            return rc;
        done += static_cast<size_t>(chunk);
    }
    return 1;
}

} // namespace qorhtml
