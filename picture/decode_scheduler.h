#pragma once
// Decoding of JPEG pictures on worker threads, one per core, most urgent
// first, and the newest first among equals (the boxes just scrolled into view). Whoever asks keeps the ticket; dropping it cancels the work, also
// halfway through a decoding. Results come back on the thread that made the
// scheduler (the interface thread) as plain pixel buffers.

#include <QImage>
#include <QObject>
#include <QRect>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "picture/jpeg_image.h"
#include "picture/thumbnail_cache.h"

enum class TDecodeUrgency {
    ActiveWindow = 0,  // a box of the window the user works in
    Visible = 1,       // a box being painted
    Prefetch = 2,      // wanted soon (the slide show's next picture)
};

struct TDecodeResult {
    TBitmapImagePtr full;  // full-size pixels, for a full job
    QImage part;           // the scaled part (of a full job too, when it has a size)
    QSize size;            // the part job's scaled size and area
    QRect area;
};

// One request's life: alive while the result is wanted.
class TDecodeTicket {
public:
    std::function<void(const TDecodeResult&)> arrived;  // run on the interface thread
};
using TDecodeTicketPtr = std::shared_ptr<TDecodeTicket>;

struct TDecodeJob {
    TJPEGDataPtr data;
    TJPEGPixelFormat format = TJPEGPixelFormat::jf24Bit;
    bool full = true;  // the full-size pixels, into the cache, and the part below when sized
    QSize size;        // the picture scaled to this size ...
    QRect area;        // ... and this part of it
    TDecodeUrgency urgency = TDecodeUrgency::Visible;
    std::optional<TThumbnailShape> thumbnail;  // a part job for a thumbnail: kept, and taken from what is kept
};

class TDecodeScheduler : public QObject {
    Q_OBJECT
public:
    // The program's scheduler, made on first use on the interface thread and
    // ended with the application object.
    static TDecodeScheduler& Instance();

    explicit TDecodeScheduler(int workers, QObject* parent = nullptr);
    ~TDecodeScheduler() override;  // cancels what is queued, waits for the workers

    // Queues job; arrived runs when its result is ready, unless the ticket
    // has been dropped by then.
    TDecodeTicketPtr Request(TDecodeJob job, std::function<void(const TDecodeResult&)> arrived);
    // Jobs queued or running.
    int Pending() const;
    int Workers() const { return static_cast<int>(workers_.size()); }

private:
    struct Queued {
        TDecodeJob job;
        std::weak_ptr<TDecodeTicket> ticket;
        std::uint64_t order;
    };
    void Work();
    bool TakeNext(Queued& next);
    void Run(const Queued& queued);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;
    std::uint64_t nextOrder_ = 0;
    int running_ = 0;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> workers_;
};
