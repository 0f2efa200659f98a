#include "engine/decode_scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

#include "drawing/stretch_draw.h"
#include "engine/thumbnail_render.h"
#include "picture/jpeg_pixels.h"

namespace {

const QEvent::Type kArrival = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries a finished decoding to the interface thread. Made with the decoding
// on the interface thread, so that handing the results back needs no memory
// on the worker.
class TArrival : public QEvent {
public:
    TArrival() : QEvent(kArrival) {}
    std::shared_ptr<TDecoding> decoding;
};

}  // namespace

// Rules: the interface thread appends to waiters (under the scheduler's mutex)
// until the worker sets closed (under the same mutex); from then on only the
// worker touches waiters, until it posts the arrival, after which only the
// interface thread reads them. wanted counts the live tickets.
struct TDecoding {
    struct Waiter {
        const TDecodeTicket* id;
        std::weak_ptr<TDecodeTicket> ticket;
        TDecodeUrgency urgency;
        QSize size;
        QRect area;
        TDecodeResult result;  // filled in by the worker
    };

    TDecodeJob job;
    std::vector<Waiter> waiters;
    std::atomic<int> wanted = 0;
    std::uint64_t order = 0;
    bool closed = false;  // the worker has the pixels: later requests start a decoding of their own
    std::unique_ptr<TArrival> arrival = std::make_unique<TArrival>();

    bool Joins(const TDecodeJob& other) const {
        return !closed && job.data->CacheKey(job.format) == other.data->CacheKey(other.format) &&
               job.full == other.full && job.thumbnail.has_value() == other.thumbnail.has_value() &&
               job.colours == other.colours &&
               (job.full || (job.size == other.size && job.area == other.area));
    }
    TDecodeUrgency Urgency() const {
        TDecodeUrgency most = TDecodeUrgency::Ahead;
        for (const Waiter& waiter : waiters)
            if (!waiter.ticket.expired())
                most = std::min(most, waiter.urgency);
        return most;
    }
};

TDecodeTicket::TDecodeTicket(std::shared_ptr<TDecoding> decoding, std::function<void(const TDecodeResult&)> arrived)
    : decoding_(std::move(decoding)), arrived_(std::move(arrived)) {
    ++decoding_->wanted;
}

TDecodeTicket::~TDecodeTicket() {
    --decoding_->wanted;
}

namespace {

constexpr int kWorkerNiceness = 5;

}  // namespace

TDecodeScheduler::TDecodeScheduler(int workers, TDecodeContext context, TThumbnailCache& thumbnails, QObject* parent)
    : QObject(parent), context_(std::move(context)), thumbnails_(thumbnails) {
    running_.reserve(static_cast<std::size_t>(std::max(workers, 0)));  // so taking up a job needs no memory
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this] { Work(); });
}

TDecodeScheduler::~TDecodeScheduler() {
    Stop();
}

void TDecodeScheduler::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        if (worker.joinable())
            worker.join();
}

TDecodeTicketPtr TDecodeScheduler::Request(TDecodeJob job, std::function<void(const TDecodeResult&)> arrived) {
    std::unique_lock lock(mutex_);
    std::shared_ptr<TDecoding> decoding;
    for (const auto* list : {&queue_, &running_})
        for (const std::shared_ptr<TDecoding>& candidate : *list)
            if (!decoding && candidate->Joins(job))
                decoding = candidate;
    const bool joined = decoding != nullptr;
    if (!joined) {
        decoding = std::make_shared<TDecoding>();
        decoding->job = job;
    }
    TDecodeTicketPtr ticket(new TDecodeTicket(decoding, std::move(arrived)));
    decoding->waiters.push_back({ticket.get(), ticket, job.urgency, job.size, job.area, {}});
    decoding->order = nextOrder_++;
    if (!joined)
        queue_.push_back(decoding);
    lock.unlock();
    wake_.notify_one();
    return ticket;
}

void TDecodeScheduler::Rerank(const TDecodeTicketPtr& ticket, TDecodeUrgency urgency) {
    if (!ticket)
        return;
    std::lock_guard lock(mutex_);
    if (ticket->decoding_->closed)
        return;
    for (TDecoding::Waiter& waiter : ticket->decoding_->waiters)
        if (waiter.id == ticket.get())
            waiter.urgency = urgency;
}

int TDecodeScheduler::Pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size() + running_.size());
}

std::uint64_t TDecodeScheduler::Started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

TDecodeScheduler::THold::THold(TDecodeScheduler& scheduler) : scheduler_(scheduler) {
    std::lock_guard lock(scheduler_.mutex_);
    ++scheduler_.held_;
}

TDecodeScheduler::THold::~THold() {
    {
        std::lock_guard lock(scheduler_.mutex_);
        --scheduler_.held_;
    }
    scheduler_.wake_.notify_all();
}

