// Helpers of the band drawing and printed picture suites.
#pragma once

#include "common/image/mono_bitmap.h"
#include "prt/band_rect.h"

#include <string>
#include <vector>

namespace qorprt::test {

// The dots of a bitmap (or of a region of it) as rows of '#' (black) and '.' (white).
std::vector<std::string> art(const qorhtml::MonoBitmap& bitmap);
std::vector<std::string> art(const qorhtml::MonoBitmap& bitmap, int x, int y, int w, int h);
// A w x h bitmap with the listed rectangles black.
qorhtml::MonoBitmap blackRects(int w, int h, const std::vector<Rect>& rects);
// How many dots are black.
int countDots(const qorhtml::MonoBitmap& bitmap);
// "data:image/" + type + ";base64," + the bytes in base64, as receipts carry pictures.
std::string dataUrl(const std::string& type, const std::string& bytes);

} // namespace qorprt::test
