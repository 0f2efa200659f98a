// Decoding on worker threads: most urgent first, results on the interface
// thread, and work nobody wants any more is dropped, also halfway through.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "picture/decode_scheduler.h"
#include "tests/support/jpeg_fixtures.h"

namespace {

TDecodeJob PartJob(const TJPEGDataPtr& data, TDecodeUrgency urgency) {
    TDecodeJob job;
    job.data = data;
    job.full = false;
    job.size = QSize(160, 120);
    job.area = QRect(0, 0, 160, 120);
    job.urgency = urgency;
    return job;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

TEST(DecodeScheduler, MostUrgentFirstResultsOnTheInterfaceThread) {
    TDecodeScheduler scheduler(1);
    // The one worker is kept busy by a tiny file claiming 18000 x 18000 pixels
    // until the others are queued, however the threads are scheduled; then
    // nobody wants it any more.
    const TJPEGDataPtr busy = LoadedJpegData(ClaimJpegSize(EncodeTestJpeg({.width = 16, .height = 16}), 18000, 18000));
    const TJPEGDataPtr small = LoadedJpegData(EncodeTestJpeg({.width = 320, .height = 240}));
    std::vector<int> order;
    std::vector<TDecodeTicketPtr> tickets;
    auto record = [&](int id) {
        return [&order, id](const TDecodeResult& result) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            EXPECT_EQ(result.part.size(), QSize(160, 120));
            order.push_back(id);
        };
    };
    TDecodeTicketPtr first = scheduler.Request(PartJob(busy, TDecodeUrgency::ActiveWindow), record(0));
    tickets.push_back(scheduler.Request(PartJob(small, TDecodeUrgency::Prefetch), record(3)));
    tickets.push_back(scheduler.Request(PartJob(small, TDecodeUrgency::Visible), record(2)));
    tickets.push_back(scheduler.Request(PartJob(small, TDecodeUrgency::ActiveWindow), record(1)));
    first.reset();
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 3; }, 60000));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(DecodeScheduler, DroppedTicketsCancelQueuedAndRunningWork) {
    TDecodeScheduler scheduler(2);
    // Tiny files claiming 18000 x 18000 pixels: each takes long to decode in full.
    const QByteArray tiny = EncodeTestJpeg({.width = 16, .height = 16});
    int arrived = 0;
    {
        std::vector<TDecodeTicketPtr> tickets;
        for (int i = 0; i < 4; ++i)
            tickets.push_back(scheduler.Request(PartJob(LoadedJpegData(ClaimJpegSize(tiny, 18000, 18000)), TDecodeUrgency::Visible),
                                                [&](const TDecodeResult&) { ++arrived; }));
        ASSERT_TRUE(WaitUntil([&] { return scheduler.Pending() == 4; }, 1000));
        QThread::msleep(50);  // the workers are inside two decodings now
    }  // the strip is rebuilt: nobody wants them
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(WaitUntil([&] { return scheduler.Pending() == 0; }, 60000));
    EXPECT_LT(timer.elapsed(), 1000) << "running decodings stop between rows";
    QCoreApplication::processEvents();
    EXPECT_EQ(arrived, 0);
}

}  // namespace
