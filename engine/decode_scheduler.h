#pragma once
// Decoding of JPEG pictures on worker threads, one per core, most urgent
// first, and the newest first among equals (the boxes just scrolled into
// view). Whoever asks keeps the ticket; dropping it withdraws the request, and
// a decoding nobody waits for any more stops, also halfway through. A request
// for pixels already being decoded joins that decoding instead of starting
// another. Results come back on the thread that made the scheduler (the
// interface thread) as plain pixel buffers.
//
// A failure inside a job, a refused allocation included, is that picture's
// decoding failure: its outcome records it and its requests receive a result
// without pixels; memory refused for one request's scaled part fails that
// request only. A worker never stops on it.

#include <QImage>
#include <QObject>
#include <QRect>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "picture/jpeg_image.h"
#include "picture/pixel_store.h"
#include "thumbnails/thumbnail_cache.h"

enum class TDecodeUrgency {
    ActiveWindow = 0,  // a box of the window the user works in
    Visible = 1,       // a box being painted
    Prefetch = 2,      // wanted soon (the slide show's next picture)
    Ahead = 3,         // a thumbnail just beyond the view: made while nothing else waits
};

// What one request receives: only what a box shows.
struct TDecodeResult {
    QImage part;  // the scaled part, when the job has a size; null after a failure
    QSize size;   // the job's scaled size and area
    QRect area;
    bool refused = false;  // the memory for this request's part was refused (the picture itself decoded)
};

struct TDecodeJob {
    TJPEGDataPtr data;
    TJPEGPixelFormat format = TJPEGPixelFormat::jf24Bit;
    bool full = true;  // the full-size pixels, into the cache, and the part below when sized
    QSize size;        // the picture scaled to this size ...
    QRect area;        // ... and this part of it
    TDecodeUrgency urgency = TDecodeUrgency::Visible;
    std::optional<TThumbnailShape> thumbnail;  // a part job for a thumbnail: kept, and taken from what is kept
    // The screen's colours it is asked for (TColourTransforms::Generation):
    // a decoding under way for the old colours is never joined.
    std::uint64_t colours = 0;
};

// One decoding and the requests waiting for it (decode_scheduler.cpp).
struct TDecoding;

// One request's life: the result is wanted while the ticket is alive.
class TDecodeTicket {
public:
    ~TDecodeTicket();  // one request fewer waits for the decoding
    TDecodeTicket(const TDecodeTicket&) = delete;
    TDecodeTicket& operator=(const TDecodeTicket&) = delete;

private:
    friend class TDecodeScheduler;
    TDecodeTicket(std::shared_ptr<TDecoding> decoding, std::function<void(const TDecodeResult&)> arrived);

    const std::shared_ptr<TDecoding> decoding_;
    const std::function<void(const TDecodeResult&)> arrived_;  // run on the interface thread
};
using TDecodeTicketPtr = std::shared_ptr<TDecodeTicket>;

class TDecodeScheduler : public QObject {
    Q_OBJECT
public:
    // Made on the interface thread. Decodings draw on context (the pixel
    // store and the allowance) and keep thumbnails in thumbnails; both must
    // outlive the scheduler.
    TDecodeScheduler(int workers, TDecodeContext context, TThumbnailCache& thumbnails, QObject* parent = nullptr);
    ~TDecodeScheduler() override;  // cancels what is queued, waits for the workers

    // Queues job, or joins a queued or running decoding of the same pixels
    // (for a full job, the same picture: each request then gets its own part
    // scaled). arrived runs on the interface thread when the result is ready,
    // unless the ticket has been dropped by then. Interface thread only.
    TDecodeTicketPtr Request(TDecodeJob job, std::function<void(const TDecodeResult&)> arrived);
    // The request's urgency changed (its window became active or inactive,
    // its box came into view): a queued decoding is as urgent as its most
    // urgent request still waiting.
    void Rerank(const TDecodeTicketPtr& ticket, TDecodeUrgency urgency);
    // Decodings queued or running.
    int Pending() const;
    // Decodings taken up by a worker since the scheduler was made.
    std::uint64_t Started() const;
    int Workers() const { return static_cast<int>(workers_.size()); }
    // Holds the workers back from new decodings while it lives, so that
    // requests made together (a page of boxes asking at once) are taken most
    // urgent first rather than first come. Interface thread only; holds nest.
    class THold {
    public:
        explicit THold(TDecodeScheduler& scheduler);
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TDecodeScheduler& scheduler_;
    };
    // Cancels what is queued and waits for the workers to end: the decoding
    // under way stops at its next row. Nothing is decoded or delivered after.
    void Stop();

protected:
    bool event(QEvent* event) override;  // a decoding's results have arrived

private:
    std::shared_ptr<TDecoding> TakeNext();
    void Work();
    void Run(const std::shared_ptr<TDecoding>& decoding) noexcept;
    bool Abandon(TDecoding& decoding);
    void Deliver(TDecoding& decoding);

    // Guards the queue, the running list, the count, and each decoding's
    // waiters and closed flag (see TDecoding).
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<TDecoding>> queue_;
    std::vector<std::shared_ptr<TDecoding>> running_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t started_ = 0;
    int held_ = 0;  // THold objects alive
    std::atomic<bool> stopping_ = false;
    const TDecodeContext context_;
    TThumbnailCache& thumbnails_;
    std::vector<std::thread> workers_;
};
