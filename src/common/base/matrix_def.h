#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qorhtml {

namespace matrix_detail {

// A grid index out of range is a programming error: stop the program like a
// failed assertion, in every build type, naming the rule that was broken.
[[noreturn]] inline void indexFailed(const char* expression, int line)
{
    std::fprintf(stderr, "src/base/matrix_def:%d: matrix::at: Assertion `%s' failed.\n", line, expression);
    std::fflush(stderr);
    std::abort();
}

} // namespace matrix_detail

// A row-major grid: element (x, y) is at index x + y * width().
template <typename T> class matrix {
public:
    matrix() = default;
    // A w x h grid with every element `fill`.
    matrix(unsigned w, unsigned h, const T& fill = T())
        : cells_(std::size_t(w) * h, fill), width_(w), height_(h)
    {
    }
    // A w x h copy of the rectangle of `source` whose top-left corner is (x, y);
    // positions that fall outside `source` are value-initialised.
    matrix(unsigned w, unsigned h, const matrix& source, unsigned x, unsigned y)
        : cells_(std::size_t(w) * h, T()), width_(w), height_(h)
    {
        std::size_t cols = x < source.width_ ? std::min<std::size_t>(w, source.width_ - x) : 0;
        std::size_t rows = y < source.height_ ? std::min<std::size_t>(h, source.height_ - y) : 0;
        for (std::size_t j = 0; j < rows; ++j) {
            auto from = source.cells_.begin() + static_cast<std::ptrdiff_t>(x + (y + j) * source.width_);
            std::copy(from, from + static_cast<std::ptrdiff_t>(cols),
                      cells_.begin() + static_cast<std::ptrdiff_t>(j * width_));
        }
    }

    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    bool empty() const { return cells_.empty(); }
    // The elements, row after row.
    T* data() { return cells_.data(); }
    const T* data() const { return cells_.data(); }

    // Element (x, y); an index outside the grid stops the program.
    T& at(unsigned x, unsigned y)
    {
        check(x, y);
        return cells_[x + std::size_t(y) * width_];
    }
    const T& at(unsigned x, unsigned y) const
    {
        check(x, y);
        return cells_[x + std::size_t(y) * width_];
    }

    // Back to 0 x 0 with no elements.
    void clear()
    {
        cells_.clear();
        width_ = height_ = 0;
    }

    // New dimensions w x h: the top-left overlap keeps its values and positions,
    // every other element becomes `fill`. Works in place in the element vector.
    void resize(unsigned w, unsigned h, const T& fill)
    {
        std::size_t oldW = width_;
        std::size_t keepW = std::min<std::size_t>(oldW, w);
        std::size_t keepH = std::min<std::size_t>(height_, h);
        std::size_t area = std::size_t(w) * h;
        if (area > cells_.size())
            cells_.resize(area, fill);
        auto pos = [this](std::size_t i) { return cells_.begin() + static_cast<std::ptrdiff_t>(i); };
        if (w < oldW) {
            // rows move to closer positions: from the first row on
            for (std::size_t y = 1; y < keepH; ++y)
                std::move(pos(y * oldW), pos(y * oldW + keepW), pos(y * w));
        } else if (w > oldW) {
            // rows move further apart: from the last kept row backwards
            for (std::size_t y = keepH; y-- > 0;) {
                if (y > 0)
                    std::move_backward(pos(y * oldW), pos(y * oldW + oldW), pos(y * w + oldW));
                std::fill(pos(y * w + oldW), pos(y * w + w), fill);
            }
        }
        std::fill(pos(keepH * w), pos(area), fill);
        cells_.resize(area, fill);
        width_ = w;
        height_ = h;
    }

private:
    void check(unsigned x, unsigned y) const
    {
        if (!(x < width()))
            matrix_detail::indexFailed("x < width()", 90);
        if (!(y < height()))
            matrix_detail::indexFailed("y < height()", 91);
    }

    std::vector<T> cells_;
    unsigned width_ = 0;
    unsigned height_ = 0;
};

} // namespace qorhtml
