// Decoding on worker threads: most urgent first, results on the interface
// thread, one decoding for every request of the same pixels, and work nobody
// wants any more is dropped, also halfway through.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <thread>
#include <type_traits>

#include "engine/box_render.h"
#include "engine/decode_scheduler.h"
#include "picture/picture.h"
#include "engine/pixel_cache.h"
#include "tests/support/decode_wait.h"
#include "tests/support/jpeg_fixtures.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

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

TDecodeJob FullJob(const TJPEGDataPtr& data, QSize size, TDecodeUrgency urgency) {
    TDecodeJob job;
    job.data = data;
    job.full = true;
    job.size = size;
    job.area = QRect(QPoint(0, 0), size);
    job.urgency = urgency;
    return job;
}

// Lets the workers run until condition holds, delivering their results; the
// test's own time limit ends a wait that never ends.
void RunUntil(const std::function<bool()>& condition) {
    while (!condition()) {
        QCoreApplication::sendPostedEvents();
        std::this_thread::yield();
    }
}

// Until nothing is queued or running, then the arrivals posted meanwhile.
void Settle(const TDecodeScheduler& scheduler) {
    RunUntil([&] { return scheduler.Pending() == 0; });
    QCoreApplication::sendPostedEvents();
}

// A tiny file claiming 18000 x 18000 pixels: long to decode in full, so it
// keeps a worker busy until nobody wants it any more.
TJPEGDataPtr LongDecoding() {
    return LoadedJpegData(ClaimJpegSize(EncodeTestJpeg({.width = 16, .height = 16}), 18000, 18000));
}

// The one worker of scheduler kept busy by a decoding until the ticket is dropped.
TDecodeTicketPtr Occupy(TDecodeScheduler& scheduler) {
    const std::uint64_t before = scheduler.Started();
    TDecodeTicketPtr busy = scheduler.Request(PartJob(LongDecoding(), TDecodeUrgency::ActiveWindow), {});
    RunUntil([&] { return scheduler.Started() > before; });
    return busy;
}

TEST(DecodeScheduler, MostUrgentFirstResultsOnTheInterfaceThread) {
    TDecodeScheduler scheduler(1, TestEngine().Context(), TestEngine().Thumbnails());
    TDecodeTicketPtr busy = Occupy(scheduler);
    std::vector<int> order;
    std::vector<TDecodeTicketPtr> tickets;
    auto record = [&](int id) {
        return [&order, id](const TDecodeResult& result) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            EXPECT_EQ(result.part.size(), QSize(160, 120));
            order.push_back(id);
        };
    };
    // Different pictures, so that no request joins another.
    const QByteArray small = EncodeTestJpeg({.width = 320, .height = 240});
    tickets.push_back(scheduler.Request(PartJob(LoadedJpegData(small), TDecodeUrgency::Prefetch), record(3)));
    tickets.push_back(scheduler.Request(PartJob(LoadedJpegData(small), TDecodeUrgency::Visible), record(2)));
    tickets.push_back(scheduler.Request(PartJob(LoadedJpegData(small), TDecodeUrgency::ActiveWindow), record(1)));
    busy.reset();
    Settle(scheduler);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A window that becomes active takes its queued decoding ahead of the others.
TEST(DecodeScheduler, QueuedWorkIsReRankedWhenItsUrgencyChanges) {
    TDecodeScheduler scheduler(1, TestEngine().Context(), TestEngine().Thumbnails());
    TDecodeTicketPtr busy = Occupy(scheduler);
    std::vector<int> order;
    const QByteArray small = EncodeTestJpeg({.width = 64, .height = 48});
    auto request = [&](int id, TDecodeUrgency urgency) {
        return scheduler.Request(PartJob(LoadedJpegData(small), urgency), [&order, id](const TDecodeResult&) {
            order.push_back(id);
        });
    };
    const TDecodeTicketPtr windowA = request(1, TDecodeUrgency::Visible);
    const TDecodeTicketPtr windowB = request(2, TDecodeUrgency::ActiveWindow);
    const TDecodeTicketPtr prefetch = request(3, TDecodeUrgency::Prefetch);
    scheduler.Rerank(windowB, TDecodeUrgency::Visible);  // B is no longer the active window ...
    scheduler.Rerank(windowA, TDecodeUrgency::ActiveWindow);  // ... A is
    scheduler.Rerank(prefetch, TDecodeUrgency::Visible);  // and the prefetched picture is shown, newest
    busy.reset();
    Settle(scheduler);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
}

