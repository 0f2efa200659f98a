#pragma once
// The full-size decoded pixels of JPEG pictures, shared by every box and
// window that shows them and kept under a memory budget: the least recently
// used are let go first and decoded again when they are needed again.

//
// Safe from any thread. The engine owns the program's one cache; pixel holders
// it hands out (NewPixels) must not outlive it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/lru_list.h"
#include "drawing/bitmap_data.h"
#include "picture/pixel_store.h"

class TPixelCache : public TPixelStore, public std::enable_shared_from_this<TPixelCache> {
public:
    // A quarter of physical memory, at most 512 MiB and at least 64 MiB; the
    // environment variable QUIMBLY_PIXEL_BUDGET_MIB sets another number of MiB.
    static std::size_t DefaultBudget();

    explicit TPixelCache(std::size_t budget);

    std::size_t Budget() const;
    // Lets go of the least recently used pictures until the rest fits.
    void SetBudget(std::size_t bytes);
    // Bytes of pixels held now.
    std::size_t Bytes() const;
    // Whether pixels of this many bytes would be kept; a picture that needs
    // more than half the budget is never kept, so that it cannot push out all others.
    bool Keeps(std::size_t bytes) const;

    // The pixels kept for key, marked as used just now; null when not kept.
    TBitmapImagePtr Find(std::uint64_t key) override;
    // Keeps pixels for key (replacing what was kept), when Keeps allows it.
    void Put(std::uint64_t key, TBitmapImagePtr pixels) override;
    // The picture of key is gone for good.
    void Forget(std::uint64_t key) override;
    // Lets go of every picture and spare buffer: nothing shows them now.
    void LetGoOfAll();

    // An empty holder for a new picture's pixels. When its last owner lets
    // go of it, on whichever thread, its memory becomes a spare buffer of
    // this cache (if Keeps allows its size): the release orders every owner's
    // last read before the reuse. A cache owned by a shared_ptr may go first
    // (the memory is then freed); any other must outlive its holders.
    std::shared_ptr<TBitmapImage> NewPixels() override;

    // Pixel memory of exactly this many bytes from a picture nobody holds any
    // more, for the next decoding instead of fresh zero-filled memory; empty
    // when there is none. At most kSpareBuffers such buffers are kept beside
    // the budget, the newest.
    std::vector<std::uint8_t> TakeSpareBuffer(std::size_t bytes) override;
    static constexpr std::size_t kSpareBuffers = 2;

    static std::size_t BytesOf(const TBitmapImage& pixels);

private:
    // A holder's last owner let go: keeps its memory as a spare. Runs under
    // mutex_ when the cache held the last reference, so it takes only
    // sparesMutex_ (always after mutex_, never before).
    void GiveBack(std::vector<std::uint8_t>&& memory) noexcept;

    // Spares are declared before the entries, so that holders let go while
    // the cache is destroyed still find them.
    mutable std::mutex sparesMutex_;
    std::vector<std::vector<std::uint8_t>> spares_;  // oldest first; capacity kSpareBuffers, never grown

    mutable std::mutex mutex_;  // guards the entries
    std::atomic<std::size_t> budget_;  // also read by GiveBack, outside mutex_
    TLruList<std::uint64_t, TBitmapImagePtr> entries_;
};
