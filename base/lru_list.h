#pragma once
// Values kept under a bound of bytes, the least recently used let go first:
// the list the pixel cache and the kept thumbnails share. Not synchronised;
// its owner guards it.

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class TLruList {
public:
    explicit TLruList(std::size_t limit) : limit_(limit) {}

    std::size_t Limit() const { return limit_; }
    std::size_t Bytes() const { return bytes_; }
    bool Empty() const { return entries_.empty(); }

    // The value kept for key, marked as used just now; null when none is kept.
    Value* Find(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end())
            return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        return &found->second->value;
    }
    // Keeps value for key in place of what was kept, unless it alone is over
    // the bound; then lets go of the least recently used until the rest fits.
    void Put(const Key& key, Value value, std::size_t bytes) {
        Remove(key);
        if (bytes > limit_)
            return;
        entries_.push_front({key, std::move(value), bytes});
        index_.emplace(key, entries_.begin());
        bytes_ += bytes;
        Trim();
    }
    void Remove(const Key& key) {
        if (const auto found = index_.find(key); found != index_.end())
            Erase(found->second);
    }
    // A new bound: the least recently used go until the rest fits.
    void SetLimit(std::size_t limit) {
        limit_ = limit;
        Trim();
    }
    // Removes the least recently used entries for which drop is true.
    template <typename Predicate>
    void RemoveIf(Predicate drop) {
        for (auto entry = entries_.begin(); entry != entries_.end();)
            entry = drop(entry->value, entry->bytes) ? Erase(entry) : std::next(entry);
    }
    // Hands every value over to the caller, leaving the list empty: so that
    // they are freed where the caller wants (outside a lock, say).
    std::list<std::pair<Key, Value>> TakeAll() {
        std::list<std::pair<Key, Value>> taken;
        for (Entry& entry : entries_)
            taken.emplace_back(entry.key, std::move(entry.value));
        entries_.clear();
        index_.clear();
        bytes_ = 0;
        return taken;
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t bytes;
    };
    using Iterator = typename std::list<Entry>::iterator;

    Iterator Erase(Iterator entry) {
        bytes_ -= entry->bytes;
        index_.erase(entry->key);
        return entries_.erase(entry);
    }
    void Trim() {
        while (bytes_ > limit_ && !entries_.empty())
            Erase(std::prev(entries_.end()));
    }

    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, Iterator, Hash> index_;
};
