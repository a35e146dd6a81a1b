/*
 * Brings bar code output into forms that tests can compare: rows of '#' and '.', or a MonoBitmap.
 * For pictures, imageSources cuts the data URLs out of the HTML and decodePicture turns one into a
 * bitmap, which bitmapArt can draw as rows. zintArt makes rows of the same form from zint's dump,
 * so both sides compare as strings. Failure comes back as an empty vector or nullopt.
 */
#include "barcode_test_support.h"

#include "common/base/base64.h"
#include "common/base/matrix_def.h"
#include "common/image/png_io.h"
#include "common/image/rgba.h"
#include "support/test_support.h"

#include <cctype>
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
            // A hexadecimal digit stands for four modules, the highest bit leftmost. The OR with
            // 0x20 folds capitals to small letters, so 'A' and 'a' both give 10, drawn as "#.#.".
            const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            for (int bit = 3; bit >= 0; --bit)
                row += (v >> bit) & 1 ? '#' : '.';
        }
        // Whole digits give a multiple of four modules: a row of 95 modules needs 24 digits, which
        // make 96 characters, and the last one is cut here.
        row.resize(static_cast<std::size_t>(width), '.');
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> imageSources(const std::string& html)
{
    static const std::string kOpen = "<img src='";
    std::vector<std::string> sources;
    // The search resumes at the source just taken, so pos only moves forward. An opening without
    // its end stops the loop and keeps the sources found before it.
    for (std::size_t pos = html.find(kOpen); pos != std::string::npos; pos = html.find(kOpen, pos)) {
        pos += kOpen.size();
        const std::size_t end = html.find("'>", pos);
        if (end == std::string::npos)
            break;
        sources.push_back(html.substr(pos, end - pos));
    }
    return sources;
}

namespace {

// Reads the decimal number after white space; -1 when there is none.
int pbmNumber(const std::vector<unsigned char>& file, std::size_t& pos)
{
    while (pos < file.size() && std::isspace(file[pos]))
        ++pos;
    if (pos >= file.size() || !std::isdigit(file[pos]))
        return -1;
    long value = 0;
    // The bound keeps the value at 9999999 or less, so the cast to int can't overflow; digits
    // after that stay unread.
    while (pos < file.size() && std::isdigit(file[pos]) && value < 1000000)
        value = value * 10 + (file[pos++] - '0');
    return static_cast<int>(value);
}

std::optional<qorhtml::MonoBitmap> parsePbm(const std::vector<unsigned char>& file)
{
    if (file.size() < 2 || file[0] != 'P' || file[1] != '4')
        return std::nullopt;
    std::size_t pos = 2;
    const int width = pbmNumber(file, pos);
    const int height = pbmNumber(file, pos);
    // exactly one white-space byte ends the header
    if (width <= 0 || height <= 0 || pos >= file.size() || !std::isspace(file[pos]))
        return std::nullopt;
    // Only one byte is skipped, because the first pixel byte may itself have the value of a space.
    ++pos;
    // Each row starts on a byte boundary: 51 modules take (51 + 7) / 8 = 7 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
    // Missing and surplus bytes are both refused. pos is at most file.size() here, so the
    // subtraction can't wrap.
    if (file.size() - pos != stride * static_cast<std::size_t>(height))
        return std::nullopt;
    // the rows of a binary PBM are laid out as the bitmap's: copy them, clearing the padding
    qorhtml::MonoBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        qorhtml::MonoBitmap::copyBits(bitmap.row(y), 0, file.data() + pos + y * stride, 0, width, false);
    }
    return bitmap;
}

} // namespace

std::optional<qorhtml::MonoBitmap> decodePicture(const std::string& dataUrl)
{
    std::vector<unsigned char> file;
    if (!qorhtml::decodeDataURL(file, dataUrl))
        return std::nullopt;
    // rfind with position 0 can match only at the start of the URL.
    if (dataUrl.rfind("data:image/x-portable-bitmap;base64,", 0) == 0)
        return parsePbm(file);
    if (dataUrl.rfind("data:image/png;base64,", 0) != 0)
        return std::nullopt;
    qorhtml::matrix<qorhtml::RGBA> image;
    if (!qorhtml::readPNG(image, file.data(), static_cast<std::uint32_t>(file.size())))
        return std::nullopt;
    qorhtml::MonoBitmap bitmap(static_cast<int>(image.width()), static_cast<int>(image.height()));
    for (unsigned y = 0; y < image.height(); ++y)
        for (unsigned x = 0; x < image.width(); ++x)
            if (image.at(x, y).r < 128)
                bitmap.setPixel(static_cast<int>(x), static_cast<int>(y), 1);
    return bitmap;
}

// With factors 2 and 3 the row "#." becomes three rows "##..".
std::vector<std::string> scaleArt(const std::vector<std::string>& rows, int horizontal, int vertical)
{
    std::vector<std::string> out;
    for (const std::string& row : rows) {
        std::string wide;
        for (const char c : row)
            wide.append(static_cast<std::size_t>(horizontal), c);
        for (int k = 0; k < vertical; ++k)
            out.push_back(wide);
    }
    return out;
}

} // namespace qortest
