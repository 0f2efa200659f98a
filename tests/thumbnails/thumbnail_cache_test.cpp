// Kept thumbnails are exactly what a fresh rendering gives, are found only for
// the same file contents and shape, and the disk cache stays private, whole
// and bounded whatever is found in its folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "picture/jpeg_colour.h"
#include "picture/jpeg_decoder.h"
#include "picture/jpeg_pixels.h"
#include "picture/picture.h"
#include "drawing/placement.h"
#include "engine/thumbnail_render.h"
#include "thumbnails/thumbnail_cache.h"
#include "tests/support/colour_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

// File times come from the coarse clock: waits, without a fixed sleep, until
// it has moved past time, so that a change made now gets another time.
void WaitForTheFileClockToPass(const struct timespec& time) {
    // Busy-polls the coarse clock; with time {5 s, 400 ns} it loops until the clock reads past
    // nanosecond 400 of second 5, or any later second.
    struct timespec now {};
    do {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < time.tv_sec || (now.tv_sec == time.tv_sec && now.tv_nsec <= time.tv_nsec));
}

TJPEGDataPtr LoadFile(const QString& path) {
    TPicture picture;
    picture.LoadFromFile(path);
    // Null when the loaded graphic is not a TJPEGImage, e.g. when the file could not be read as
    // one.
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
    return jpeg ? jpeg->Data() : nullptr;
}

TThumbnailShape ShapeFor(const TJPEGData& data, TJPEGPixelFormat format) {
    // The scaled size and the drawn area both come from placing the picture in a 160 by 120 cell;
    // the area starts at the origin, the ratio is 1 and the colours field stays empty.
    const QRect placement = PlacementRect(data.width, data.height, 160, 120, {true, true, false});
    return {QSize(160, 120), placement.size(), QRect(QPoint(0, 0), placement.size()), 1.0, format, {}};
}

// The thumbnail rendered from the bytes alone, as with no cache at all.
QImage FreshThumbnail(const QByteArray& bytes, const TThumbnailShape& shape, TJPEGOutcome& outcome) {
    // Decodes straight from the bytes with no cache involved, giving the reference every cached
    // result is compared with.
    const TJPEGDataPtr data = LoadedJpegData(bytes);
    bool finished = false;
    QImage part = JPEGRenderPart(data, shape.format, shape.scaled, shape.area, {}, finished);
    // finished must come back true, meaning the whole area was rendered.
    EXPECT_TRUE(finished);
    // Taken after the render, so it holds what that decoding found.
    outcome = data->Outcome(shape.format);
    return part;
}

void ExpectSameOutcome(const TJPEGOutcome& a, const TJPEGOutcome& b) {
    // Both must be known, so an outcome that a cache hit left unset fails here instead of
    // comparing default values.
    EXPECT_TRUE(a.known && b.known);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.bitsPerPixel, b.bitsPerPixel);
    EXPECT_EQ(a.failed, b.failed);
    EXPECT_EQ(a.error, b.error);
}

QByteArray PartlyDecodable() {
    // The rows decode, then the library gives up at a second scan.
    QByteArray jpeg = EncodeTestJpeg({.width = 300, .height = 200});
    // The last two bytes are the end marker; they are removed so the added bytes come before a new
    // end marker, and the length 10 is given because the literal contains zero bytes.
    jpeg.chop(2);
    jpeg.append(QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10));
    jpeg.append("\xFF\xD9", 2);
    return jpeg;
}

// Both files the same size: the shorter gets bytes after its end marker, which decoding ignores.
void MakeSameSize(QByteArray& a, QByteArray& b) {
    // E.g. sizes 5000 and 4800: the second gets 200 zero bytes, and both files then have 5000
    // bytes, so size alone cannot tell them apart.
    const qsizetype size = std::max(a.size(), b.size());
    a.append(QByteArray(size - a.size(), '\0'));
    b.append(QByteArray(size - b.size(), '\0'));
}

