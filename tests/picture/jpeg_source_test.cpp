// A loaded JPEG opens its file again at each decoding and holds no descriptor
// in between: a file deleted, replaced, cut off or rewritten under it fails
// as a broken file does, never showing a mix of two contents.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/exceptions.h"
#include "picture/jpeg_pixels.h"
#include "picture/picture.h"
#include "engine/pixel_cache.h"
#include "tests/support/jpeg_fixtures.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

// The one pixel format used in this file for every decoding, cache key and outcome, so they all
// refer to the same cached result.
constexpr TJPEGPixelFormat kFormat = TJPEGPixelFormat::jf24Bit;

// The TPicture is destroyed on return, but the shared data pointer it handed out lives on; this
// returns null when the file did not load as a JPEG image.
TJPEGDataPtr LoadFile(const QString& path) {
    TPicture picture;
    picture.LoadFromFile(path);
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
    return jpeg ? jpeg->Data() : nullptr;
}

// Decoded again, as after the cache let the pixels go.
TBitmapImagePtr DecodeAgain(const TJPEGDataPtr& data) {
    // Without dropping the cached pixels, JPEGFullPixels could return what was decoded before and
    // never touch the file again.
    TestEngine().Pixels().Forget(data->CacheKey(kFormat));
    return JPEGFullPixels(data, kFormat);
}

// Decodes straight from the bytes in memory, giving reference pixels that no file change can
// affect.
TBitmapImagePtr Fresh(const QByteArray& bytes) {
    return JPEGFullPixels(LoadedJpegData(bytes), kFormat);
}

void Truncate(const QString& path, off_t size) {
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
}

// Moves the file's modification time on by seconds, as a write a moment
// later leaves it.
void SetModified(const QString& path, int seconds) {
    // Only the modification time moves; the access time in times[0] is written back unchanged, and
    // flag 0 makes utimensat follow a symbolic link.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    struct timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec += seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void RewriteInPlace(const QString& path, const QByteArray& bytes) {
    // Opened without O_TRUNC and written with pwrite at offset 0, so the same file keeps its
    // identity and its contents are overwritten where they lie.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0), bytes.size());
    ::close(fd);
}

class JpegSourceTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, so file names need not differ between tests.
    QString Path(const QString& name) const { return folder_.filePath(name); }
    QTemporaryDir folder_;
    const QByteArray photo_ = EncodePhotoJpeg(320, 240, 90, 11);
    const QByteArray other_ = EncodePhotoJpeg(320, 240, 90, 12);
};

// The descriptors this process has open on path.
int DescriptorsOn(const QString& path) {
    // Each entry in /proc/self/fd is a link to what that descriptor has open; readlink does not
    // add a terminator, so only length bytes are compared with the encoded path.
    int count = 0;
    const QByteArray target = QFile::encodeName(path);
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        char buffer[4096];
        const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
        count += length > 0 && QByteArray(buffer, length) == target ? 1 : 0;
    }
    return count;
}

TEST_F(JpegSourceTest, NoDescriptorHoldsAShownPictureAndOneWhoseFileWentFailsAsABrokenFile) {
    const TBitmapImagePtr expected = Fresh(photo_);
    ASSERT_TRUE(WriteTestFile(Path("deleted.jpg"), photo_));
    const TJPEGDataPtr deleted = LoadFile(Path("deleted.jpg"));
    ASSERT_TRUE(WriteTestFile(Path("replaced.jpg"), photo_));
    const TJPEGDataPtr replaced = LoadFile(Path("replaced.jpg"));
    // Both pictures must decode from their files again, matching the in-memory reference, before
    // the files are changed.
    for (const TJPEGDataPtr& data : {deleted, replaced}) {
        const TBitmapImagePtr shown = DecodeAgain(data);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixels, expected->pixels);
    }
    EXPECT_EQ(DescriptorsOn(Path("deleted.jpg")), 0) << "a memory card holding it would not unmount";
    EXPECT_EQ(DescriptorsOn(Path("replaced.jpg")), 0);

    // One path now has no file, and the other has a different file with other contents under the
    // same name.
    ASSERT_TRUE(QFile::remove(Path("deleted.jpg")));
    ASSERT_TRUE(WriteTestFile(Path("new.jpg"), other_));
    ASSERT_EQ(::rename(QFile::encodeName(Path("new.jpg")).constData(),
                       QFile::encodeName(Path("replaced.jpg")).constData()), 0);
    for (const TJPEGDataPtr& data : {deleted, replaced}) {
        const TBitmapImagePtr pixels = DecodeAgain(data);
        ASSERT_NE(pixels, nullptr);
        EXPECT_TRUE(pixels->IsEmpty()) << "nothing of another file is shown";
        const TJPEGOutcome outcome = data->Outcome(kFormat);
        EXPECT_TRUE(outcome.failed);
        EXPECT_TRUE(outcome.passing) << "not the file's own failure: never kept";
        EXPECT_EQ(outcome.width, 320) << "what is drawn of it keeps its place";
    }
}

