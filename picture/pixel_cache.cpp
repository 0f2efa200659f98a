/*
 * Keeps decoded pixel buffers under a 64-bit key, in least-recently-used order within a byte
 * budget, and also pools pixel memory let go by deleted bitmaps for reuse. entries_ is the list
 * with the most recently used entry at the front, index_ maps each key to its list node, and
 * bytes_ is the sum of the entries' sizes. Find moves an entry to the front, Put inserts at the
 * front, and Trim drops entries from the back until bytes_ fits. mutex_ guards the entries; the
 * spare pool has its own sparesMutex_, so GiveBack, run from a bitmap's deleter, never takes
 * mutex_.
 */
#include "picture/pixel_cache.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Multiplies the page count by the page size from sysconf; gives 0 when either is unknown, which
// the clamp in DefaultBudget then raises to 64 MiB.
std::size_t PhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

}  // namespace

TPixelCache& TPixelCache::Instance() {
    // Built on first use with the default budget; a function-local static, so its construction is
    // thread-safe.
    static TPixelCache cache(DefaultBudget());
    return cache;
}

std::size_t TPixelCache::DefaultBudget() {
    // An environment variable in whole mebibytes overrides the default. Trailing characters, no
    // digits, or a value of 2^24 or more make it ignored. 0 is accepted and gives a budget under
    // which nothing is kept.
    if (const char* text = std::getenv("QUIMBLY_PIXEL_BUDGET_MIB")) {
        char* end = nullptr;
        const unsigned long long mib = std::strtoull(text, &end, 10);
        if (end != text && *end == '\0' && mib < (std::size_t{1} << 24))
            return static_cast<std::size_t>(mib) * kMiB;
    }
    // Otherwise a quarter of physical memory, held between 64 and 512 MiB: 8 GiB gives 2 GiB,
    // lowered to 512 MiB; 128 MiB gives 32 MiB, raised to 64.
    return std::clamp(PhysicalMemory() / 4, 64 * kMiB, 512 * kMiB);
}

TPixelCache::TPixelCache(std::size_t budget) : budget_(budget) {
    spares_.reserve(kSpareBuffers);
}

// Counts capacity, not size, because capacity is what the vectors hold allocated, and adds the
// holder itself.
std::size_t TPixelCache::BytesOf(const TBitmapImage& pixels) {
    return pixels.pixels.capacity() + pixels.palette.capacity() * sizeof(QRgb) + sizeof pixels;
}

std::size_t TPixelCache::Budget() const {
    std::lock_guard lock(mutex_);
    return budget_;
}

void TPixelCache::SetBudget(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Drops entries from the least recently used end while each is larger than half the new
    // budget, stopping at the first that fits; Trim then brings the total within the budget.
    budget_ = bytes;
    while (!entries_.empty() && !Keeps(entries_.back().bytes))
        Remove(std::prev(entries_.end()));
    Trim();
}

std::size_t TPixelCache::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

// A single entry may take at most half the budget: with 512 MiB, a 300 MiB bitmap is not kept.
bool TPixelCache::Keeps(std::size_t bytes) const {
    return bytes <= budget_ / 2;
}

TBitmapImagePtr TPixelCache::Find(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end())
        return nullptr;
    // splice relinks the node to the front without moving the element, so the iterator stored in
    // index_ stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->pixels;
}

void TPixelCache::Put(std::uint64_t key, TBitmapImagePtr pixels) {
    if (!pixels)
        return;
    const std::size_t bytes = BytesOf(*pixels);
    std::lock_guard lock(mutex_);
    // A second Put for the same key removes the first even when the new pixels are then too large
    // to keep, so no outdated bitmap stays under that key.
    if (const auto found = index_.find(key); found != index_.end())
        Remove(found->second);
    if (!Keeps(bytes))
        return;
    entries_.push_front({key, std::move(pixels), bytes});
    index_[key] = entries_.begin();
    bytes_ += bytes;
    // The new entry is at the front and at most half the budget, so Trim removes only older
    // entries and never the one just added.
    Trim();
}

void TPixelCache::Forget(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    if (const auto found = index_.find(key); found != index_.end())
        Remove(found->second);
}

// The deleter hands the pixel vector to GiveBack before deleting the holder, so a dropped bitmap's
// memory can serve the next picture of the same size. It captures this, so the cache must outlive
// every holder it made.
std::shared_ptr<TBitmapImage> TPixelCache::NewPixels() {
    return std::shared_ptr<TBitmapImage>(new TBitmapImage, [this](TBitmapImage* pixels) {
        GiveBack(std::move(pixels->pixels));
        delete pixels;
    });
}

void TPixelCache::GiveBack(std::vector<std::uint8_t>&& memory) noexcept {
    // Empty vectors and ones over half the budget are let go at once; the pool holds at most
    // kSpareBuffers and drops its oldest when full.
    if (memory.empty() || !Keeps(memory.size()))
        return;
    // Declared before the lock so that its memory is freed only after the lock is released.
    std::vector<std::uint8_t> oldest;  // freed after the lock
    std::lock_guard lock(sparesMutex_);
    if (spares_.size() == kSpareBuffers) {
        oldest = std::move(spares_.front());
        spares_.erase(spares_.begin());
    }
    // Cannot allocate: the constructor reserved kSpareBuffers places, and a full pool has just
    // lost one.
    spares_.push_back(std::move(memory));  // within the reserved capacity
}

std::vector<std::uint8_t> TPixelCache::TakeSpareBuffer(std::size_t bytes) {
    std::lock_guard lock(sparesMutex_);
    // Searches newest first and takes only an exact size match; the caller gets an empty vector
    // otherwise.
    for (auto spare = spares_.rbegin(); spare != spares_.rend(); ++spare)
        if (spare->size() == bytes) {
            std::vector<std::uint8_t> taken = std::move(*spare);
            // next(spare).base() is the forward iterator to the same element the reverse iterator
            // points at.
            spares_.erase(std::next(spare).base());
            return taken;
        }
    return {};
}

// Expects mutex_ held; keeps bytes_ and index_ in step with the list.
void TPixelCache::Remove(std::list<Entry>::iterator entry) {
    bytes_ -= entry->bytes;
    index_.erase(entry->key);
    entries_.erase(entry);
}

// Evicts from the back, the least recently used, until the total fits the budget or nothing is
// left.
void TPixelCache::Trim() {
    while (bytes_ > budget_ && !entries_.empty())
        Remove(std::prev(entries_.end()));
}