// One file for the kept-thumbnail test: its name for traces, its bytes, the pixel format asked
// for, and whether decoding should fail.
struct KeptCase {
    const char* name;
    QByteArray bytes;
    TJPEGPixelFormat format;
    bool fails = false;  // decoding raises its error
};

TEST(ThumbnailCache, KeptThumbnailsAreExactlyWhatAFreshRenderingGives) {
    QTemporaryDir folder;
    // The cases cover both pixel formats, grey input, a picture smaller than the cell, a file
    // failing partway and an empty file.
    const std::vector<KeptCase> cases = {
        {"colour_24_bit", EncodePhotoJpeg(640, 480, 90, 3), TJPEGPixelFormat::jf24Bit},
        {"colour_236_colours", EncodePhotoJpeg(320, 200, 90, 4), TJPEGPixelFormat::jf8Bit},
        {"grey_236_levels", EncodeTestJpeg({.width = 200, .height = 300, .colour = TestJpegColour::Grey}),
         TJPEGPixelFormat::jf24Bit},
        {"small_enlarged_never", EncodeTestJpeg({.width = 40, .height = 30}), TJPEGPixelFormat::jf24Bit},
        // Quantised rows are all decoded, so the library meets the bad scan after them.
        {"partly_decoded", PartlyDecodable(), TJPEGPixelFormat::jf8Bit, true},
        {"empty_file_broken", QByteArray(), TJPEGPixelFormat::jf24Bit, true},
    };
    // The program-wide engine's cache; it must have a disk folder, or the from-disk half of the
    // test would prove nothing.
    TThumbnailCache& cache = TestEngine().Thumbnails();
    ASSERT_FALSE(cache.Folder().isEmpty());
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + ".jpg");
        ASSERT_TRUE(WriteTestFile(path, c.bytes));
        const TJPEGDataPtr first = LoadFile(path);
        // The cache is keyed on the file's identity, so one must exist.
        ASSERT_TRUE(first && first->source.Identity());
        const TThumbnailShape shape = ShapeFor(*first, c.format);
        TJPEGOutcome freshOutcome;
        const QImage fresh = FreshThumbnail(c.bytes, shape, freshOutcome);
        // Checks that the fixtures behave as meant: only the failing cases report failure, and
        // only the empty file renders no image at all.
        ASSERT_EQ(freshOutcome.failed, c.fails);
        ASSERT_EQ(fresh.isNull(), c.bytes.isEmpty());

        bool finished = false;
        // The first render fills the cache; it must equal the uncached render pixel for pixel and
        // leave the same outcome on the data.
        const QImage rendered = JPEGRenderThumbnail(first, shape, TestEngine().Thumbnails(), {}, finished);
        ASSERT_TRUE(finished);
        EXPECT_EQ(rendered, fresh);
        ExpectSameOutcome(first->Outcome(c.format), freshOutcome);

        // Loaded again: from memory on the interface thread, then from disk alone.
        const TJPEGDataPtr again = LoadFile(path);
        // A fresh load knows nothing yet, so any outcome seen after KeptThumbnail came from the
        // cache.
        ASSERT_FALSE(again->Outcome(c.format).known);
        const std::optional<QImage> inMemory = KeptThumbnail(*again, shape, TestEngine().Thumbnails());
        ASSERT_TRUE(inMemory.has_value());
        EXPECT_EQ(*inMemory, fresh);
        ExpectSameOutcome(again->Outcome(c.format), freshOutcome);

        // Dropping memory leaves only the disk copy, as a new run of the program would find.
        cache.ForgetMemory();
        const TJPEGDataPtr nextRun = LoadFile(path);
        // It finds nothing although the disk still holds the entry, so only memory is consulted
        // here; the render below has to read the disk.
        EXPECT_FALSE(KeptThumbnail(*nextRun, shape, TestEngine().Thumbnails()).has_value());
        const QImage fromDisk = JPEGRenderThumbnail(nextRun, shape, TestEngine().Thumbnails(), {}, finished);
        ASSERT_TRUE(finished);
        EXPECT_EQ(fromDisk, fresh);
        EXPECT_EQ(fromDisk.format(), fresh.format());
        ExpectSameOutcome(nextRun->Outcome(c.format), freshOutcome);
        // Reading from disk refills memory, so the next lookup of this shape is a memory hit.
        ASSERT_TRUE(cache.FindInMemory(*nextRun->source.Identity(), shape).has_value()) << "kept in memory again";

        // Any other shape is another thumbnail.
        TThumbnailShape other = shape;
        // A doubled pixel ratio alone must miss, so the ratio is part of what is matched.
        other.devicePixelRatio = 2;
        EXPECT_FALSE(cache.Find(*nextRun->source.Identity(), other).has_value());
        other = shape;
        // Likewise the pixel format: asking for the other of the two formats misses.
        other.format = c.format == TJPEGPixelFormat::jf8Bit ? TJPEGPixelFormat::jf24Bit : TJPEGPixelFormat::jf8Bit;
        EXPECT_FALSE(cache.Find(*nextRun->source.Identity(), other).has_value());
    }
}

