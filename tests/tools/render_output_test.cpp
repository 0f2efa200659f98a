// quimbly-render's output: standard output, FIFOs, pipes and devices are
// written in place and never replaced; regular files are replaced whole;
// failed writes fail the run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/support/jpeg_fixtures.h"
#include "tests/tools/render_fixture.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing output never equals the
// reference picture.
QByteArray ReadAllOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat rather than stat, so a symbolic link reports itself as a link and not as its target;
// gives 0, which matches no file type, when the path cannot be examined.
mode_t TypeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class RenderOutput : public RenderFixture {
protected:
    // Decodes one 13 by 7 test JPEG into a plain file; the PPM it gives is the reference that
    // every other output in these tests must equal byte for byte.
    void SetUp() override {
        RenderFixture::SetUp();
        TestJpegOptions options;
        options.width = 13;
        options.height = 7;
        ASSERT_TRUE(WriteTestFile(Path("a.jpg"), EncodeTestJpeg(options)));
        ASSERT_EQ(Run({"decode", Path("a.jpg"), Path("a.ppm")}).exitCode, 0);
        ppm_ = ReadAllOf(Path("a.ppm"));
        ASSERT_TRUE(ppm_.startsWith("P6\n13 7\n255\n"));
    }
    // The reference picture from SetUp: header P6, 13 7, 255, then 13 * 7 * 3 = 273 bytes of
    // pixels.
    QByteArray ppm_;
};

// "-" and "/dev/stdout" both reach the same pipe, but only "-" moves the size line to standard
// error.
TEST_F(RenderOutput, DashAndDevStdoutWriteToTheStandardOutputPipe) {
    const TestProcessResult dash = Run({"decode", Path("a.jpg"), "-"});
    EXPECT_EQ(dash.exitCode, 0) << dash.err.toStdString();
    EXPECT_EQ(dash.out, ppm_);  // the picture alone; the size line goes to stderr
    EXPECT_EQ(dash.err, "13 7 24\n");

    const TestProcessResult devStdout = Run({"decode", Path("a.jpg"), "/dev/stdout"});
    EXPECT_EQ(devStdout.exitCode, 0) << devStdout.err.toStdString();
    // Given as a path, /dev/stdout gets the size line on standard output as a file would, so it
    // follows the picture in the same stream.
    EXPECT_EQ(devStdout.out, ppm_ + "13 7 24\n");

    const TestProcessResult emptyBox = Run({"render", Path("a.jpg"), "0", "5", "-"});
    EXPECT_EQ(emptyBox.exitCode, 0) << emptyBox.err.toStdString();
    // A zero-width box still gives a full header, and 0 * 5 * 3 = 0 pixel bytes after it.
    EXPECT_EQ(emptyBox.out, "P6\n0 5\n255\n");
}

TEST_F(RenderOutput, FifoIsWrittenInPlaceAndItsReaderGetsThePicture) {
    const QString fifo = Path("out.ppm");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    // Opening a FIFO for reading blocks until a writer opens it, so the reader runs on its own
    // thread while Run drives the writer.
    std::thread reader([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY);
        char buffer[4096];
        for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, got);
        if (fd >= 0)
            ::close(fd);
    });
    const TestProcessResult run = Run({"decode", Path("a.jpg"), fifo});
    // A run that never opened the FIFO must not leave the reader waiting forever.
    if (const int unblock = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK); unblock >= 0)
        ::close(unblock);
    // Joining before the checks makes sure all the bytes written have been read into received.
    reader.join();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(received, ppm_);
    // Still a FIFO afterwards: the tool opened and wrote the path, and did not put a regular file
    // in its place.
    EXPECT_EQ(TypeOf(fifo), mode_t{S_IFIFO});
}

