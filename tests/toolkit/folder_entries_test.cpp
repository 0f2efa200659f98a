// What the folder and file lists take from a folder: real folders and regular
// files only, links followed, nothing that cannot be opened by its name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_names.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"

namespace {

TEST(FolderEntries, OnlyRealFoldersAndRegularFilesAfterFollowingLinks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    const auto at = [&](const char* name) { return QByteArray(root + name); };
    ASSERT_TRUE(QFile(dir.filePath("a.jpg")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(dir.path()).mkdir("realdir"));
    ASSERT_EQ(::symlink("a.jpg", at("link.jpg").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", at("devzero.jpg").constData()), 0);
    ASSERT_EQ(::symlink("missing.jpg", at("broken.jpg").constData()), 0);
    ASSERT_EQ(::symlink("realdir", at("linkdir").constData()), 0);
    ASSERT_EQ(::symlink("/dev", at("devices").constData()), 0);
    ASSERT_EQ(::mkfifo(at("fifo.jpg").constData(), 0600), 0);
    // Names that are not valid UTF-8: files and folders are listed by the text
    // that turns back into their bytes.
    // Removed here: the temporary folder's own clean-up goes by Qt's names and would miss them.
    const struct TRemoved {
        QByteArray file, folder;
        ~TRemoved() {
            ::unlink(file.constData());
            ::rmdir(folder.constData());
        }
    } removed{at("bad\xff.jpg"), at("baddir\xff")};
    const int bad = ::open(at("bad\xff.jpg").constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(bad, 0);
    ::close(bad);
    ASSERT_EQ(::mkdir(at("baddir\xff").constData(), 0700), 0);

    const QStringList files = ListPictureFiles(dir.path(), "*.jpg");
    EXPECT_EQ(files, (QStringList{"a.jpg", DecodeFileName("bad\xff.jpg"), "link.jpg"}));
    EXPECT_EQ(ListSubfolders(dir.path()), (QStringList{DecodeFileName("baddir\xff"), "devices", "linkdir", "realdir"}));
}

}  // namespace