// A photo with a profile is kept in its shown colours, under the identities
// of its profile and the target: as sRGB, or as decoded, it is another thumbnail.
TEST(ThumbnailCache, TaggedPhotosAreKeptConvertedUnderTheirProfilesIdentity) {
    QTemporaryDir folder;
    const QByteArray photo = EncodePhotoJpeg(640, 480, 90, 5);
    const QByteArray profile = DisplayP3Profile();
    const QString path = folder.filePath("p3.jpg");
    ASSERT_TRUE(WriteTestFile(path, WithIccProfile(photo, profile)));
    TPictureEngine& engine = TestEngine();
    const TJPEGDataPtr first = LoadFile(path);
    TThumbnailShape shape = ShapeFor(*first, TJPEGPixelFormat::jf24Bit);
    // The id comes from the file's profile and the engine's colour setup; it must not be empty, or
    // no conversion would take place.
    shape.colours = ShownColoursId(first->profile, &engine.Colours());
    ASSERT_FALSE(shape.colours.isEmpty());
    TBitmapImage stored;
    // The expected image is built on its own: decode the untagged photo, convert it with the
    // profile, then scale it by the shape's rule.
    DecodeJPEG(reinterpret_cast<const std::uint8_t*>(photo.constData()), static_cast<std::size_t>(photo.size()),
               TJPEGPixelFormat::jf24Bit, stored);
    const QImage expected = ScaledByRule(ConvertedByLcms(ToQImage(stored), profile), shape.scaled, shape.area);

    bool finished = false;
    // Both this render and the one from disk after ForgetMemory must match, so the disk entry
    // holds converted pixels.
    EXPECT_EQ(JPEGRenderThumbnail(first, shape, engine.Thumbnails(), {}, finished, engine.Context()), expected);
    engine.Thumbnails().ForgetMemory();
    const TJPEGDataPtr nextRun = LoadFile(path);
    EXPECT_EQ(JPEGRenderThumbnail(nextRun, shape, engine.Thumbnails(), {}, finished, engine.Context()), expected);

    TThumbnailShape asDecoded = shape;
    // Cleared colours ask for the unconverted thumbnail, which was never stored.
    asDecoded.colours.clear();
    EXPECT_FALSE(engine.Thumbnails().Find(*nextRun->source.Identity(), asDecoded).has_value());
    TThumbnailShape otherProfile = shape;
    // A second profile gives another id, so the same file under it misses as well.
    otherProfile.colours = ShownColoursId(LoadedJpegData(WithIccProfile(photo, AdobeRgbProfile()))->profile,
                                          &engine.Colours());
    EXPECT_FALSE(engine.Thumbnails().Find(*nextRun->source.Identity(), otherProfile).has_value());
}

