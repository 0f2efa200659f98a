#pragma once
// TfrmSlide: the slide show window. Shows the pictures of the thumbnail strip
// one at a time, stepped by its scroll bar or advanced by its timer.

#include <QIcon>
#include <array>
#include <cstdint>

#include "engine/decode_scheduler.h"
#include "strip/thumb_strip.h"
#include "toolkit/form.h"

class QAction;
class QMenu;
class QMenuBar;
class QScrollBar;
class QToolButton;
class TImage;
class TTimer;
class TToolBar;

class TfrmSlide : public TForm {
    Q_OBJECT
public:
    // strip: the main window's thumbnail strip, whose pictures it shows.
    explicit TfrmSlide(const TThumbStrip& strip);
    void FormCreate();
    // Shows the strip's first picture, with the scroll bar over the whole
    // strip, and opens the window modally; nothing while the strip is empty.
    void OpenAtFirstPicture();
    // The caption: the full path of the picture shown.
    void SetCaption(const QString& path);

    // Shows the picture of the thumbnail at the scroll bar's position (which counts from 1).
    void scbSlideChange(QObject* sender);
    // Has the picture after position decoded ahead, so that the next tick
    // shows it at once.
    void PrefetchAfter(int position);
    void mnuFileRClick(QObject* sender);  // start
    void mnuFileTClick(QObject* sender);  // stop
    void mnuViewTClick(QObject* sender);  // interval dialog
    void mnuFileCClick(QObject* sender);  // close
    void timSlideTimer(QObject* sender);
    void tlbMainCloseClick(QObject* sender);
    void tlbMainSlideClick(QObject* sender);
    void tlbMainStopClick(QObject* sender);
    void tlbMainTimeClick(QObject* sender);

    QScrollBar* scbSlide = nullptr;
    TImage* imgSlide = nullptr;
    QMenuBar* mnuSlide = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileC = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewT = nullptr;
    std::array<QIcon, 4> imgListSlide;
    TToolBar* tlbMain = nullptr;
    QToolButton* tlbMainSlide = nullptr;
    QWidget* ToolButton2 = nullptr;
    QToolButton* tlbMainStop = nullptr;
    QWidget* ToolButton1 = nullptr;
    QToolButton* tlbMainTime = nullptr;
    QAction* mnuFileR = nullptr;
    QAction* mnuFileBar = nullptr;
    TTimer* timSlide = nullptr;
    QToolButton* tlbMainClose = nullptr;
    QAction* mnuFileT = nullptr;

    // The scroll position the next tick selects; only ticks advance it.
    std::int32_t intSlideNext = 1;
    // The slide interval in whole seconds, 1 to 10; chosen in frmTime.
    std::int32_t intSlideTime = 1;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    void StartShow();
    void ChooseInterval();

    const TThumbStrip::TReference strip_;
    TPictureEngine& engine_;
    TDecodeTicketPtr prefetch_;
};

extern TfrmSlide* frmSlide;
