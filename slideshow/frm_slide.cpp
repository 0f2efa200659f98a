/*
 * Builds the slide show window over the main window's thumbnail strip and keeps its picture in
 * step with a scroll bar that counts from 1 to the strip's count. Every change of the bar's value,
 * whether by the user or by a timer tick, goes through scbSlideChange, which shows that
 * thumbnail's picture, sets the caption and asks the engine to decode the following picture ahead.
 * The timer only moves the bar, advancing intSlideNext and wrapping to 1. Each menu item and its
 * toolbar button share StartShow, ChooseInterval or Close, and an interval chosen in frmTime takes
 * effect at the next start.
 */
#include "slideshow/frm_slide.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "resources/glyphs.h"
#include "slideshow/frm_time.h"
#include "strip/thumb_strip.h"
#include "toolkit/accessible.h"
#include "toolkit/application.h"
#include "toolkit/help_context.h"
#include "toolkit/image.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/timer.h"
#include "toolkit/tool_bar.h"

TfrmSlide* frmSlide = nullptr;

namespace {
constexpr int ToolBarHeight = 26;
constexpr int ScrollBarHeight = 17;
constexpr int SeparatorWidth = 8;
}  // namespace

TfrmSlide::TfrmSlide(const TThumbStrip& strip) : strip_(strip.Reference()), engine_(strip.Engine()) {
    Position = TPosition::MainFormCenter;
    HelpContext = 2;
    setWindowIcon(AppIcon());
    // Glyphs 0 to 3 serve, in order, the close, start, stop and interval buttons built in
    // BuildToolBar.
    for (int i = 0; i < static_cast<int>(imgListSlide.size()); ++i)
        imgListSlide[i] = SlideGlyph(i);

    scbSlide = new TScrollBar(Qt::Horizontal, this);
    scbSlide->setFixedHeight(ScrollBarHeight);
    scbSlide->setSingleStep(1);
    // The page step is also the step of a click in the trough, which must move by 1.
    scbSlide->setPageStep(1);
    // With tracking on, dragging the thumb emits valueChanged at every position it passes, so the
    // picture follows the drag instead of changing only on release.
    scbSlide->setTracking(true);
    SetHint(scbSlide, QStringLiteral("画像を選択します"));
    scbSlide->setFocusPolicy(Qt::StrongFocus);
    On(scbSlide, &QScrollBar::valueChanged, this, [this] { scbSlideChange(scbSlide); });

    imgSlide = new TImage(engine_, this);
    imgSlide->SetCenter(true);
    imgSlide->SetProportional(true);
    imgSlide->SetStretch(true);

    BuildMenu();
    BuildToolBar();

    timSlide = new TTimer(this);
    timSlide->SetEnabled(false);
    timSlide->SetInterval(1000);
    timSlide->SetOnTimer([this] { timSlideTimer(timSlide); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mnuSlide);
    layout->addWidget(tlbMain);
    // Stretch factor 1 gives the picture all the height that the fixed-height tool bar and scroll
    // bar leave.
    layout->addWidget(imgSlide, 1);
    layout->addWidget(scbSlide);
    // Focus given to the window goes to the scroll bar, so the arrow keys step through the
    // pictures.
    setFocusProxy(scbSlide);
}

void TfrmSlide::BuildMenu() {
    mnuSlide = new QMenuBar(this);
    mnuFile = mnuSlide->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFileR = mnuFile->addAction(QStringLiteral("スライドショー開始(&R)"));
    mnuFileR->setShortcut(QKeySequence(Qt::Key_F5));
    mnuFileT = mnuFile->addAction(QStringLiteral("スライドショー終了(&T)"));
    mnuFileT->setShortcut(QKeySequence(Qt::Key_F4));
    mnuFileBar = mnuFile->addSeparator();
    mnuFileC = mnuFile->addAction(QStringLiteral("閉じる(&C)"));
    mnuView = mnuSlide->addMenu(QStringLiteral("表示(&V)"));
    mnuViewT = mnuView->addAction(QStringLiteral("スライド時間(&T)..."));
    mnuViewT->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The same help context as the interval dialog, which sets HelpContext 3.
    SetHelpContext(mnuViewT, 3);

    On(mnuFileR, &QAction::triggered, this, [this] { mnuFileRClick(mnuFileR); });
    On(mnuFileT, &QAction::triggered, this, [this] { mnuFileTClick(mnuFileT); });
    On(mnuFileC, &QAction::triggered, this, [this] { mnuFileCClick(mnuFileC); });
    On(mnuViewT, &QAction::triggered, this, [this] { mnuViewTClick(mnuViewT); });
}

void TfrmSlide::BuildToolBar() {
    tlbMain = new TToolBar(this);
    tlbMain->setFixedHeight(ToolBarHeight);
    tlbMainClose = tlbMain->AddButton(QStringLiteral("tlbMainClose"), imgListSlide[0], QStringLiteral("閉じる"));
    ToolButton1 = tlbMain->AddSeparator(QStringLiteral("ToolButton1"), SeparatorWidth);
    tlbMainSlide = tlbMain->AddButton(QStringLiteral("tlbMainSlide"), imgListSlide[1], QStringLiteral("スライドショー開始"));
    tlbMainStop = tlbMain->AddButton(QStringLiteral("tlbMainStop"), imgListSlide[2], QStringLiteral("スライドショー終了"));
    ToolButton2 = tlbMain->AddSeparator(QStringLiteral("ToolButton2"), SeparatorWidth);
    tlbMainTime = tlbMain->AddButton(QStringLiteral("tlbMainTime"), imgListSlide[3], QStringLiteral("スライド時間"));
    for (QToolButton* button : {tlbMainClose, tlbMainSlide, tlbMainStop, tlbMainTime})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);

    On(tlbMainClose, &QToolButton::clicked, this, [this] { tlbMainCloseClick(tlbMainClose); });
    On(tlbMainSlide, &QToolButton::clicked, this, [this] { tlbMainSlideClick(tlbMainSlide); });
    On(tlbMainStop, &QToolButton::clicked, this, [this] { tlbMainStopClick(tlbMainStop); });
    On(tlbMainTime, &QToolButton::clicked, this, [this] { tlbMainTimeClick(tlbMainTime); });
}

