// Animated GIF fixtures made at test time by gifbuild, giftool and pamtogif (giflib's and
// netpbm's tools), and the rule by which a composed frame equals ImageMagick's coalesced one.
// Shared by the decoder's suite and the screen layer's image classes.
#pragma once

#include "common/image/rgba.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qortest {

// gifbuild's text: a four-colour screen map (R, G, B, W), graphic controls and pictures.
namespace gifbuild {

inline std::string control(int disposal, int delay, int transparent = -1)
{
    std::string out = "graphics control\n\tdisposal mode " + std::to_string(disposal) + "\n\tdelay " +
                      std::to_string(delay) + "\n";
    if (transparent >= 0)
        out += "\ttransparent index " + std::to_string(transparent) + "\n";
    return out + "end\n";
}

inline std::string picture(int left, int top, int w, int h, const std::string& rows, bool interlaced = false)
{
    return "image\nimage left " + std::to_string(left) + "\nimage top " + std::to_string(top) + "\n" +
           (interlaced ? "image interlaced\n" : "") + "image bits " + std::to_string(w) + " by " +
           std::to_string(h) + "\n" + rows;
}

inline std::string screen(int w, int h, int background)
{
    return "screen width " + std::to_string(w) + "\nscreen height " + std::to_string(h) +
           "\nscreen background " + std::to_string(background) +
           "\nscreen map\n\trgb 255 0 0 is R\n\trgb 0 255 0 is G\n\trgb 0 0 255 is B\n"
           "\trgb 255 255 255 is W\nend\n";
}

} // namespace gifbuild

struct GifFixture {
    std::string file;
    std::string make; // shell command writing the GIF to standard output
    int frames;
    int loopCount;
    bool hasAlpha;
    bool coalesce; // compared with ImageMagick frame by frame
};

// Disposal 1, 2 and 3 with a local table (loop 3), an offset first frame, loops 0 and 1000 and
// none (three frames without delays), giftool's background, interlaced frames, a single frame,
// pamtogif's interlaced ramp and its transparent colour.
inline std::vector<GifFixture> gifFixtures()
{
    using namespace gifbuild;
    const std::string dispose =
        screen(4, 3, 2) + "netscape loop 3\n" + control(1, 10) + picture(0, 0, 4, 3, "RGBW\nGBWR\nBWRG\n") +
        control(3, 20, 3) + picture(1, 1, 2, 2, "RW\nWB\n") + control(2, 30) + picture(0, 0, 2, 1, "GG\n") +
        control(0, 40) + picture(3, 2, 1, 1, "B\n") + control(1, 50) +
        "image\nimage left 2\nimage top 0\nimage map\n\trgb 10 20 30 is a\n\trgb 40 50 60 is b\nend\n"
        "image bits 2 by 2\nab\nba\n" +
        control(0, 60) + picture(0, 1, 4, 1, "WWWW\n");
    const std::string offset = screen(5, 4, 1) + picture(1, 1, 2, 2, "RG\nBW\n") + control(0, 5) +
                               picture(0, 0, 1, 1, "W\n") + control(2, 5) + picture(3, 3, 2, 1, "GG\n");
    const std::string three =
        picture(0, 0, 2, 2, "RG\nBW\n") + picture(0, 0, 2, 2, "GB\nWR\n") + picture(0, 0, 2, 2, "BW\nRG\n");
    const std::string interlaced =
        screen(3, 9, 0) + picture(0, 0, 3, 9, "RRR\nGGG\nBBB\nWWW\nRGB\nGBW\nBWR\nWRG\nRRG\n", true) +
        control(0, 7) + picture(1, 2, 2, 3, "WW\nRR\nGG\n", true);
    auto gif = [](const std::string& text) { return "printf '%s' '" + text + "' | gifbuild"; };
    return {
        {"dispose.gif", gif(dispose), 6, 3, false, true},
        {"offset.gif", gif(offset), 3, 1, true, true},
        {"loop0.gif", gif(screen(2, 2, 0) + "netscape loop 0\n" + three), 3, 0, false, true},
        {"noloop.gif", gif(screen(2, 2, 0) + three), 3, 1, false, true},
        {"loop1000.gif", gif(screen(2, 2, 0) + "netscape loop 1000\n" + three), 3, 1000, false, false},
        // giftool 5.2.1 writes GIF87a without extensions: only its background option is of use
        {"background.gif", gif(offset) + " | giftool -b 3", 3, 1, true, true},
        {"interlaced.gif", gif(interlaced), 2, 1, false, true},
        {"single.gif", gif(screen(3, 2, 0) + picture(0, 0, 3, 2, "RGB\nWRG\n")), 1, 1, false, true},
        {"ramp.gif", "pgmramp -tb 3 11 | pamtogif -interlace 2>/dev/null", 1, 1, false, true},
        {"transparent.gif",
         "pgmramp -lr 6 4 > r.pgm; pgmramp -tb 6 4 > g.pgm; pgmramp -diagonal 6 4 > b.pgm; "
         "pamstack -tupletype RGB r.pgm g.pgm b.pgm 2>/dev/null | pamtogif -transparent=black 2>/dev/null",
         1, 1, true, true},
    };
}

// The shell commands that write every fixture into the current folder.
inline std::string gifFixtureScript()
{
    std::string script;
    for (const GifFixture& f : gifFixtures())
        script += "(" + f.make + ") > " + f.file + "\n";
    return script;
}

// Whether a composed pixel (3 or 4 bytes) shows what ImageMagick's coalesced RGBA pixel shows:
// drawn pixels alike (ImageMagick's alpha at least 128); where the canvas shows its background
// (with alpha 0 on a 4-byte canvas), ImageMagick is transparent or shows the background colour.
inline bool sameAsCoalesced(const unsigned char* p, unsigned bytesPerPixel, const unsigned char* magick,
                            qorhtml::RGBA background)
{
    const bool drawn = bytesPerPixel == 3 || p[3] >= 128;
    const bool shown = magick[3] >= 128;
    const bool asBackground = p[0] == background.r && p[1] == background.g && p[2] == background.b &&
                              (bytesPerPixel == 3 || p[3] == 0);
    const bool magickBackground =
        !shown || (magick[0] == background.r && magick[1] == background.g && magick[2] == background.b);
    return (shown && drawn && p[0] == magick[0] && p[1] == magick[1] && p[2] == magick[2]) ||
           (asBackground && magickBackground);
}

} // namespace qortest
