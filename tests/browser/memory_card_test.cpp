// A memory card whose photos are shown in the strip and a picture window can
// be unmounted: the program holds no file on it open, and goes on answering.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

#include "browser/frm_main.h"
#include "tests/browser/strip_fixture.h"
#include "tests/support/decode_wait.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/form.h"

namespace {

class MemoryCardTest : public StripFixture {
protected:
    void TearDown() override {
        if (mounted_)
            ::umount2(QFile::encodeName(Folder()).constData(), MNT_DETACH);
        StripFixture::TearDown();
    }
    // The fixture's folder becomes a small file system of its own, as a card is.
    bool MountCard() {
        mounted_ = ::mount("quimbly-card", QFile::encodeName(Folder()).constData(), "tmpfs", 0, "size=16m") == 0;
        return mounted_;
    }
    bool Eject() {
        if (::umount2(QFile::encodeName(Folder()).constData(), 0) != 0)
            return false;
        mounted_ = false;
        return true;
    }
    bool mounted_ = false;
};

TEST_F(MemoryCardTest, UnmountsWhileItsPhotosAreShown) {
    if (!MountCard())
        GTEST_SKIP() << "this machine does not let the test mount a file system (needs the superuser)";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteTestFile(PathOf(QStringLiteral("card%1.jpg").arg(i)), EncodePhotoJpeg(640, 480, 90, 40 + i)));
    StartInFolder();
    SelectAll();
    ASSERT_EQ(frmMain->intThumbCount, 3);
    frmMain->scbGrh->viewport()->grab();
    ASSERT_TRUE(SettleDecoding());
    ClickThumbnail(1);
    ASSERT_EQ(frmMain->intViewCount, 1);
    frmMain->frmView[0]->grab();
    ASSERT_TRUE(SettleDecoding());
    const QImage shown = frmMain->scbGrh->viewport()->grab().toImage();

    EXPECT_TRUE(Eject()) << "the card is busy: " << std::strerror(errno);
    frmMain->scbGrh->viewport()->grab();
    EXPECT_TRUE(SettleDecoding()) << "the program goes on answering";
    EXPECT_EQ(frmMain->scbGrh->viewport()->grab().toImage(), shown) << "the strip keeps what it shows";
}

}  // namespace