void TfrmSlide::FormCreate() {
    intSlideNext = 1;
    timSlide->SetEnabled(false);
    SetWidth(640);
    SetHeight(480);
}

void TfrmSlide::OpenAtFirstPicture() {
    const TImage* first = strip_.Thumb(0);
    if (!first)
        return;
    // Set directly because setValue(1) below emits no valueChanged when the bar already stands at
    // 1, as on a later opening, so scbSlideChange would not run.
    imgSlide->SetPicture(first->Picture());
    SetCaption(first->Hint());
    scbSlide->setMinimum(1);
    scbSlide->setMaximum(strip_.Count());
    scbSlide->setValue(1);
    // Position 1's successor, strip index 1, starts decoding while the window opens.
    PrefetchAfter(1);
    ShowModal();
}

void TfrmSlide::scbSlideChange(QObject* /*sender*/) {
    const int position = scbSlide->value();
    // Positions outside the strip name no thumbnail (only possible before the
    // first opening has set the range); there is nothing to show then.
    const TImage* thumbnail = strip_.Thumb(position - 1);
    if (!thumbnail)
        return;
    imgSlide->SetPicture(thumbnail->Picture());
    SetCaption(thumbnail->Hint());
    PrefetchAfter(position);
}

void TfrmSlide::PrefetchAfter(int position) {
    const int count = strip_.Count();
    // Positions count from 1, so strip index position is the picture after it, and the modulo
    // wraps the last to the first: with 5 pictures, position 5 prefetches index 0, which the timer
    // shows after wrapping. The empty strip is checked first to avoid a modulo by zero.
    const TImage* next = count > 0 ? strip_.Thumb(position % count) : nullptr;
    // Only one ticket is held; assigning replaces the one kept for the previous position.
    prefetch_ = next ? TBoxRender::Prefetch(engine_, *next->Picture()) : nullptr;
}

void TfrmSlide::SetCaption(const QString& path) {
    SetLiteralTitle(this, path);
    // The path also names the picture for screen readers.
    imgSlide->setAccessibleName(path);
}

// Each toolbar button does exactly what its menu item does.
void TfrmSlide::mnuFileRClick(QObject* /*sender*/) { StartShow(); }
void TfrmSlide::tlbMainSlideClick(QObject* /*sender*/) { StartShow(); }

void TfrmSlide::mnuFileTClick(QObject* /*sender*/) { timSlide->SetEnabled(false); }
void TfrmSlide::tlbMainStopClick(QObject* /*sender*/) { timSlide->SetEnabled(false); }

void TfrmSlide::mnuViewTClick(QObject* /*sender*/) { ChooseInterval(); }
void TfrmSlide::tlbMainTimeClick(QObject* /*sender*/) { ChooseInterval(); }

void TfrmSlide::mnuFileCClick(QObject* /*sender*/) { Close(); }
void TfrmSlide::tlbMainCloseClick(QObject* /*sender*/) { Close(); }

void TfrmSlide::StartShow() {
    timSlide->SetEnabled(true);
    // The interval is read from intSlideTime at each start: a setting of 3 gives 3000 ms between
    // ticks.
    timSlide->SetInterval(intSlideTime * 1000);
}

void TfrmSlide::ChooseInterval() {
    // Stopped so no tick moves the pictures while the modal dialog is open; the show stays stopped
    // until started again, then with the new interval.
    timSlide->SetEnabled(false);
    frmTime->ShowModal();
}

void TfrmSlide::timSlideTimer(QObject* /*sender*/) {
    // Changing the bar's value runs scbSlideChange, which shows the picture; setting the value it
    // already has emits nothing.
    scbSlide->setValue(intSlideNext);
    intSlideNext += 1;
    // Wraps past the last position: with 3 pictures the ticks select 1, 2, 3, 1, 2 and so on.
    if (intSlideNext > scbSlide->maximum())
        intSlideNext = 1;
}

void TfrmSlide::FormClose() {
    timSlide->SetEnabled(false);
    // Releases the prefetch ticket, so the closed window holds no decoding request.
    prefetch_.reset();
}

void TfrmSlide::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // Focus goes to the bar each time the window shows, so the arrow keys work at once.
    scbSlide->setFocus();
}
