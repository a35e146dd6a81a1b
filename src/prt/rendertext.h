#pragma once

#include <memory>
#include <string>

namespace qorhtml {
class MonoBitmap;
}

namespace qorprt {

struct FreeTypeCalls;

// Draws and measures UTF-8 text on 1-bit bitmaps with one FreeType face at a time, chosen by
// family, pixel size and style word; without a face it uses a built-in 8 x 12 font. Used by one
// thread at a time.
class TextRenderer {
public:
    TextRenderer();
    // A renderer that reaches FreeType through `calls`.
    explicit TextRenderer(const FreeTypeCalls& calls);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Selects the face for the following calls; false when no face could be loaded and sized
    // (then the built-in font serves). Repeating the current selection changes nothing.
    bool select_font(const std::string& family, int size, int style);

    // Draws text with its baseline at y, the pen starting at x: ink sets the glyph dots, otherwise
    // clears them.
    void draw_text(qorhtml::MonoBitmap& bitmap, const std::string& text, int x, int y, bool ink);
    // The same, touching no dot outside the clip rectangle.
    void draw_text(qorhtml::MonoBitmap& bitmap, const std::string& text, int x, int y, bool ink, int clipX,
                   int clipY, int clipW, int clipH);

    // Advance width of the text in dots.
    int text_width(const std::string& text);
    // Ink box of the text relative to the pen start on the baseline (y negative above it).
    void text_extents(const std::string& text, int& x, int& y, int& w, int& h);

    // Line height of the current face; 12 without one.
    int height() const;
    // Descent of the current face; 2 without one.
    int descent() const;
    // True while a face is loaded.
    bool has_face() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace qorprt
