/*
 * Runs decode jobs on a fixed pool of worker threads fed from one mutex-guarded queue. Request
 * stores the job with a weak link to a new ticket and wakes one worker. A worker claims the most
 * urgent job still wanted, decodes it outside the lock, and posts the result as a queued call on
 * the scheduler's thread. Dropping the ticket removes a queued job and cancels a running one.
 */
#include "picture/decode_scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

#include "picture/jpeg_pixels.h"
#include "picture/stretch_draw.h"

namespace {

QPointer<TDecodeScheduler> instance;
constexpr int kWorkerNiceness = 5;

}  // namespace

TDecodeScheduler& TDecodeScheduler::Instance() {
    // The scheduler is parented to the application object, so Qt deletes it with the application,
    // and the QPointer then reads null.
    if (!instance)
        instance = new TDecodeScheduler(std::max(1, QThread::idealThreadCount()), QCoreApplication::instance());
    return *instance;
}

TDecodeScheduler::TDecodeScheduler(int workers, QObject* parent) : QObject(parent) {
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this] { Work(); });
}

TDecodeScheduler::~TDecodeScheduler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Cleared under the lock so that no worker claims another job once stopping is set; jobs
        // already running see stopping_ through their cancelled check.
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

TDecodeTicketPtr TDecodeScheduler::Request(TDecodeJob job, std::function<void(const TDecodeResult&)> arrived) {
    auto ticket = std::make_shared<TDecodeTicket>();
    ticket->arrived = std::move(arrived);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(job), ticket, nextOrder_++});
    }
    wake_.notify_one();
    return ticket;
}

int TDecodeScheduler::Pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size()) + running_;
}

// The most urgent job still wanted, the newest among equals; jobs nobody
// wants any more are dropped on the way.
bool TDecodeScheduler::TakeNext(Queued& next) {
    std::erase_if(queue_, [](const Queued& q) { return q.ticket.expired(); });
    if (queue_.empty())
        return false;
    const auto best = std::min_element(queue_.begin(), queue_.end(), [](const Queued& a, const Queued& b) {
        if (a.job.urgency != b.job.urgency)
            return a.job.urgency < b.job.urgency;
        // Example: two Visible jobs with order 3 and 7 compare so that 7 counts as smaller and
        // runs first; urgency 0 beats 1 whatever the order.
        return a.order > b.order;
    });
    next = std::move(*best);
    queue_.erase(best);
    return true;
}

void TDecodeScheduler::Work() {
    // Below the interface thread: on a busy machine the windows still answer
    // at once, decoding gets what is left.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNiceness);
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(mutex_);
            // TakeNext runs inside the wait predicate, under the lock, so checking for work and
            // claiming it happen together; a wake with nothing wanted just waits again.
            wake_.wait(lock, [&] { return stopping_ || TakeNext(next); });
            if (stopping_)
                return;
            ++running_;
        }
        Run(next);
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
    }
}

void TDecodeScheduler::Run(const Queued& queued) {
    const std::weak_ptr<TDecodeTicket> ticket = queued.ticket;
    const TCancelled cancelled = [this, &ticket] {
        return ticket.expired() || stopping_;
    };
    const TDecodeJob& job = queued.job;
    TDecodeResult result;
    result.size = job.size;
    result.area = job.area;
    if (job.full) {
        result.full = JPEGFullPixels(job.data, job.format, cancelled);
        // A null result ends the job without calling back.
        if (!result.full)
            return;
        // Scaled here rather than on the interface thread, which only shows it.
        if (!job.size.isEmpty() && !cancelled())
            result.part = StretchPart(*result.full, job.size, job.area);
    } else {
        bool finished = false;
        result.part = job.thumbnail ? JPEGRenderThumbnail(job.data, *job.thumbnail, cancelled, finished)
                                    : JPEGRenderPart(job.data, job.format, job.size, job.area, cancelled, finished);
        // An unfinished render is dropped and never delivered.
        if (!finished)
            return;
    }
    QMetaObject::invokeMethod(
        this,
        [ticket, result] {
            // The ticket is checked again on the receiving thread, since it may have been dropped
            // while the call sat queued.
            if (const TDecodeTicketPtr wanted = ticket.lock(); wanted && wanted->arrived)
                wanted->arrived(result);
        },
        Qt::QueuedConnection);
}
