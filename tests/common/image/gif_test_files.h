// GIF files written byte by byte, for the cases no tool writes: hostile sizes, indices beyond
// the colour table, odd extensions. The pixels go out as "uncompressed" LZW (a clear code
// often enough that the code width never grows), which every decoder reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qortest {

struct GifColour {
    unsigned char r, g, b;
};

struct GifPicture {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<GifColour> localMap;
    std::vector<unsigned char> pixels; // in file order; may be fewer than width x height
    std::string extensions;            // raw extension records written before the descriptor
    int codeSize = 8;                  // LZW minimum code size
    bool endCode = true;
};

inline void putWord(std::string& out, int v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// The colour table with its size bits; padded to a power of two.
inline int putMap(std::string& out, const std::vector<GifColour>& map)
{
    int bits = 0;
    while ((2 << bits) < int(map.size()))
        ++bits;
    for (int i = 0; i < (2 << bits); ++i) {
        const GifColour c = i < int(map.size()) ? map[std::size_t(i)] : GifColour{0, 0, 0};
        out += static_cast<char>(c.r);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.b);
    }
    return bits;
}

inline std::string lzwData(const GifPicture& p)
{
    const int clear = 1 << p.codeSize;
    const int width = p.codeSize + 1;
    std::string bytes;
    std::uint32_t acc = 0;
    int held = 0;
    auto put = [&](int code) {
        acc |= std::uint32_t(code) << held;
        held += width;
        while (held >= 8) {
            bytes += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            held -= 8;
        }
    };
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        if (i % std::size_t(clear / 2 > 1 ? clear / 2 : 1) == 0)
            put(clear);
        put(p.pixels[i]);
    }
    if (p.endCode)
        put(clear + 1);
    if (held)
        bytes += static_cast<char>(acc & 0xFF);
    std::string out(1, static_cast<char>(p.codeSize));
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::string block = bytes.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    return out;
}

// A whole file: screen, global table (none when empty), `head` (extensions before the first
// picture's own), the pictures and the trailer.
inline std::string gifFile(int screenWidth, int screenHeight, const std::vector<GifColour>& globalMap,
                           const std::vector<GifPicture>& pictures, int background = 0,
                           const std::string& head = std::string(), bool trailer = true)
{
    std::string out = "GIF89a";
    putWord(out, screenWidth);
    putWord(out, screenHeight);
    std::string map;
    const int bits = globalMap.empty() ? 0 : putMap(map, globalMap);
    out += static_cast<char>(globalMap.empty() ? 0 : 0x80 | 0x70 | bits);
    out += static_cast<char>(background);
    out += '\0';
    out += map;
    out += head;
    for (const GifPicture& p : pictures) {
        out += p.extensions;
        out += ',';
        putWord(out, p.left);
        putWord(out, p.top);
        putWord(out, p.width);
        putWord(out, p.height);
        std::string local;
        const int localBits = p.localMap.empty() ? 0 : putMap(local, p.localMap);
        out += static_cast<char>((p.localMap.empty() ? 0 : 0x80 | localBits) | (p.interlaced ? 0x40 : 0));
        out += local;
        out += lzwData(p);
    }
    if (trailer)
        out += ';';
    return out;
}

// A graphic control extension.
inline std::string graphicControl(int disposal, int delay, int transparentIndex = -1)
{
    std::string out = "\x21\xF9\x04";
    out += static_cast<char>(disposal << 2 | (transparentIndex >= 0 ? 1 : 0));
    putWord(out, delay);
    out += static_cast<char>(transparentIndex >= 0 ? transparentIndex : 0);
    out += '\0';
    return out;
}

// The NETSCAPE2.0 loop extension.
inline std::string loopExtension(int count)
{
    std::string out("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    putWord(out, count);
    out += '\0';
    return out;
}

} // namespace qortest