// The slide show's prefetch and the box showing the same picture, and two
// windows of it: one decoding, each request its own part; a request dropped
// leaves the others theirs.
TEST(DecodeScheduler, RequestsForOnePictureShareOneDecoding) {
    TDecodeScheduler scheduler(1, TestEngine().Context(), TestEngine().Thumbnails());
    TDecodeTicketPtr busy = Occupy(scheduler);
    const TJPEGDataPtr photo = LoadedJpegData(EncodeTestJpeg({.width = 640, .height = 480}));
    TestEngine().Pixels().Forget(photo->CacheKey(TJPEGPixelFormat::jf24Bit));
    std::vector<QSize> arrived;
    auto record = [&](const TDecodeResult& result) { arrived.push_back(result.part.size()); };
    const TDecodeTicketPtr prefetch = scheduler.Request(FullJob(photo, QSize(), TDecodeUrgency::Prefetch), record);
    const TDecodeTicketPtr window1 = scheduler.Request(FullJob(photo, QSize(320, 240), TDecodeUrgency::Visible), record);
    TDecodeTicketPtr dropped = scheduler.Request(FullJob(photo, QSize(64, 48), TDecodeUrgency::Visible), record);
    const TDecodeTicketPtr window2 = scheduler.Request(FullJob(photo, QSize(160, 120), TDecodeUrgency::ActiveWindow), record);
    EXPECT_EQ(scheduler.Pending(), 2) << "the busy one and one for the photo";
    dropped.reset();
    busy.reset();
    Settle(scheduler);
    EXPECT_EQ(scheduler.Started(), 2u);
    EXPECT_EQ(arrived, (std::vector<QSize>{QSize(0, 0), QSize(320, 240), QSize(160, 120)}));  // the prefetch asked for no part
}

// A decoding asked for under the screen's old colours is not shared with a
// request made after they changed: its pixels would show the old ones.
TEST(DecodeScheduler, RequestsForOtherColoursGetADecodingOfTheirOwn) {
    TDecodeScheduler scheduler(1, TestEngine().Context(), TestEngine().Thumbnails());
    TDecodeTicketPtr busy = Occupy(scheduler);
    const TJPEGDataPtr photo = LoadedJpegData(EncodeTestJpeg({.width = 64, .height = 48}));
    TDecodeJob before = PartJob(photo, TDecodeUrgency::Visible);
    TDecodeJob after = before;
    after.colours = before.colours + 1;
    const TDecodeTicketPtr first = scheduler.Request(before, [](const TDecodeResult&) {});
    const TDecodeTicketPtr second = scheduler.Request(after, [](const TDecodeResult&) {});
    EXPECT_EQ(scheduler.Pending(), 3) << "the busy one and one for each of the two colours";
    busy.reset();
    Settle(scheduler);
}

// A request that joins a decoding already under way gets its result too, and
// dropping the first request does not stop the decoding the second waits for.
TEST(DecodeScheduler, DroppingOneRequestLeavesTheDecodingToTheOthers) {
    TDecodeScheduler scheduler(1, TestEngine().Context(), TestEngine().Thumbnails());
    // Long enough to be under way when the second request comes, short enough to finish.
    const TJPEGDataPtr huge = LoadedJpegData(ClaimJpegSize(EncodeTestJpeg({.width = 16, .height = 16}), 4000, 4000));
    int arrived = 0;
    TDecodeTicketPtr first = scheduler.Request(PartJob(huge, TDecodeUrgency::Visible), [&](const TDecodeResult&) {
        ADD_FAILURE() << "dropped";
    });
    RunUntil([&] { return scheduler.Started() == 1; });
    const TDecodeTicketPtr second = scheduler.Request(PartJob(huge, TDecodeUrgency::Visible), [&](const TDecodeResult& result) {
        EXPECT_EQ(result.part.size(), QSize(160, 120));
        ++arrived;
    });
    first.reset();
    Settle(scheduler);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(scheduler.Started(), 1u);
    EXPECT_TRUE(huge->Outcome(TJPEGPixelFormat::jf24Bit).known) << "decoded to the end";
}

