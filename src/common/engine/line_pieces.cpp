/*
 * Stores the pieces of a text and their characters in one block: a header, room for `capacity`
 * pieces, then the text bytes. push_back appends to both areas and calls grow when either is full;
 * grow moves everything to a larger block, so pointers to pieces or texts last only until the next
 * push_back. Pieces refer to their text by offset, which survives the move.
 */
#include "common/engine/line_pieces.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace qorhtml {

static_assert(std::is_trivially_copyable<LinePiece>::value, "pieces are moved with memcpy");
static_assert(alignof(LinePiece) <= 8, "pieces follow a 16-byte header");

LinePieces::~LinePieces()
{
    ::operator delete(data_);
}

void LinePieces::clear()
{
    // The capacities stay, so later pieces overwrite the same storage without allocating.
    if (data_)
        data_->count = data_->text_size = 0;
}

// `text` must not point into these pieces' own texts, since grow frees the old block before the
// bytes are copied.
void LinePieces::push_back(LinePiece piece, const char* text, size_t length)
{
    const size_t count = size();
    const size_t text_size = data_ ? data_->text_size : 0;
    const size_t text_needed = text_size + length + 1;
    // offsets and counts are 32 bits: a text Block of 4 GB of pieces is not laid out
    if (text_needed > UINT32_MAX || count + 1 > UINT32_MAX / sizeof(LinePiece))
        throw std::bad_alloc();
    if (!data_ || count == data_->capacity || text_needed > data_->text_capacity) {
        const size_t capacity = data_ ? data_->capacity : 0;
        const size_t text_capacity = data_ ? data_->text_capacity : 0;
        // Only the area that is full doubles. Adding "ab" and then "cde" to an empty list gives
        // capacities of 1 piece and 3 bytes, then 2 pieces and max(7, 6) = 7 bytes; the second
        // text starts at offset 3.
        grow(count < capacity ? capacity : std::max<size_t>(1, 2 * capacity),
             text_needed <= text_capacity ? text_capacity : std::max(text_needed, 2 * text_capacity));
    }
    piece.text = static_cast<uint32_t>(text_size);
    std::memcpy(records() + count, &piece, sizeof piece);
    char* at = texts() + text_size;
    if (length)
        std::memcpy(at, text, length);
    at[length] = '\0';
    data_->count = static_cast<uint32_t>(count + 1);
    data_->text_size = static_cast<uint32_t>(text_needed);
}

void LinePieces::grow(size_t pieces, size_t text_bytes)
{
    // Doubling can pass the 32-bit limit even when the needed size fits. Throwing before the
    // allocation leaves the existing pieces untouched.
    if (text_bytes > UINT32_MAX || pieces > UINT32_MAX / sizeof(LinePiece))
        throw std::bad_alloc();
    Header* fresh =
        static_cast<Header*>(::operator new(sizeof(Header) + pieces * sizeof(LinePiece) + text_bytes));
    fresh->count = data_ ? data_->count : 0;
    fresh->text_size = data_ ? data_->text_size : 0;
    fresh->capacity = static_cast<uint32_t>(pieces);
    fresh->text_capacity = static_cast<uint32_t>(text_bytes);
    if (data_) {
        std::memcpy(static_cast<void*>(fresh + 1), records(), data_->count * sizeof(LinePiece));
        // The texts start after the new piece capacity, not the old one, so they need a copy of
        // their own.
        std::memcpy(reinterpret_cast<char*>(reinterpret_cast<LinePiece*>(fresh + 1) + pieces), texts(),
                    data_->text_size);
    }
    ::operator delete(data_);
    data_ = fresh;
}

std::string LinePieces::all_texts() const
{
    return data_ ? std::string(texts(), data_->text_size) : std::string();
}

} // namespace qorhtml