TEST(ThumbnailCache, AFileReplacedOrRewrittenIsRenderedAgain) {
    QTemporaryDir folder;
    QByteArray before = EncodePhotoJpeg(400, 300, 90, 7);
    QByteArray after = EncodePhotoJpeg(400, 300, 90, 8);
    // Equal sizes mean the size cannot tell the two versions apart.
    MakeSameSize(before, after);
    const QString path = folder.filePath("photo.jpg");

    struct Change {
        const char* name;
        void (*apply)(const QString& path, const QByteArray& bytes);
    };
    const Change changes[] = {
        {"replaced_by_rename_same_size_and_time",
         [](const QString& path, const QByteArray& bytes) {
             // Writes the new bytes beside the file, copies the old access and modification times
             // onto it and renames it over the old path, so size and modification time match while
             // the file itself is another.
             struct stat old {};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
             const QString other = path + ".new";
             ASSERT_TRUE(WriteTestFile(other, bytes));
             const struct timespec times[2] = {old.st_atim, old.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         }},
        {"rewritten_in_place_same_size_and_time",
         [](const QString& path, const QByteArray& bytes) {
             struct stat old {};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
             WaitForTheFileClockToPass(old.st_ctim);  // so that the rewrite's change time differs
             const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
             ASSERT_GE(fd, 0);
             // pwrite at offset 0 over the whole length replaces every byte without changing the
             // size.
             ASSERT_EQ(::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0), bytes.size());
             const struct timespec times[2] = {old.st_atim, old.st_mtim};
             // Restoring the old times hides the write from the modification time; the change time
             // cannot be set this way and still moves.
             ASSERT_EQ(::futimens(fd, times), 0);
             ::close(fd);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ASSERT_TRUE(WriteTestFile(path, before));
        const TJPEGDataPtr first = LoadFile(path);
        const TThumbnailShape shape = ShapeFor(*first, TJPEGPixelFormat::jf24Bit);
        bool finished = false;
        TJPEGOutcome outcome;
        ASSERT_EQ(JPEGRenderThumbnail(first, shape, TestEngine().Thumbnails(), {}, finished), FreshThumbnail(before, shape, outcome));

        change.apply(path, after);
        const TJPEGDataPtr changed = LoadFile(path);
        // Each kind of change must give a new identity, since identity is what the cache is keyed
        // on.
        EXPECT_NE(*changed->source.Identity(), *first->source.Identity());
        EXPECT_FALSE(KeptThumbnail(*changed, shape, TestEngine().Thumbnails()).has_value());
        const QImage shown = JPEGRenderThumbnail(changed, shape, TestEngine().Thumbnails(), {}, finished);
        EXPECT_EQ(shown, FreshThumbnail(after, shape, outcome));
        EXPECT_NE(shown, FreshThumbnail(before, shape, outcome));
        // Removed so that the next change starts from a newly written file.
        ASSERT_TRUE(QFile::remove(path));
    }
}

// A cache of its own in a temporary folder, and one thumbnail to keep in it.
class DiskCacheTest : public ::testing::Test {
protected:
    // Two levels below the temporary home, so the cache has to create both levels itself.
    QByteArray Folder() const { return QFile::encodeName(home_.path()) + "/quimbly/thumbnails"; }

    // A distinct inode and size for each n on one device; no real file stands behind it.
    static TFileIdentity Identity(int n) {
        TFileIdentity identity;
        identity.device = 1;
        identity.inode = static_cast<std::uint64_t>(n);
        identity.size = 1000 + n;
        return identity;
    }
    // The same shape for every entry, so only the identities tell entries apart.
    static TThumbnailShape Shape() { return {QSize(160, 120), QSize(160, 120), QRect(0, 0, 160, 120), 1.0, {}, {}}; }
    static TKeptThumbnail Thumbnail(QRgb colour) {
        TKeptThumbnail kept;
        kept.pixels = QImage(160, 120, QImage::Format_RGB32);
        kept.pixels.fill(colour);
        kept.outcome.known = true;
        // Distinctive outcome values, so a read-back can be checked against them.
        kept.outcome.width = 4000;
        kept.outcome.height = 3000;
        kept.outcome.bitsPerPixel = 24;
        return kept;
    }
    QStringList Entries() const {
        // Hidden and system files are listed too, so a leftover temporary file still shows in the
        // counts.
        return QDir(QFile::decodeName(Folder())).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir home_;
};

TEST_F(DiskCacheTest, WritesPrivateWholeFilesAndReadsThemBack) {
    TThumbnailCache cache(Folder(), 1 << 20);
    cache.Put(Identity(1), Shape(), Thumbnail(qRgb(10, 20, 30)));
    ASSERT_EQ(Entries().size(), 1) << "no temporary file is left behind";
    struct stat info {};
    // Both the thumbnails folder and its parent must be the owner's alone, mode 0700.
    for (const QByteArray& folder : {Folder(), Folder().left(Folder().lastIndexOf('/'))}) {
        ASSERT_EQ(::stat(folder.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.constData();
    }
    // The entry file must be readable and writable by its owner only.
    ASSERT_EQ(::stat((Folder() + '/' + QFile::encodeName(Entries()[0])).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second cache on the same folder starts with empty memory, so this Find reads the file.
    TThumbnailCache nextRun(Folder(), 1 << 20);
    const std::optional<TKeptThumbnail> kept = nextRun.Find(Identity(1), Shape());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->pixels, Thumbnail(qRgb(10, 20, 30)).pixels);
    EXPECT_EQ(kept->outcome.width, 4000);
    // An identity never stored misses.
    EXPECT_FALSE(nextRun.Find(Identity(2), Shape()).has_value());
}

TEST_F(DiskCacheTest, DamagedTruncatedAndForeignEntriesAreIgnoredAndReplaced) {
    TThumbnailCache writer(Folder(), 1 << 20);
    writer.Put(Identity(1), Shape(), Thumbnail(qRgb(1, 2, 3)));
    writer.Put(Identity(2), Shape(), Thumbnail(qRgb(4, 5, 6)));
    const QStringList names = Entries();
    ASSERT_EQ(names.size(), 2);
    const QString entry = QFile::decodeName(Folder()) + "/" + names[0];
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QFile otherFile(QFile::decodeName(Folder()) + "/" + names[1]);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    const QByteArray other = otherFile.readAll();

    QByteArray flipped = whole;
    // A single changed bit in the middle must be enough to make the entry unreadable.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    // Each damaged form is written over the same entry in turn; the last is the other key's whole
    // valid entry.
    const QByteArray damages[] = {flipped, whole.left(whole.size() / 2), QByteArray(), "not a thumbnail at all",
                                  other /* a whole entry of another key */};
    for (const QByteArray& damaged : damages) {
        ASSERT_TRUE(WriteTestFile(entry, damaged));
        int found = 0;
        // Which identity the damaged file belonged to is not known, so both are tried: exactly one
        // must be found, and the missing one is put back and must then be readable by a fresh
        // cache.
        for (int n : {1, 2}) {
            TThumbnailCache reader(Folder(), 1 << 20);
            if (const std::optional<TKeptThumbnail> kept = reader.Find(Identity(n), Shape())) {
                // Only the undamaged one, with its own pixels.
                EXPECT_EQ(kept->pixels, Thumbnail(n == 1 ? qRgb(1, 2, 3) : qRgb(4, 5, 6)).pixels);
                ++found;
            } else {
                reader.Put(Identity(n), Shape(), Thumbnail(n == 1 ? qRgb(1, 2, 3) : qRgb(4, 5, 6)));
                EXPECT_TRUE(TThumbnailCache(Folder(), 1 << 20).Find(Identity(n), Shape()).has_value())
                    << "replaced";
            }
        }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(DiskCacheTest, AFolderThatCannotBeWrittenMeansNoDiskCacheAndNoError) {
    // A plain file where the quimbly folder should go makes the cache folder impossible to create.
    ASSERT_TRUE(WriteTestFile(home_.filePath("quimbly"), "a file where the folder would be"));
    TThumbnailCache cache(Folder(), 1 << 20);
    cache.Put(Identity(1), Shape(), Thumbnail(qRgb(1, 2, 3)));
    // Folder() comes back empty once the disk half is given up.
    EXPECT_TRUE(cache.Folder().isEmpty());
    EXPECT_TRUE(cache.FindInMemory(Identity(1), Shape()).has_value()) << "memory still keeps it";
    cache.ForgetMemory();
    // With memory forgotten and no disk, nothing is left to find.
    EXPECT_FALSE(cache.Find(Identity(1), Shape()).has_value());

    if (::geteuid() != 0) {  // the superuser writes anywhere
        QTemporaryDir home;
        const QByteArray folder = QFile::encodeName(home.path()) + "/quimbly/thumbnails";
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
        // Read and execute only: the folder exists, but its owner cannot create entries in it.
        ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
        TThumbnailCache readOnly(folder, 1 << 20);
        readOnly.Put(Identity(1), Shape(), Thumbnail(qRgb(1, 2, 3)));
        EXPECT_TRUE(readOnly.Folder().isEmpty());
        ::chmod(folder.constData(), 0700);
    }
}

TEST_F(DiskCacheTest, StaysUnderItsBoundRemovingTheLeastRecentlyUsed) {
    // One entry's size is measured by writing it to a cache with a huge bound and deleting the
    // file, so the bound can be given in entries.
    const std::uint64_t entryBytes = [&] {
        TThumbnailCache probe(Folder(), 1 << 30);
        probe.Put(Identity(100), Shape(), Thumbnail(qRgb(0, 0, 0)));
        QFile file(QFile::decodeName(Folder()) + "/" + Entries()[0]);
        const std::uint64_t bytes = std::uint64_t(file.size());
        file.remove();
        return bytes;
    }();
    // Room for six and a half entries, e.g. 1000-byte entries give a bound of 6500; eight are
    // written, so at least two must go.
    const std::uint64_t bound = entryBytes * 6 + entryBytes / 2;
    TThumbnailCache cache(Folder(), bound);
    // Four thumbnails used at distinct times long ago, 0 the oldest.
    for (int n = 0; n < 4; ++n) {
        const QStringList before = Entries();
        cache.Put(Identity(n), Shape(), Thumbnail(qRgb(n, n, n)));
        for (const QString& name : Entries())
            if (!before.contains(name)) {
                // Each entry's access time is 1000 seconds and its modification time n seconds
                // after that, so the four are ordered by n and all older than anything used later.
                const struct timespec times[2] = {{1000, 0}, {1000 + n, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, (Folder() + '/' + QFile::encodeName(name)).constData(), times, 0), 0);
            }
    }
    // With memory empty, Find has to read entry 0 from disk, and that read counts as a use.
    cache.ForgetMemory();
    ASSERT_TRUE(cache.Find(Identity(0), Shape()).has_value());  // now the most recently used
    for (int n = 4; n < 8; ++n)
        cache.Put(Identity(n), Shape(), Thumbnail(qRgb(n, n, n)));

    std::uint64_t total = 0;
    for (const QString& name : Entries())
        total += std::uint64_t(QFileInfo(QFile::decodeName(Folder()) + "/" + name).size());
    // The whole folder, temporary files included, must fit within the bound after the writes.
    EXPECT_LE(total, bound);
    TThumbnailCache reader(Folder(), bound);
    EXPECT_TRUE(reader.Find(Identity(0), Shape()).has_value()) << "used just now";
    EXPECT_TRUE(reader.Find(Identity(7), Shape()).has_value()) << "written last";
    // Entry 1 is now the oldest, since entry 0 was used after it.
    EXPECT_FALSE(reader.Find(Identity(1), Shape()).has_value()) << "the least recently used went first";
    EXPECT_TRUE(reader.Find(Identity(3), Shape()).has_value());
}

// The cache folder is found by name, so anyone who may write above it could
// point it elsewhere: only the user's own folder, reached without a link, is used.
TEST_F(DiskCacheTest, AFolderThatIsALinkOrNotTheUsersOwnMeansNoDiskCache) {
    struct Case {
        const char* name;
        std::function<bool(const QByteArray& folder, const QByteArray& elsewhere)> make;
    };
    const Case cases[] = {
        {"linked", [](const QByteArray& folder, const QByteArray& elsewhere) {
             // The thumbnails path itself becomes a symbolic link to another temporary folder.
             return ::symlink(elsewhere.constData(), folder.constData()) == 0;
         }},
        {"another user's", [](const QByteArray& folder, const QByteArray&) {
             // Needs the superuser: a 0755 folder is handed to another user and group; for anyone
             // else this returns false and the case is skipped.
             return ::geteuid() == 0 && ::mkdir(folder.constData(), 0755) == 0 && ::chown(folder.constData(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home, elsewhere;
        const QByteArray folder = QFile::encodeName(home.path()) + "/quimbly/thumbnails";
        // Only the parent is made, so each case decides what stands at the thumbnails path.
        ASSERT_TRUE(QDir().mkpath(home.path() + "/quimbly"));
        if (!c.make(folder, QFile::encodeName(elsewhere.path()))) {
            std::printf("skipped \"%s\": only the superuser can give a folder to another user\n", c.name);
            continue;
        }
        TThumbnailCache cache(folder, 1 << 20);
        cache.Put(Identity(1), Shape(), Thumbnail(qRgb(1, 2, 3)));
        EXPECT_TRUE(cache.Folder().isEmpty());
        // Nothing may be written through the link, nor left at the folder path itself.
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "nothing written where the link points";
        EXPECT_TRUE(QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A write that fails (a full disk, out of descriptors) costs that thumbnail
// only: the ones kept are still read, later writes go on, nothing is left behind.
TEST_F(DiskCacheTest, AFailedWriteCostsOnlyThatThumbnail) {
    TThumbnailCache cache(Folder(), 1 << 20);
    cache.Put(Identity(1), Shape(), Thumbnail(qRgb(1, 2, 3)));
    ASSERT_EQ(Entries().size(), 1);
    {
        // Files may not grow past 1 KiB now: the next entry cannot be written.
        const auto saved = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        struct rlimit small = limit;
        // Only the soft limit is lowered, so it can be raised back to the saved value afterwards.
        small.rlim_cur = 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // With SIGXFSZ ignored, going past the limit fails the write instead of ending the test;
        // the limit and the handler are put back right after.
        cache.Put(Identity(2), Shape(), Thumbnail(qRgb(4, 5, 6)));
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        std::signal(SIGXFSZ, saved);
    }
    EXPECT_EQ(Entries().size(), 1) << "no temporary file is left behind";
    cache.ForgetMemory();
    EXPECT_TRUE(cache.Find(Identity(1), Shape()).has_value()) << "still read from disk";
    cache.Put(Identity(3), Shape(), Thumbnail(qRgb(7, 8, 9)));
    EXPECT_TRUE(TThumbnailCache(Folder(), 1 << 20).Find(Identity(3), Shape()).has_value()) << "still written";
}

// Two programs keep thumbnails in one folder: each sees the other's files at
// its next count, so together they stay within a tenth of the bound.
TEST_F(DiskCacheTest, TwoProgramsWritingOneFolderKeepItsBound) {
    const std::uint64_t entryBytes = [&] {
        TThumbnailCache probe(Folder(), 1 << 30);
        probe.Put(Identity(1000), Shape(), Thumbnail(qRgb(0, 0, 0)));
        QFile file(QFile::decodeName(Folder()) + "/" + Entries()[0]);
        const std::uint64_t bytes = std::uint64_t(file.size());
        file.remove();
        return bytes;
    }();
    // A bound of 40 entries; 200 writes alternate between two caches that share no memory.
    const std::uint64_t bound = entryBytes * 40;
    TThumbnailCache first(Folder(), bound), second(Folder(), bound);
    std::uint64_t most = 0;
    for (int n = 0; n < 200; ++n) {
        (n % 2 ? second : first).Put(Identity(n), Shape(), Thumbnail(qRgb(n % 256, 0, 0)));
        std::uint64_t total = 0;
        for (const QString& name : Entries())
            total += std::uint64_t(QFileInfo(QFile::decodeName(Folder()) + "/" + name).size());
        // The largest total seen after any write counts, not only the total at the end.
        most = std::max(most, total);
    }
    // Up to a tenth over the bound is allowed: e.g. 2000-byte entries give a bound of 80000 and a
    // limit of 88000.
    EXPECT_LE(most, bound + bound / 10);
}

// An upgrade of libjpeg may give other pixels for the same file: the key names
// the library that runs, not only the one the program was built against.
TEST(ThumbnailKey, NamesTheLibjpegThatRuns) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    QByteArray library;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("libjpeg")) {
            // The first mapped line that mentions libjpeg; taking it from its first '/' keeps only
            // the path.
            library = line.mid(line.indexOf('/')).trimmed();
            break;
        }
    ASSERT_FALSE(library.isEmpty()) << "libjpeg is a shared library here";
    char resolved[PATH_MAX];
    // realpath resolves any links, so the check is made against the actual library file.
    ASSERT_NE(::realpath(library.constData(), resolved), nullptr);
    // An empty identity is enough, since only the library's name in the key is checked.
    const QByteArray key = ThumbnailKey(TFileIdentity{}, {QSize(160, 120), QSize(160, 120), QRect(0, 0, 160, 120), 1.0, {}, {}});
    EXPECT_TRUE(key.contains(QByteArray(resolved))) << resolved;
}

TEST(ThumbnailCacheFolder, FollowsTheEnvironment) {
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // A fixed HOME makes the fallback path predictable.
    qputenv("HOME", "/home/someone");
    struct Case {
        const char* cacheHome;  // null: unset
        const char* turnedOff;
        QByteArray expected;
    };
    // An absolute XDG_CACHE_HOME is used; unset, empty or relative falls back to HOME/.cache;
    // QUIMBLY_THUMBNAIL_CACHE=off gives an empty folder, while "on" changes nothing.
    const Case cases[] = {
        {"/tmp/c", nullptr, "/tmp/c/quimbly/thumbnails"},
        {nullptr, nullptr, "/home/someone/.cache/quimbly/thumbnails"},
        {"", nullptr, "/home/someone/.cache/quimbly/thumbnails"},
        {"relative/cache", nullptr, "/home/someone/.cache/quimbly/thumbnails"},
        {"/tmp/c", "off", ""},
        {"/tmp/c", "on", "/tmp/c/quimbly/thumbnails"},
    };
    for (const Case& c : cases) {
        c.cacheHome ? qputenv("XDG_CACHE_HOME", c.cacheHome) : qunsetenv("XDG_CACHE_HOME");
        c.turnedOff ? qputenv("QUIMBLY_THUMBNAIL_CACHE", c.turnedOff) : qunsetenv("QUIMBLY_THUMBNAIL_CACHE");
        EXPECT_EQ(TThumbnailCache::DefaultFolder(), c.expected) << (c.cacheHome ? c.cacheHome : "(unset)");
    }
    // Puts the environment back for the tests that follow.
    qunsetenv("QUIMBLY_THUMBNAIL_CACHE");
    qputenv("XDG_CACHE_HOME", savedCache);
    qputenv("HOME", savedHome);
}

}  // namespace
