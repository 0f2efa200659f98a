#pragma once
// Where the full-size pixels of decoded JPEG pictures are kept between
// drawings (the engine's pixel cache): a decoding asks it first, takes the
// memory for new pixels from it and leaves the result with it. Without one,
// pixels live as long as someone holds them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/bitmap_data.h"

class TColourTransforms;
class TDecodeMemory;

class TPixelStore {
public:
    virtual ~TPixelStore() = default;
    // The pixels kept for key, marked as used just now; null when not kept.
    virtual TBitmapImagePtr Find(std::uint64_t key) = 0;
    // Keeps pixels for key, when the store has room for them.
    virtual void Put(std::uint64_t key, TBitmapImagePtr pixels) = 0;
    // The picture of key is gone for good.
    virtual void Forget(std::uint64_t key) = 0;
    // An empty holder for a new picture's pixels, and memory of exactly this
    // many bytes let go by another picture (empty when there is none).
    virtual std::shared_ptr<TBitmapImage> NewPixels() = 0;
    virtual std::vector<std::uint8_t> TakeSpareBuffer(std::size_t bytes) = 0;
};

// What a decoding draws on besides the file: where pixels are kept, the
// allowance its whole-picture arrays come from (decode_memory.h) and the
// colour conversions it shares (jpeg_colour.h). All may be absent: a
// decoding of its own, for a tool or a test.
struct TDecodeContext {
    std::shared_ptr<TPixelStore> pixels;
    TDecodeMemory* allowance = nullptr;
    TColourTransforms* colours = nullptr;
};
