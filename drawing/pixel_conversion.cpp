/*
 * Converts three-byte pixels through the virtual 32-bit Convert: each batch is packed into a
 * 512-word buffer, converted, and unpacked back in place, so a count of 1000 runs as batches of
 * 512 and 488.
 */
#include "drawing/pixel_conversion.h"

#include <algorithm>
#include <array>

void TPixelConversion::ConvertRgb24(std::uint8_t* rgb, std::size_t count) const {
    std::array<QRgb, 512> words;
    while (count > 0) {
        const std::size_t n = std::min(count, words.size());
        for (std::size_t i = 0; i < n; ++i)
            words[i] = qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        Convert(words.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            rgb[3 * i] = static_cast<std::uint8_t>(qRed(words[i]));
            rgb[3 * i + 1] = static_cast<std::uint8_t>(qGreen(words[i]));
            rgb[3 * i + 2] = static_cast<std::uint8_t>(qBlue(words[i]));
        }
        rgb += 3 * n;
        count -= n;
    }
}
