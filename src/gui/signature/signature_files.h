#pragma once

#include <string>
#include <vector>

namespace qorhtml {
class MonoBitmap;
}

namespace qorgui {

// The signature files sigcap.png, sigcap.tif and sigcap.ppm go to a private folder of this user:
// $XDG_RUNTIME_DIR/qor (made with mode 0700, and used only while it is a real directory of this
// user with that mode), else a folder made once per process by mkdtemp under $TMPDIR (default
// /tmp) and removed with its files when the process ends. Each file is written to a fresh
// temporary name (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600) and renamed over the final name, so a link
// planted there is replaced, never followed. Each writer gives the absolute path of the file, or ""
// after logging why not.

// The folder, made when needed; "" when none can be had.
std::string signature_directory();
// A 1-bit grey PNG (ink black) of the bitmap.
std::string write_signature_png(const qorhtml::MonoBitmap& bitmap);
// A CCITT Group 4 TIFF of the bitmap: WhiteIsZero, 64 rows a strip, 150 dots per inch.
std::string write_signature_tiff(const qorhtml::MonoBitmap& bitmap);
// A binary PPM of width x height RGB pixels, rows top to bottom, with the header "P6\n %d %d\n255\n".
std::string write_signature_ppm(const std::vector<unsigned char>& rgb, int width, int height);

} // namespace qorgui
