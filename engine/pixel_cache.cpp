/*
 * Keeps full-size decoded pixels in an LRU list under a byte budget, guarded by mutex_, and
 * recycles the memory of released holders as at most kSpareBuffers spare buffers, guarded by
 * sparesMutex_. Put measures pictures with BytesOf and drops any that Keeps refuses. Holders from
 * NewPixels return their memory through GiveBack, and TakeSpareBuffer hands it to the next
 * decoding of exactly that size.
 */
#include "engine/pixel_cache.h"

#include <algorithm>
#include <unistd.h>

#include "base/environment.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::size_t PhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    // On failure sysconf returns -1, so 0 comes back, and DefaultBudget's clamp raises that to 64
    // MiB.
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

}  // namespace

std::size_t TPixelCache::DefaultBudget() {
    if (const auto bytes = MiBFromEnvironment("QUIMBLY_PIXEL_BUDGET_MIB", std::uint64_t{1} << 24))
        return static_cast<std::size_t>(*bytes);
    // For example, 8 GiB of physical memory gives a quarter of 2 GiB, clamped down to 512 MiB.
    return std::clamp(PhysicalMemory() / 4, 64 * kMiB, 512 * kMiB);
}

TPixelCache::TPixelCache(std::size_t budget) : budget_(budget), entries_(budget) {
    // Reserved up front so that GiveBack's push_back never allocates inside a noexcept function.
    spares_.reserve(kSpareBuffers);
}

std::size_t TPixelCache::BytesOf(const TBitmapImage& pixels) {
    // Capacity, not size, counts the memory actually allocated, and the holder's own bytes are
    // added.
    return pixels.pixels.capacity() + pixels.palette.capacity() * sizeof(QRgb) + sizeof pixels;
}

std::size_t TPixelCache::Budget() const {
    std::lock_guard lock(mutex_);
    return budget_;
}

void TPixelCache::SetBudget(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    budget_ = bytes;
    // Runs before SetLimit, so an oversized picture goes even when the total fits: halving 512 MiB
    // to 256 MiB drops a 200 MiB entry, since only 128 MiB may now be kept.
    entries_.RemoveIf([this](const TBitmapImagePtr&, std::size_t size) { return !Keeps(size); });
    entries_.SetLimit(bytes);
}

std::size_t TPixelCache::Bytes() const {
    std::lock_guard lock(mutex_);
    return entries_.Bytes();
}

bool TPixelCache::Keeps(std::size_t bytes) const {
    return bytes <= budget_ / 2;
}

TBitmapImagePtr TPixelCache::Find(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    const TBitmapImagePtr* found = entries_.Find(key);
    return found ? *found : nullptr;
}

void TPixelCache::Put(std::uint64_t key, TBitmapImagePtr pixels) {
    if (!pixels)
        return;
    const std::size_t bytes = BytesOf(*pixels);
    std::lock_guard lock(mutex_);
    if (!Keeps(bytes)) {
        // Otherwise older pixels kept under the same key would stay.
        entries_.Remove(key);
        return;
    }
    entries_.Put(key, std::move(pixels), bytes);
}

void TPixelCache::Forget(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    entries_.Remove(key);
}

void TPixelCache::LetGoOfAll() {
    std::list<std::pair<std::uint64_t, TBitmapImagePtr>> released;  // freed after the lock: their memory returns to the spares
    {
        std::lock_guard lock(mutex_);
        released = entries_.TakeAll();
    }
    // Cleared outside mutex_, because releasing the last reference runs the deleter, which takes
    // sparesMutex_.
    released.clear();
    std::lock_guard lock(sparesMutex_);
    spares_.clear();  // keeps the reserved capacity
}

std::shared_ptr<TBitmapImage> TPixelCache::NewPixels() {
    // A cache owned by a shared_ptr (the engine's) may go before the
    // holder; one that is not must outlive it.
    const std::weak_ptr<TPixelCache> owned = weak_from_this();
    // weak_from_this is expired only when no shared_ptr owns the cache.
    TPixelCache* unowned = owned.expired() ? this : nullptr;
    return std::shared_ptr<TBitmapImage>(new TBitmapImage, [owned, unowned](TBitmapImage* pixels) {
        if (unowned)
            unowned->GiveBack(std::move(pixels->pixels));
        else if (const std::shared_ptr<TPixelCache> alive = owned.lock())
            alive->GiveBack(std::move(pixels->pixels));
        delete pixels;
    });
}

void TPixelCache::GiveBack(std::vector<std::uint8_t>&& memory) noexcept {
    if (memory.empty() || !Keeps(memory.size()))
        return;
    std::vector<std::uint8_t> oldest;  // freed after the lock
    std::lock_guard lock(sparesMutex_);
    // When full, the oldest spare is dropped and freed after the lock, as `oldest` leaves scope.
    if (spares_.size() == kSpareBuffers) {
        oldest = std::move(spares_.front());
        spares_.erase(spares_.begin());
    }
    spares_.push_back(std::move(memory));  // within the reserved capacity
}

std::vector<std::uint8_t> TPixelCache::TakeSpareBuffer(std::size_t bytes) {
    std::lock_guard lock(sparesMutex_);
    for (auto spare = spares_.rbegin(); spare != spares_.rend(); ++spare)
        if (spare->size() == bytes) {
            std::vector<std::uint8_t> taken = std::move(*spare);
            // std::next(spare).base() is the forward iterator to the same element the reverse
            // iterator points at.
            spares_.erase(std::next(spare).base());
            return taken;
        }
    return {};
}
