/*
 * Builds a picture from what netpbm's command line tools print about a file. toolPicture chooses a
 * pipeline, samples runs it once for the size and once for the numbers, and the numbers are scaled
 * to 0..255 and laid out as RGBA. A failed command, an unread header or a wrong count ends in a 0
 * x 0 picture. hexRows and describe turn pictures into text that can be compared.
 */
#include "prt/picture_oracle.h"

#include "support/test_support.h"

#include <regex>
#include <sstream>

namespace qorprt::test {

namespace {

struct Header {
    unsigned width = 0, height = 0, depth = 1, maxval = 1;
};

// pamfile's line: "PPM raw, 9 by 4  maxval 255", "PAM, 3 by 2 by 2 maxval 255", "PBM raw, 13 by 5".
bool readHeader(const std::string& line, Header& h)
{
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("(\\d+) by (\\d+)( by (\\d+))?")))
        return false;
    h.width = unsigned(std::stoul(m[1]));
    h.height = unsigned(std::stoul(m[2]));
    // A PPM line gives no depth, so the name supplies 3; "3 by 2 by 2" gives 2 from the fourth
    // group, and the rest count as 1.
    h.depth = m[4].matched ? unsigned(std::stoul(m[4])) : line.find("PPM") != std::string::npos ? 3 : 1;
    // A PBM line has no maxval, so the 1 set in Header stays and a sample of 1 scales to 255.
    if (std::regex_search(line, m, std::regex("maxval (\\d+)")))
        h.maxval = unsigned(std::stoul(m[1]));
    return true;
}

std::vector<unsigned> numbers(const std::string& text)
{
    std::vector<unsigned> out;
    std::string cleaned = text;
    for (char& c : cleaned)
        if (c == '|')
            c = ' ';
    std::istringstream in(cleaned);
    unsigned v;
    while (in >> v)
        out.push_back(v);
    return out;
}

// The samples of Netpbm text from `command` (a pipeline ending in a Netpbm stream).
bool samples(const std::string& command, Header& h, std::vector<unsigned>& values)
{
    const qortest::ProcessResult file = qortest::runCommand(command + " | pamfile");
    const qortest::ProcessResult table = qortest::runCommand(command + " | pamtable");
    if (file.status != 0 || table.status != 0 || !readHeader(file.out, h))
        return false;
    values = numbers(table.out);
    // toolPicture indexes the values by width, height and depth, and relies on this count being
    // exact.
    return values.size() == std::size_t(h.width) * h.height * h.depth;
}

unsigned char scaled(unsigned v, unsigned maxval)
{
    // Division drops the fraction: 7 of 15 gives 1785 / 15 = 119, and 65535 * 255 still fits 32
    // bits.
    return static_cast<unsigned char>(v * 255 / maxval);
}

} // namespace

Picture toolPicture(const std::string& path, Oracle how)
{
    const std::string quoted = qortest::shellQuote(path);
    Header h;
    std::vector<unsigned> v;
    if (how == Oracle::Giftopnm) {
        Header ah;
        std::vector<unsigned> alpha;
        const qortest::TempDir dir;
        const std::string alphaFile = qortest::shellQuote(dir.path() + "/alpha.pgm");
        // The first samples call writes the alpha file that the second one reads, so their order
        // matters.
        if (!samples("giftopnm -alphaout=" + alphaFile + " " + quoted + " 2>/dev/null", h, v) ||
            !samples("cat " + alphaFile, ah, alpha) || alpha.size() != std::size_t(h.width) * h.height)
            return Picture();
        Picture p(h.width, h.height);
        // giftopnm writes PGM for a grey picture, PPM otherwise
        const std::size_t d = h.depth, g = d >= 3 ? 1 : 0, b = d >= 3 ? 2 : 0;
        for (std::size_t i = 0; i < alpha.size(); ++i)
            if (alpha[i] != 0)
                p.data()[i] = qorhtml::RGBA{scaled(v[d * i], h.maxval), scaled(v[d * i + g], h.maxval),
                                            scaled(v[d * i + b], h.maxval), 255};
        return p;
    }
    const std::string command = how == Oracle::Pamtopnm ? "pamtopnm < " + quoted : "cat " + quoted;
    if (!samples(command, h, v))
        return Picture();
    Picture p(h.width, h.height);
    for (std::size_t i = 0; i < std::size_t(h.width) * h.height; ++i) {
        const unsigned* s = &v[i * h.depth];
        qorhtml::RGBA& out = p.data()[i];
        const bool colour = h.depth >= 3;
        out.r = scaled(s[0], h.maxval);
        out.g = scaled(colour ? s[1] : s[0], h.maxval);
        out.b = scaled(colour ? s[2] : s[0], h.maxval);
        out.a = h.depth == 2 ? scaled(s[1], h.maxval) : h.depth == 4 ? scaled(s[3], h.maxval) : 255;
    }
    return p;
}

std::vector<std::string> hexRows(const Picture& picture)
{
    std::vector<std::string> rows;
    for (unsigned y = 0; y < picture.height(); ++y)
        rows.push_back(qortest::hexBytes(&picture.at(0, y), std::size_t(picture.width()) * 4));
    return rows;
}

std::string describe(const Picture& picture)
{
    std::string out = std::to_string(picture.width()) + " x " + std::to_string(picture.height()) + "\n";
    for (const std::string& row : hexRows(picture))
        out += row + "\n";
    return out;
}

} // namespace qorprt::test