// old.ppm gets mode 0640 to check that replacing keeps the mode; link.ppm is a symbolic link to
// target.ppm to check that the link stays and its target gets the picture.
TEST_F(RenderOutput, RegularFileIsReplacedWholeKeepingModeAndLinks) {
    ASSERT_TRUE(WriteTestFile(Path("old.ppm"), QByteArray("an older picture")));
    ASSERT_TRUE(QFile::setPermissions(Path("old.ppm"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(WriteTestFile(Path("target.ppm"), QByteArray("linked")));
    ASSERT_TRUE(QFile::link(Path("target.ppm"), Path("link.ppm")));

    // Covers an existing file, a symbolic link and a name that does not exist yet.
    for (const char* name : {"old.ppm", "link.ppm", "new.ppm"}) {
        const TestProcessResult run = Run({"decode", Path("a.jpg"), Path(name)});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err.toStdString();
        EXPECT_EQ(ReadAllOf(Path(name)), ppm_) << name;
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("old.ppm")).constData(), &st), 0);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type
    // bits.
    EXPECT_EQ(st.st_mode & 07777, mode_t{0640});
    EXPECT_EQ(TypeOf(Path("link.ppm")), mode_t{S_IFLNK});
    EXPECT_EQ(ReadAllOf(Path("target.ppm")), ppm_);
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System).size(), 6);

    // The folder does not exist, so nothing can be created there; the run exits 1 and names the
    // failure.
    const TestProcessResult missingFolder = Run({"decode", Path("a.jpg"), Path("none/out.ppm")});
    EXPECT_EQ(missingFolder.exitCode, 1);
    EXPECT_TRUE(missingFolder.err.contains("cannot write")) << missingFolder.err.toStdString();
}

// /dev/shm is a folder like any other: its files are replaced whole, streamed
// as they are decoded, not written in place as /dev/stdout is.
TEST_F(RenderOutput, FileInDevShmIsReplacedWhole) {
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        GTEST_SKIP() << "no writable /dev/shm here";
    // QTemporaryDir fills in the XXXXXX and removes the folder with its contents when shm goes out
    // of scope.
    QTemporaryDir shm(QStringLiteral("/dev/shm/quimbly-test-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const QString out = shm.filePath(QStringLiteral("out.ppm"));
    ASSERT_TRUE(WriteTestFile(out, QByteArray("an older picture")));
    ASSERT_TRUE(QFile::link(out, shm.filePath(QStringLiteral("link.ppm"))));
    // kept.ppm is a hard link to out.ppm, sharing its inode; if out.ppm were rewritten in place,
    // kept.ppm would show the new picture too.
    ASSERT_EQ(::link(QFile::encodeName(out).constData(), QFile::encodeName(shm.filePath("kept.ppm")).constData()), 0);

    const TestProcessResult run = Run({"decode", Path("a.jpg"), out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadAllOf(out), ppm_);
    EXPECT_EQ(ReadAllOf(shm.filePath(QStringLiteral("kept.ppm"))), QByteArray("an older picture"));  // a new file, not the old one rewritten
    // A link there may lead into /proc, as /dev/stdout does: written through in place.
    const TestProcessResult throughLink = Run({"decode", Path("a.jpg"), shm.filePath(QStringLiteral("link.ppm"))});
    EXPECT_EQ(throughLink.exitCode, 0) << throughLink.err.toStdString();
    // Writing through link.ppm lands in out.ppm, which still holds the same picture.
    EXPECT_EQ(ReadAllOf(out), ppm_);
    // Three entries, out.ppm, link.ppm and kept.ppm, so neither run left a temporary file behind.
    EXPECT_EQ(QDir(shm.path()).entryList(QDir::Files | QDir::System).size(), 3);
}

// /dev/full accepts an open, but every write to it fails with ENOSPC.
TEST_F(RenderOutput, FullDeviceFailsWithAMessageAndStaysADevice) {
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // Both subcommands must report the failed write, not only decode.
    for (const QStringList& arguments : {QStringList{"decode", Path("a.jpg"), "/dev/full"},
                                         QStringList{"render", Path("a.jpg"), "40", "30", "/dev/full"}}) {
        const TestProcessResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("cannot write /dev/full")) << run.err.toStdString();
        // The character device is still there afterwards, not replaced by a regular file.
        EXPECT_EQ(TypeOf("/dev/full"), mode_t{S_IFCHR});
    }
}

}  // namespace
