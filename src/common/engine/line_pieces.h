#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qorhtml {

// A piece of a laid-out line, cut out of a text Block: it has the style of its text Block (font,
// box, colours, alignment, position, z level) and a text, place and size of its own. The fields
// keep the meaning of the same-named Block fields; its height is also its extent_height.
struct LinePiece {
    int x = 0, y = 0;          // CSS pixels relative to the parent's margin box, as the text's siblings
    int width = 0, height = 0; // justification widens a SPACE piece beyond its extent_width
    int extent_width = 0;      // the measured width of its ink
    int baseline = 0;          // from the top of the piece
    int ink_left = 0;          // ink left of the pen origin
    int screen_x = 0, screen_y = 0, screen_w = 0, screen_h = 0; // the device rectangle of its placement
    uint32_t text = 0;      // offset of its NUL-terminated text among the pieces' texts
    unsigned char type = 0; // SPACE or FRAGMENT
};

// A text Block's line pieces and their texts in one allocation, made when the first piece is added:
// every other Block (and a text Block before layout) pays one pointer.
class LinePieces {
public:
    LinePieces() = default;
    LinePieces(const LinePieces&) = delete;
    LinePieces& operator=(const LinePieces&) = delete;
    ~LinePieces();

    size_t size() const { return data_ ? data_->count : 0; }
    bool empty() const { return size() == 0; }
    LinePiece& operator[](size_t i) { return begin()[i]; }
    const LinePiece& operator[](size_t i) const { return begin()[i]; }
    LinePiece* begin() { return data_ ? records() : nullptr; }
    LinePiece* end() { return data_ ? records() + data_->count : nullptr; }
    const LinePiece* begin() const { return data_ ? records() : nullptr; }
    const LinePiece* end() const { return data_ ? records() + data_->count : nullptr; }

    // Forgets every piece; the storage is kept for the next layout.
    void clear();
    // Appends `piece` with its text (`length` bytes, kept NUL-terminated); sets piece.text.
    void push_back(LinePiece piece, const char* text, size_t length);
    // The NUL-terminated text of one of these pieces.
    const char* text_of(const LinePiece& piece) const { return texts() + piece.text; }
    // Every piece's text in order, each followed by its NUL.
    std::string all_texts() const;

private:
    struct Header {
        uint32_t count, capacity;          // pieces
        uint32_t text_size, text_capacity; // bytes of text
    };
    LinePiece* records() const { return reinterpret_cast<LinePiece*>(data_ + 1); }
    char* texts() const { return reinterpret_cast<char*>(records() + data_->capacity); }
    void grow(size_t pieces, size_t text_bytes);

    Header* data_ = nullptr;
};

} // namespace qorhtml