// The most urgent decoding still wanted, the newest among equals; decodings
// nobody waits for any more are dropped on the way. Under mutex_.
std::shared_ptr<TDecoding> TDecodeScheduler::TakeNext() {
    if (held_ > 0)
        return nullptr;
    std::erase_if(queue_, [](const std::shared_ptr<TDecoding>& d) {
        d->closed = d->wanted == 0;
        return d->closed;
    });
    if (queue_.empty())
        return nullptr;
    const auto best = std::min_element(queue_.begin(), queue_.end(), [](const auto& a, const auto& b) {
        const TDecodeUrgency ua = a->Urgency(), ub = b->Urgency();
        if (ua != ub)
            return ua < ub;
        return a->order > b->order;
    });
    std::shared_ptr<TDecoding> next = std::move(*best);
    queue_.erase(best);
    running_.push_back(next);  // within the capacity reserved for the workers
    ++started_;
    return next;
}

void TDecodeScheduler::Work() {
    // Below the interface thread: on a busy machine the windows still answer
    // at once, decoding gets what is left.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNiceness);
    for (;;) {
        std::shared_ptr<TDecoding> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || (next = TakeNext()) != nullptr; });
            if (stopping_)
                return;
        }
        Run(next);
        std::lock_guard lock(mutex_);
        std::erase(running_, next);
    }
}

// A stopped decoding with nobody waiting any more is closed for good; one that
// a request joined meanwhile goes on.
bool TDecodeScheduler::Abandon(TDecoding& decoding) {
    std::lock_guard lock(mutex_);
    if (decoding.wanted == 0 || stopping_)
        decoding.closed = true;
    return decoding.closed;
}

// The worker's barrier: whatever fails in here is the picture's decoding
// failure, never the worker's end.
void TDecodeScheduler::Run(const std::shared_ptr<TDecoding>& decoding) noexcept {
    const TDecodeJob& job = decoding->job;
    std::size_t count = 0;
    try {
        const TCancelled cancelled = [this, &decoding] { return stopping_ || decoding->wanted == 0; };
        TBitmapImagePtr full;
        QImage part;
        for (;;) {
            bool finished = false;
            if (job.full)
                finished = (full = JPEGFullPixels(job.data, job.format, cancelled, context_)) != nullptr;
            else
                part = job.thumbnail
                           ? JPEGRenderThumbnail(job.data, *job.thumbnail, thumbnails_, cancelled, finished, context_)
                           : JPEGRenderPart(job.data, job.format, job.size, job.area, cancelled, finished, context_);
            if (finished)
                break;
            if (Abandon(*decoding))
                return;
        }
        {
            std::lock_guard lock(mutex_);
            decoding->closed = true;
            count = decoding->waiters.size();
        }
        for (std::size_t i = 0; i < count; ++i) {
            TDecoding::Waiter& waiter = decoding->waiters[i];
            if (waiter.ticket.expired())
                continue;
            try {
                // Scaled here rather than on the interface thread, which only shows it.
                waiter.result.part = !job.full            ? part
                                     : waiter.size.isEmpty() ? QImage()
                                                             : StretchPartRaising(*full, waiter.size, waiter.area);
            } catch (...) {
                // The memory for this request's part: its failure, not the
                // picture's, which the other requests show.
                waiter.result.refused = true;
            }
        }
    } catch (...) {
        RecordDecodingFailure(*job.data, job.format);
        std::lock_guard lock(mutex_);
        decoding->closed = true;
        count = decoding->waiters.size();
    }
    if (stopping_)
        return;
    // Every request gets an answer for what it asked, pixels or not, so that
    // its box does not ask again for the same placement.
    for (std::size_t i = 0; i < count; ++i) {
        TDecoding::Waiter& waiter = decoding->waiters[i];
        waiter.result.size = waiter.size;
        waiter.result.area = waiter.area;
    }
    decoding->arrival->decoding = decoding;
    try {
        QCoreApplication::postEvent(this, decoding->arrival.release());
    } catch (...) {
        // Qt deleted the event: these requests stay unanswered until asked again.
    }
}

bool TDecodeScheduler::event(QEvent* event) {
    if (event->type() != kArrival)
        return QObject::event(event);
    const std::shared_ptr<TDecoding> decoding = std::move(static_cast<TArrival*>(event)->decoding);
    Deliver(*decoding);
    return true;
}

void TDecodeScheduler::Deliver(TDecoding& decoding) {
    for (const TDecoding::Waiter& waiter : decoding.waiters)
        if (const TDecodeTicketPtr ticket = waiter.ticket.lock(); ticket && ticket->arrived_)
            ticket->arrived_(waiter.result);
}
