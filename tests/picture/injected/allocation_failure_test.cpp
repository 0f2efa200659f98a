// Memory refused on the decoding workers, at every step of a job: each
// request is still answered, with the right pixels or as that picture's
// decoding failure, the workers go on, and a box shows the failure as a
// decoding error. This program replaces the global allocation functions, so
// it runs apart from the other tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>

#include <QFile>

#include "engine/decode_scheduler.h"
#include "picture/picture.h"
#include "thumbnails/thumbnail_cache.h"
#include "picture/jpeg_pixels.h"
#include "tests/support/decode_wait.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/application.h"
#include "toolkit/image.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

extern "C" {
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

const QString kOutOfMemory = QStringLiteral("JPEG エラー #%1").arg(JERR_OUT_OF_MEMORY);

// The injector: on any thread but the main one, the allocation numbered
// failAt (counted from 0 since it was set) fails, and so does every
// allocation of failFrom bytes or more.
const std::thread::id mainThread = std::this_thread::get_id();
std::atomic<long> failAt{-1};
std::atomic<long> counted{0};
std::atomic<std::size_t> failFrom{std::numeric_limits<std::size_t>::max()};

bool Refused(std::size_t bytes) {
    if (std::this_thread::get_id() == mainThread)
        return false;
    if (bytes >= failFrom)
        return true;
    return failAt >= 0 && counted++ == failAt;
}

void* Allocate(std::size_t bytes) {
    if (Refused(bytes))
        throw std::bad_alloc();
    if (void* memory = std::malloc(bytes ? bytes : 1))
        return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return Allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

void Settle(const TDecodeScheduler& scheduler) {
    while (scheduler.Pending() > 0)
        std::this_thread::yield();
    QCoreApplication::sendPostedEvents();  // the arrival is posted before the decoding ends
}

struct JobCase {
    const char* name;
    bool full;
    QSize size;
    int orientation = 1;  // a quarter turn goes through the upright writer or scaler
};

void PrintTo(const JobCase& c, std::ostream* out) { *out << c.name; }

class AllocationFailure : public ::testing::TestWithParam<JobCase> {};

// Fails the first allocation of a job, then the second, and so on, until a job
// runs through without reaching the failing one.
TEST_P(AllocationFailure, EveryStepOfAJobFailsAsThePicturesFailure) {
    const JobCase& kind = GetParam();
    TDecodeScheduler scheduler(1, TestEngine().Context(), TestEngine().Thumbnails());
    const QByteArray stored = EncodeTestJpeg({.width = 96, .height = 64, .photoLike = true});
    const QByteArray bytes = kind.orientation == 1 ? stored : WithExifOrientation(stored, kind.orientation);
    const int uprightWidth = kind.orientation >= 5 ? 64 : 96;
    bool refused = false;  // the last request's own part
    auto run = [&](const TJPEGDataPtr& data, int& arrivals) {
        TDecodeJob job;
        job.data = data;
        job.full = kind.full;
        job.size = kind.size;
        job.area = QRect(QPoint(0, 0), kind.size);
        QImage part;
        const TDecodeTicketPtr ticket = scheduler.Request(job, [&](const TDecodeResult& result) {
            ++arrivals;
            part = result.part;
            refused = result.refused;
        });
        Settle(scheduler);
        return part;
    };
    int arrivals = 0;
    const QImage expected = run(LoadedJpegData(bytes), arrivals);
    ASSERT_EQ(arrivals, 1);
    int failures = 0;
    for (long step = 0;; ++step) {
        ASSERT_LT(step, 1000) << "a job of a few dozen allocations";
        const TJPEGDataPtr data = LoadedJpegData(bytes);  // not in the cache
        arrivals = 0;
        counted = 0;
        failAt = step;
        const QImage part = run(data, arrivals);
        failAt = -1;
        ASSERT_EQ(arrivals, 1) << "answered with allocation " << step << " refused";
        const TJPEGOutcome outcome = data->Outcome(TJPEGPixelFormat::jf24Bit);
        if (outcome.failed) {
            ++failures;
            EXPECT_EQ(outcome.error, kOutOfMemory) << "allocation " << step;
            EXPECT_EQ(outcome.width, uprightWidth);
        } else if (refused) {
            ++failures;  // the memory for this request's part: its own failure, the picture is whole
            EXPECT_TRUE(part.isNull());
            EXPECT_TRUE(kind.full && !kind.size.isEmpty()) << "only a part scaled for one request";
        } else {
            EXPECT_TRUE(outcome.known);
            EXPECT_EQ(part, expected) << "allocation " << step;
        }
        if (counted <= step)
            break;  // this job never reached the refused allocation: all steps are done
    }
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, AllocationFailure,
                         ::testing::Values(JobCase{"FittingBox", true, QSize(40, 30)},
                                           JobCase{"Prefetch", true, QSize()},
                                           JobCase{"Thumbnail", false, QSize(48, 32)},
                                           JobCase{"TurnedFittingBox", true, QSize(30, 40), 6},
                                           JobCase{"TurnedPrefetch", true, QSize(), 6},
                                           JobCase{"TurnedThumbnail", false, QSize(32, 48), 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Memory refused at every step of rendering a thumbnail through the kept
// ones: a refusal is never kept, in memory or on disk, as the picture's
// lasting failure; what is kept is the exact thumbnail, for this run and the next.
TEST(AllocationFailureInAThumbnail, IsNeverKeptAsThePicturesFailure) {
    QTemporaryDir folder;
    const QString path = folder.filePath("photo.jpg");
    ASSERT_TRUE(WriteTestFile(path, EncodeTestJpeg({.width = 96, .height = 64, .photoLike = true})));
    const TThumbnailShape shape{QSize(160, 120), QSize(96, 64), QRect(0, 0, 96, 64), 1, TJPEGPixelFormat::jf24Bit, {}};
    auto load = [&] {
        TPicture picture;
        picture.LoadFromFile(path);
        return dynamic_cast<const TJPEGImage&>(*picture.Graphic()).Data();
    };
    auto render = [&](TThumbnailCache& kept, const TJPEGDataPtr& data) {
        TDecodeScheduler scheduler(1, TestEngine().Context(), kept);
        TDecodeJob job;
        job.data = data;
        job.full = false;
        job.size = shape.scaled;
        job.area = shape.area;
        job.thumbnail = shape;
        QImage part;
        const TDecodeTicketPtr ticket = scheduler.Request(job, [&](const TDecodeResult& result) { part = result.part; });
        Settle(scheduler);
        return part;
    };
    QImage expected;
    {
        TThumbnailCache fresh({}, 0);
        expected = render(fresh, load());
        ASSERT_FALSE(expected.isNull());
    }
    int failures = 0;
    for (long step = 0;; ++step) {
        ASSERT_LT(step, 1000);
        const QByteArray cacheFolder = QFile::encodeName(folder.filePath(QStringLiteral("cache%1").arg(step)));
        TThumbnailCache kept(cacheFolder, 1 << 20);
        const TJPEGDataPtr data = load();
        counted = 0;
        failAt = step;
        render(kept, data);
        failAt = -1;
        const std::optional<TFileIdentity> file = data->source.Identity();
        ASSERT_TRUE(file.has_value());
        const std::optional<TKeptThumbnail> inMemory = kept.FindInMemory(*file, shape);
        const std::optional<TKeptThumbnail> onDisk = TThumbnailCache(cacheFolder, 1 << 20).Find(*file, shape);
        failures += data->Outcome(TJPEGPixelFormat::jf24Bit).failed ? 1 : 0;
        // Kept is only what a whole rendering gave (the refusal may come after it was kept).
        for (const std::optional<TKeptThumbnail>& found : {inMemory, onDisk})
            if (found) {
                EXPECT_FALSE(found->outcome.failed) << "allocation " << step << " refused, kept as the failure";
                EXPECT_EQ(found->pixels, expected) << "allocation " << step;
            }
        if (counted <= step)
            break;
    }
    EXPECT_GT(failures, 0);
}

// A picture window on a machine short of memory: its box shows nothing and
// its error goes to the error routine, once; the program goes on, and the
// picture shows once there is memory again.
TEST(AllocationFailureInABox, ShowsAsTheBoxsDecodingErrorAndLaterPicturesShow) {
    QTemporaryDir folder;
    const QString path = folder.filePath("big.jpg");
    ASSERT_TRUE(WriteTestFile(path, EncodeTestJpeg({.width = 800, .height = 600, .photoLike = true})));
    QStringList errors;
    Application->OnException = [&](QObject*, const Exception& error) { errors << error.Message(); };
    QWidget window;
    window.resize(320, 240);
    TImage box(TestEngine(), &window);
    box.SetAlign(TImage::TAlign::Client);
    box.SetCenter(true);
    box.SetProportional(true);
    box.SetStretch(true);
    failFrom = std::size_t{1} << 20;  // the full-size pixels: 800 x 600 x 3 bytes
    box.Picture()->LoadFromFile(path);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(SettleDecoding());
    failFrom = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(errors, QStringList{kOutOfMemory});
    const QImage failed = window.grab().toImage();
    EXPECT_EQ(failed.pixel(160, 120), window.palette().color(QPalette::Window).rgb()) << "nothing drawn";

    box.Picture()->LoadFromFile(path);
    ASSERT_TRUE(SettleDecoding());
    const QImage shown = window.grab().toImage();
    EXPECT_NE(shown.pixel(160, 120), window.palette().color(QPalette::Window).rgb());
    EXPECT_EQ(errors.size(), 1);
    Application->OnException = nullptr;
}

}  // namespace
