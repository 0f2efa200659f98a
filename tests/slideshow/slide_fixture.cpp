/*
 * Sets up slide show tests by building frmMain's thumbnail strip by hand and running test bodies
 * inside modal windows. BuildStrip writes one-colour JPEGs whose width is their number, then
 * BuildStripOf frees the previous strip and fills imgThumb from index 0 with new TImage boxes
 * owned by frmMain. WithSlideShow and WithIntervalDialog start a zero-delay single-shot timer
 * before the call that opens the window. Because that call does not return until the window
 * closes, the timer fires inside the window's loop, runs the body and closes the window so the
 * opening call can return.
 */
#include "tests/slideshow/slide_fixture.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "browser/frm_main.h"
#include "picture/picture.h"
#include "slideshow/frm_slide.h"
#include "slideshow/frm_time.h"
#include "toolkit/image.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

// The red channel steps by 60 modulo 256: picture 1 gives 60, picture 2 gives 120 and picture 5
// gives 44.
QRgb PictureColour(int number) { return qRgb(60 * number % 256, 90, 200); }

void WritePicture(const QString& path, int width) {
    QImage image(width, 1, QImage::Format_RGB32);
    image.fill(PictureColour(width));
    ASSERT_TRUE(image.save(path, "JPG"));
}

void SlideFixture::SetUp() {
    AppFixture::SetUp();
    StartProgram();
}

void SlideFixture::TearDown() {
    // FreeStrip works on frmMain, so it runs only when started_ is set.
    if (started_)
        FreeStrip();
    AppFixture::TearDown();
}

void SlideFixture::FreeStrip() {
    // Each slot is deleted and nulled and the count reset, so a later build refills the array from
    // index 0.
    for (int i = 0; i < frmMain->intThumbCount; ++i) {
        delete frmMain->imgThumb[i];
        frmMain->imgThumb[i] = nullptr;
    }
    frmMain->intThumbCount = 0;
    paths_.clear();
}

void SlideFixture::BuildStrip(int count, const QString& prefix) {
    FreeStrip();  // before its files are written again
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << ProgramDir() + prefix + QString::number(i + 1) + ".jpg";
        // Picture i+1 is i+1 pixels wide, which is how PictureNumber reads the shown number back.
        WritePicture(paths.back(), i + 1);
    }
    BuildStripOf(paths);
}

void SlideFixture::BuildStripOf(const QStringList& paths) {
    FreeStrip();
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        auto* thumbnail = new TImage(TestEngine(), frmMain);
        thumbnail->Picture()->LoadFromFile(path);
        thumbnail->SetHint(path);
        frmMain->imgThumb[i] = thumbnail;
        // The count grows with each filled slot, so FreeStrip deletes exactly the slots that hold
        // thumbnails.
        frmMain->intThumbCount = i + 1;
        paths_ << path;
    }
}

void SlideFixture::WithSlideShow(const std::function<void()>& body, const std::function<void()>& open) {
    bool ran = false;
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        ran = true;
        // The body waits for the window to be active, so simulated keys and clicks reach it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frmSlide));
        body();
        // The window is closed only if the body left it open.
        if (frmSlide->isVisible())
            frmSlide->Close();
    });
    // The timer must be started before opening, because the opening call blocks until the window
    // closes.
    inside.start(0);
    if (open)
        open();
    else
        frmMain->mnuSlideOpenClick(frmMain);
    // Stopping the timer after the opening call returns keeps it from firing later outside the
    // slide show; ran stays false in that case.
    inside.stop();
    EXPECT_TRUE(ran) << "the slide show did not open";
    EXPECT_FALSE(frmSlide->isVisible());
}

void SlideFixture::WithIntervalDialog(const std::function<void()>& open, const std::function<void()>& body) {
    bool ran = false;
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        ran = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(frmTime));
        body();
        if (frmTime->isVisible())
            frmTime->Close();
    });
    inside.start(0);
    open();
    inside.stop();
    EXPECT_TRUE(ran) << "the interval dialog did not open";
    EXPECT_FALSE(frmTime->isVisible());
}

// The native window's title is preferred, with the widget title as the fallback when no native
// window exists yet.
QString SlideFixture::Caption() const {
    // The title as the window system shows it.
    return frmSlide->windowHandle() ? frmSlide->windowHandle()->title() : frmSlide->windowTitle();
}

// This holds only for strips from BuildStrip, where picture n is n pixels wide.
int SlideFixture::PictureNumber() const { return frmSlide->imgSlide->Picture()->Width(); }
