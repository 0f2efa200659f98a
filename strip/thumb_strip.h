#pragma once
// The thumbnail strip: its boxes in strip order and their one owner. The main
// window has it rebuilt from the file selection; the slide show and the
// picture windows ask it for thumbnails; boxes scrolled out of view drop the
// decoding they asked for.

#include <QRect>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "toolkit/timer.h"

class QScrollArea;
class TImage;
class TPictureEngine;

class TThumbStrip {
public:
    static constexpr int MaxThumbs = 300;
    using TClickHandler = std::function<void(TImage* sender)>;

    // engine decodes the thumbnails and outlives the strip.
    explicit TThumbStrip(TPictureEngine& engine);
    ~TThumbStrip() { *self_ = nullptr; }
    TThumbStrip(const TThumbStrip&) = delete;
    TThumbStrip& operator=(const TThumbStrip&) = delete;

    // What a window other than the strip's owner keeps to read the strip (the
    // slide show): it reads the strip while the strip lives and an empty strip
    // after, so it never dangles, whatever the order in which windows are freed.
    class TReference {
    public:
        TImage* Thumb(int i) const { return *strip_ ? (*strip_)->Thumb(i) : nullptr; }
        std::int32_t Count() const { return *strip_ ? (*strip_)->intThumbCount : 0; }

    private:
        friend class TThumbStrip;
        explicit TReference(std::shared_ptr<const TThumbStrip*> strip) : strip_(std::move(strip)) {}
        std::shared_ptr<const TThumbStrip*> strip_;
    };
    TReference Reference() const { return TReference(self_); }

    // The current thumbnails: imgThumb[0] to imgThumb[intThumbCount - 1].
    std::array<TImage*, MaxThumbs> imgThumb{};
    std::int32_t intThumbCount = 0;

    // Thumbnail i (0-based) with its file read, or null when there is none.
    TImage* Thumb(int i) const;
    // Counts box as the next thumbnail; false when the strip is full.
    bool Append(TImage* box);
    bool IsFull() const { return intThumbCount > MaxThumbs - 1; }
    // Frees every thumbnail.
    void FreeAll();

    // Frees every thumbnail, then gives each path its box in view's content,
    // loaded from the file (one that cannot be read keeps its empty box) and
    // running onClick when clicked, until the strip is full. False when it
    // is full, even if the 300th box was the last path's. The boxes in view
    // read their files and ask for their pixels first, then the page ahead;
    // the others read theirs after the rebuild, from the event loop, a slice
    // at a time and only once every box in view has its pixels, so that
    // neither the first page's paint nor its decodings wait for the rest of
    // the folder. Thumb() reads a box's file at once when asked before.
    bool Rebuild(QScrollArea& view, const QStringList& paths, const TClickHandler& onClick);

    // The strip in view scrolled or was rebuilt. Thumbnails in view ask for
    // their pixels, all together and the leftmost first; those within one
    // view's width to the right of it then ask at the lowest urgency, so that
    // the next page is drawn when the user turns to it; the others drop their
    // pending decoding and ask again when they are painted.
    void ViewChanged(const QScrollArea& view);

    TPictureEngine& Engine() const { return engine_; }

private:
    // Reads box i's file, when Rebuild left it to be read.
    void Read(std::int32_t i) const;
    // One tick of the reader: a slice of the files left, left to right.
    void ReadSlice();
    bool PageInViewWaits() const;

    TPictureEngine& engine_;
    // The files of boxes not read yet. Reading one early (Thumb) changes
    // nothing the strip shows, only when the read happens.
    mutable std::array<QString, MaxThumbs> unread_;
    std::int32_t nextUnread_ = 0;  // the reader's place: the boxes before it are read
    std::int32_t firstInView_ = 0, endInView_ = 0;  // the boxes in view at the last ViewChanged
    bool pageServed_ = false;  // the reader's last tick found every box in view with its pixels
    TTimer reader_;  // reads the files left while the strip has any
    const std::shared_ptr<const TThumbStrip*> self_ = std::make_shared<const TThumbStrip*>(this);
};
