#pragma once
// The thumbnail strip's boxes, in strip order, and their one owner: the slide
// show and the picture windows ask it for thumbnails, and it lets the boxes
// scrolled out of view drop the decoding they asked for.

#include <QRect>
#include <array>
#include <cstdint>

class TImage;

class TThumbStrip {
public:
    static constexpr int MaxThumbs = 300;

    TThumbStrip() = default;
    TThumbStrip(const TThumbStrip&) = delete;
    TThumbStrip& operator=(const TThumbStrip&) = delete;

    // The current thumbnails: imgThumb[0] to imgThumb[intThumbCount - 1].
    std::array<TImage*, MaxThumbs> imgThumb{};
    std::int32_t intThumbCount = 0;

    // Thumbnail i (0-based), or null when there is none.
    TImage* Thumb(int i) const;
    // Counts box as the next thumbnail; false when the strip is full.
    bool Append(TImage* box);
    bool IsFull() const { return intThumbCount > MaxThumbs - 1; }
    // Frees every thumbnail.
    void FreeAll();
    // visible: the part of the strip in view, in the holder's coordinates.
    // Thumbnails outside it drop their pending decoding; they ask again when
    // they are painted.
    void ViewChanged(const QRect& visible) const;
};
