// The screen's own colour profile: every box shows its picture converted to
// it exactly as lcms2 converts (tagged photos from their profile, untagged
// JPEGs and bitmaps from sRGB); a change of it draws every box again, never
// from pixels or kept thumbnails made for the old one; without it, or with
// one that makes no sense, sRGB as always.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "engine/box_render.h"
#include "engine/picture_engine.h"
#include "picture/jpeg_decoder.h"
#include "picture/picture.h"
#include "tests/support/colour_fixtures.h"
#include "tests/support/jpeg_fixtures.h"

namespace {

constexpr QSize kBox(77, 53);

QImage LibjpegPixels(const QByteArray& jpeg) {
    TBitmapImage image;
    DecodeJPEG(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), static_cast<std::size_t>(jpeg.size()),
               TJPEGPixelFormat::jf24Bit, image);
    return ToQImage(image).convertToFormat(QImage::Format_RGB32);
}

// The box as a viewer's box of this use paints it, once what it asked for has come.
QImage Drawn(TPictureEngine& engine, TBoxRender& render, TPicture& picture, TBoxUse use) {
    QImage box(kBox, QImage::Format_RGB32);
    box.fill(qRgb(1, 2, 3));
    TPlacementFlags stretch;
    stretch.stretch = true;
    for (int round = 0; round < 2; ++round) {
        QPainter painter(&box);
        render.Paint(painter, picture, kBox, stretch, QRegion(QRect(QPoint(0, 0), kBox)), use, TDecodeUrgency::Visible);
        if (!render.Waiting())
            break;
        while (render.Waiting()) {
            QCoreApplication::sendPostedEvents(&engine.Scheduler());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return box;
}

struct TPictureFile {
    const char* name;
    QByteArray profile;  // embedded; empty: untagged
    QImage stored;       // the pixels as decoded
};

class ScreenColours : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid() && kept_.isValid());
        const QByteArray photo = EncodePhotoJpeg(231, 157, 90, 5);
        Add("p3.jpg", WithIccProfile(photo, DisplayP3Profile()), DisplayP3Profile(), LibjpegPixels(photo));
        Add("untagged.jpg", photo, {}, LibjpegPixels(photo));
        const QImage bitmap = LibjpegPixels(EncodePhotoJpeg(120, 90, 90, 6));
        ASSERT_TRUE(bitmap.save(dir_.filePath("untagged.bmp"), "BMP"));
        files_.push_back({"untagged.bmp", {}, bitmap});
    }
    void Add(const char* name, const QByteArray& bytes, const QByteArray& profile, const QImage& stored) {
        ASSERT_TRUE(WriteTestFile(dir_.filePath(name), bytes));
        files_.push_back({name, profile, stored});
    }
    TPictureEngine::TSettings Settings() const {
        TPictureEngine::TSettings settings;
        settings.workers = 2;
        settings.pixelBudget = std::size_t{64} << 20;
        settings.thumbnailFolder = kept_.path().toLocal8Bit();
        settings.thumbnailDiskLimit = std::uint64_t{64} << 20;
        return settings;
    }
    // What the box of a file must show on a screen of profile display (empty: sRGB).
    static QImage Expected(const TPictureFile& file, const QByteArray& display) {
        const QImage shown = file.profile.isEmpty() && display.isEmpty()
                                 ? file.stored
                                 : ConvertedByLcms(file.stored, file.profile, display);
        return ScaledByRule(shown, kBox, QRect(QPoint(0, 0), kBox));
    }

    QTemporaryDir dir_;
    QTemporaryDir kept_;
    std::vector<TPictureFile> files_;
};

TEST_F(ScreenColours, EveryBoxFollowsTheScreensProfileAndDrawsAgainWhenItChanges) {
    const QByteArray adobe = AdobeRgbProfile();
    const QByteArray p3 = DisplayP3Profile();
    // In order, each drawn by the same boxes: a change must draw them again.
    const struct {
        const char* what;
        QByteArray published;
        QByteArray shown;  // what the pictures are converted to
    } screens[] = {
        {"no profile", {}, {}},
        {"Adobe RGB", adobe, adobe},
        {"Display P3", p3, p3},
        {"a grey profile", GreyProfile(), {}},
        {"bytes that are no profile", QByteArray(4000, 'x'), {}},
        {"Adobe RGB again", adobe, adobe},
    };
    TPictureEngine engine(Settings());
    const TBoxUse uses[] = {TBoxUse::Fixed, TBoxUse::Thumbnail, TBoxUse::Fitting};
    std::vector<std::unique_ptr<TPicture>> pictures;
    std::vector<std::unique_ptr<TBoxRender>> renders;
    for (const TPictureFile& file : files_)
        for (std::size_t u = 0; u < std::size(uses); ++u) {
            pictures.push_back(std::make_unique<TPicture>());
            pictures.back()->LoadFromFile(dir_.filePath(file.name));
            renders.push_back(std::make_unique<TBoxRender>(engine, [] {}));
        }
    for (const auto& screen : screens) {
        engine.SetScreenProfile(screen.published);
        for (std::size_t f = 0; f < files_.size(); ++f) {
            const QImage expected = Expected(files_[f], screen.shown);
            ASSERT_FALSE(expected.isNull());
            for (std::size_t u = 0; u < std::size(uses); ++u) {
                const std::size_t at = f * std::size(uses) + u;
                EXPECT_EQ(Drawn(engine, *renders[at], *pictures[at], uses[u]), expected)
                    << files_[f].name << " in a box of use " << int(uses[u]) << " on a screen of " << screen.what;
            }
        }
    }
    // The kept thumbnails on disk: a new run finds those of its own screen's colours.
    for (const QByteArray& display : {p3, QByteArray()}) {
        TPictureEngine again(Settings());
        again.SetScreenProfile(display);
        for (const TPictureFile& file : files_) {
            TPicture picture;
            picture.LoadFromFile(dir_.filePath(file.name));
            TBoxRender render(again, [] {});
            EXPECT_EQ(Drawn(again, render, picture, TBoxUse::Thumbnail), Expected(file, display)) << file.name;
        }
    }
}

// Without a profile of the screen's, the untagged pictures are not touched
// and no colours enter what is kept; the same profile published again changes nothing.
TEST_F(ScreenColours, NoProfileOrTheSameOneAgainChangesNothing) {
    TPictureEngine engine(Settings());
    EXPECT_FALSE(engine.SetScreenProfile({}));
    EXPECT_EQ(engine.Colours().FromUntagged(), nullptr);
    EXPECT_FALSE(engine.SetScreenProfile(QByteArray(300, '\0')));
    EXPECT_TRUE(engine.SetScreenProfile(AdobeRgbProfile()));
    EXPECT_NE(engine.Colours().FromUntagged(), nullptr);
    EXPECT_FALSE(engine.SetScreenProfile(AdobeRgbProfile()));
    EXPECT_TRUE(engine.SetScreenProfile({}));
    EXPECT_EQ(engine.Colours().TargetId(), TColourProfile::SrgbId());
}

}  // namespace
