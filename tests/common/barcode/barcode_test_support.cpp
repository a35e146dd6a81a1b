/*
 * Two ways to the same text rows: one walks a bitmap pixel by pixel, the other runs zint and
 * spells out its hex dump, so a test can compare the two results with plain equality.
 */
#include "barcode_test_support.h"

#include "support/test_support.h"

#include <sstream>

namespace qortest {

std::vector<std::string> bitmapArt(const qorhtml::MonoBitmap& bitmap)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width; ++x)
            row += bitmap.getPixel(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> zintArt(const std::string& options, const std::string& data, int width)
{
    TempDir dir;
    const std::string input = dir.write("data.bin", data);
    const ProcessResult result = runCommand("zint " + options + " --dump -i " + input + " 2>&1");
    std::vector<std::string> rows;
    if (result.status != 0)
        return rows;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::string row;
        for (const char c : line) {
            if (c == ' ')
                continue;
            // OR with 0x20 folds capitals to lower case, so 'B' and 'b' both give 11, drawn
            // "#.##".
            const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            for (int bit = 3; bit >= 0; --bit)
                row += (v >> bit) & 1 ? '#' : '.';
        }
        // Each hex digit adds four modules: 95 modules need 24 digits, and this cuts the 96th.
        row.resize(static_cast<std::size_t>(width), '.');
        rows.push_back(row);
    }
    return rows;
}

} // namespace qortest