TEST_F(JpegSourceTest, AFileCutOffOrRewrittenWhileShownFailsAsABrokenFile) {
    struct Change {
        const char* name;
        std::function<void(const QString&)> apply;
    };
    // Resized to the photo's length, so the rewrite in place leaves the file's size unchanged and
    // only its contents and time differ.
    QByteArray sameSize = other_;
    sameSize.resize(photo_.size(), '\0');  // cut off or padded past its end: still a picture
    const Change changes[] = {
        {"cut_in_half", [&](const QString& path) { Truncate(path, photo_.size() / 2); }},
        {"emptied", [&](const QString& path) { Truncate(path, 0); }},
        {"rewritten_in_place", [&](const QString& path) { RewriteInPlace(path, sameSize); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QString path = Path(QString::fromLatin1(change.name) + ".jpg");
        ASSERT_TRUE(WriteTestFile(path, photo_));
        const TJPEGDataPtr data = LoadFile(path);
        // A first decoding from the unchanged file must succeed, so any later failure comes from
        // the change alone.
        ASSERT_NE(JPEGFullPixels(data, kFormat), nullptr);  // shown
        ASSERT_FALSE(data->Outcome(kFormat).failed);
        change.apply(path);
        SetModified(path, 1);  // as the next tick of the clock would, however coarse the file system's

        const TBitmapImagePtr again = DecodeAgain(data);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->IsEmpty()) << "nothing of a mix is shown";
        const TJPEGOutcome outcome = data->Outcome(kFormat);
        EXPECT_TRUE(outcome.failed);
        EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("JPEG エラー #")));
        bool finished = false;
        // Rendering part of the failed picture yields a null image and reports itself finished
        // rather than waiting for more rows.
        EXPECT_TRUE(JPEGRenderPart(data, kFormat, QSize(160, 120), QRect(0, 0, 160, 120), {}, finished).isNull());
        EXPECT_TRUE(finished);
    }
}

// Cuts the file off under the decoder once it has delivered a row.
class TCuttingRows : public TRgbRows {
public:
    explicit TCuttingRows(QString path) : path_(std::move(path)) {}
    void Begin(int, int, int) override {}
    // The post-increment makes only the first delivered row cut the file to 100 bytes; later rows
    // do nothing.
    void Row(const std::uint8_t*) override {
        if (rows_++ == 0)
            Truncate(path_, 100);
    }

private:
    QString path_;
    int rows_ = 0;
};

TEST_F(JpegSourceTest, AFileCutOffDuringTheDecodingFailsThatDecoding) {
    ASSERT_TRUE(WriteTestFile(Path("cut.jpg"), photo_));
    const TJPEGDataPtr data = LoadFile(Path("cut.jpg"));
    TCuttingRows rows(Path("cut.jpg"));
    // The decoding still running when the file shrinks must throw the JPEG error rather than
    // complete.
    EXPECT_THROW(JPEGRgbRows(*data, kFormat, rows), EJPEG);

    ASSERT_TRUE(WriteTestFile(Path("cut2.jpg"), photo_));
    const TJPEGDataPtr shown = LoadFile(Path("cut2.jpg"));
    bool cut = false;
    // std::exchange sets cut and returns its previous value, so only the first call truncates; the
    // lambda returns false on every call.
    const TBitmapImagePtr pixels = JPEGFullPixels(shown, kFormat, [&] {
        if (!std::exchange(cut, true))
            Truncate(Path("cut2.jpg"), 100);
        return false;
    });
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(pixels->IsEmpty());
    EXPECT_TRUE(shown->Outcome(kFormat).failed);
}

TEST_F(JpegSourceTest, PicturesLoadWhenNoDescriptorIsLeft) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime needs descriptors of its own for the checks it
    // makes on classes it meets for the first time; this test takes them all.
    GTEST_SKIP() << "no descriptor is left for the sanitizers' runtime";
#endif
    ASSERT_TRUE(WriteTestFile(Path("first.jpg"), photo_));
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(QFile::copy(Path("first.jpg"), Path(QStringLiteral("p%1.jpg").arg(i))));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Counts the descriptors already open by probing each number below 4096 with F_GETFD.
    const int open = [] {
        int count = 0;
        for (int fd = 0; fd < 4096; ++fd)
            count += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
        return count;
    }();
    struct rlimit tight = saved;
    // Leaves 40 descriptors free, fewer than the 80 pictures loaded below, so loading succeeds
    // only if no picture keeps its file open.
    tight.rlim_cur = static_cast<rlim_t>(open + 40);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<TJPEGDataPtr> loaded;
    for (int i = 0; i < 80; ++i) {
        loaded.push_back(LoadFile(Path(QStringLiteral("p%1.jpg").arg(i))));
        ASSERT_NE(loaded.back(), nullptr) << i;
    }
    const TBitmapImagePtr expected = Fresh(photo_);
    EXPECT_EQ(DecodeAgain(loaded.front())->pixels, expected->pixels);
    // The last of the 80 must still open its file for this decoding under the tight limit.
    EXPECT_EQ(DecodeAgain(loaded.back())->pixels, expected->pixels) << "opened again for its decoding";
    loaded.clear();
    // Restores the saved limit so later tests are not starved of descriptors.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}

}  // namespace