TEST(DecodeScheduler, DroppedTicketsCancelQueuedAndRunningWork) {
    TDecodeScheduler scheduler(2, TestEngine().Context(), TestEngine().Thumbnails());
    std::vector<TJPEGDataPtr> pictures;
    int arrived = 0;
    {
        std::vector<TDecodeTicketPtr> tickets;
        for (int i = 0; i < 4; ++i) {
            pictures.push_back(LongDecoding());
            tickets.push_back(scheduler.Request(PartJob(pictures.back(), TDecodeUrgency::Visible),
                                                [&](const TDecodeResult&) { ++arrived; }));
        }
        RunUntil([&] { return scheduler.Started() == 2; });  // both workers inside a decoding
    }  // the strip is rebuilt: nobody wants them
    Settle(scheduler);
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(scheduler.Started(), 2u) << "the queued ones never started";
    for (const TJPEGDataPtr& picture : pictures)
        EXPECT_FALSE(picture->Outcome(TJPEGPixelFormat::jf24Bit).known) << "stopped between rows";
}

// A box's pending request calls back into the box: the box stays where it
// was made, and one freed before its pixels arrive is never called back.
TEST(BoxRender, ABoxFreedWhileItsDecodingIsPendingIsNotCalledBack) {
    static_assert(!std::is_copy_constructible_v<TBoxRender> && !std::is_copy_assignable_v<TBoxRender>);
    QTemporaryDir folder;
    ASSERT_TRUE(WriteTestFile(folder.filePath("a.jpg"), EncodeTestJpeg({.width = 640, .height = 480})));
    TPicture picture;
    picture.LoadFromFile(folder.filePath("a.jpg"));
    int repaints = 0;
    auto render = std::make_unique<TBoxRender>(TestEngine(), [&] { ++repaints; });
    QImage surface(160, 120, QImage::Format_RGB32);
    {
        QPainter painter(&surface);
        render->Paint(painter, picture, surface.size(), {true, true, false}, QRegion(surface.rect()), TBoxUse::Fixed,
                      TDecodeUrgency::Visible);
    }
    ASSERT_TRUE(render->Waiting());
    render.reset();
    ASSERT_TRUE(SettleDecoding());
    EXPECT_EQ(repaints, 0);
}

}  // namespace

namespace {

// Two windows of one picture share its decoding; the memory for one window's
// scaled part is refused (a part no image can hold): that window's request
// fails, the other's gets its part, and the picture itself has not failed.
TEST(DecodeScheduler, MemoryRefusedForOneRequestsPartFailsThatRequestOnly) {
    TDecodeScheduler scheduler(1, TestEngine().Context(), TestEngine().Thumbnails());
    TDecodeTicketPtr busy = Occupy(scheduler);  // so that both requests join one decoding
    const TJPEGDataPtr data = LoadedJpegData(EncodeTestJpeg({.width = 96, .height = 64, .photoLike = true}));
    TestEngine().Pixels().Forget(data->CacheKey(TJPEGPixelFormat::jf24Bit));
    auto fullJob = [&](QSize size) {
        TDecodeJob job;
        job.data = data;
        job.full = true;
        job.size = size;
        job.area = QRect(QPoint(0, 0), size);
        return job;
    };
    std::optional<TDecodeResult> huge, small;
    const TDecodeTicketPtr hugeTicket =
        scheduler.Request(fullJob(QSize(1 << 29, 1)), [&](const TDecodeResult& result) { huge = result; });
    const TDecodeTicketPtr smallTicket =
        scheduler.Request(fullJob(QSize(48, 32)), [&](const TDecodeResult& result) { small = result; });
    busy.reset();
    Settle(scheduler);
    ASSERT_TRUE(huge && small);
    EXPECT_TRUE(huge->part.isNull());
    EXPECT_TRUE(huge->refused);
    EXPECT_EQ(small->part.size(), QSize(48, 32));
    EXPECT_FALSE(data->Outcome(TJPEGPixelFormat::jf24Bit).failed) << "the picture itself decoded";
}

}  // namespace
