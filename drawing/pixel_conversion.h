#pragma once
// A change of each pixel's colour on its own (a colour profile's, say). It
// commutes with nearest-neighbour scaling, so a bitmap carrying one keeps its
// pixels as they are and converts only those it draws.

#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <memory>

class TPixelConversion {
public:
    virtual ~TPixelConversion() = default;
    // count 32-bit RGB pixels, in place; alpha is left as it is.
    virtual void Convert(QRgb* pixels, std::size_t count) const = 0;
    // count pixels of three bytes (red, green, blue), in place.
    void ConvertRgb24(std::uint8_t* rgb, std::size_t count) const;
};

using TPixelConversionPtr = std::shared_ptr<const TPixelConversion>;
