#pragma once

#include "common/image/gif_reader.h"
#include "common/image/pixel_buffer.h"

namespace qorhtml {

// The frames of a GIF file composed on one canvas of the logical screen's size. The canvas
// is 4 bytes a pixel when the first frame is transparent or does not cover the screen,
// else 3; it starts as the background colour. Stepping forward draws the frames between by
// their disposal methods; stepping back redraws from frame 0. A pixel is drawn when its
// colour's alpha is at least 128 (see GifImage::palette).
class GifAnimation {
public:
    // Takes a decoded file and shows its frame 0; false (an empty canvas) without frames.
    // A single frame is drawn and dropped: frameCount() is then 1 and frameDelay() 0. When
    // no frame has a delay and the loop count is 0 (endless), every delay becomes 100 ms.
    bool load(GifImage image);

    // Makes the canvas show frame n; nothing without a frame list, for n outside the frames
    // or for the current frame.
    void selectFrame(int n);

    int frameCount() const { return gif_.frames.empty() ? 1 : int(gif_.frames.size()); }
    int currentFrame() const { return current_; }
    // Milliseconds of the current frame; 0 for a single frame.
    int frameDelay() const { return gif_.frames.empty() ? 0 : gif_.frames[std::size_t(current_)].delay; }
    int loopCount() const { return gif_.loopCount; }
    void setLoopCount(int count) { gif_.loopCount = count; }
    bool hasAlpha() const { return canvas_.bytesPerPixel == 4; }
    // The composed picture; its pixels stay at one address from load() on.
    const PixelBuffer& canvas() const { return canvas_; }

private:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
    };
    Rect clipped(const GifFrame& frame) const;
    void compose(const GifFrame& frame, bool save);
    void dispose(const GifFrame& frame);
    void fillBackground(const GifFrame& frame);
    void sizeCanvas();
    void step(int n);

    GifImage gif_; // its frame list stays empty for a single frame
    PixelBuffer canvas_;
    PixelBuffer saved_; // the canvas under the current frame when its disposal is 3
    int current_ = 0;
};

} // namespace qorhtml
