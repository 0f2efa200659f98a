/*
 * Builds the main window and routes its commands: a menu bar and a toolbar whose buttons call the
 * same handlers, a drive and folder tree on the left, a file list on the right, and the thumbnail
 * strip above the status bar at the bottom. A folder change updates the path box and resets the
 * count. A click in the list runs ShowThumbnails, which closes the open views, rebuilds the strip
 * from the selected paths and shows the new count. Dropped files are opened through OpenPaths once
 * the drop has ended. Saving and restoring the window's state is left to the optional callbacks in
 * site_: FormCreate restores it and the destructor saves it.
 */
#include "browser/frm_main.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "about/frm_about.h"
#include "browser/path_opening.h"
#include "base/file_names.h"
#include "resources/glyphs.h"
#include "slideshow/frm_slide.h"
#include "toolkit/accessible.h"
#include "toolkit/align_layout.h"
#include "toolkit/application.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/drive_combo_box.h"
#include "toolkit/error_log.h"
#include "toolkit/file_list_box.h"
#include "toolkit/panel.h"
#include "toolkit/splitter.h"
#include "toolkit/tool_bar.h"
#include "toolkit/window_font.h"

// The main window that other code reaches through this pointer; it is null until it is assigned.
TfrmMain* frmMain = nullptr;

namespace {

// Fixed sizes in pixels, each given to an align layout as the part's height or width along the
// edge it is docked to.
constexpr int ToolBarHeight = 26;
constexpr int StatusBarHeight = 22;
constexpr int StripHeight = 152;
constexpr int TreeWidth = 169;
constexpr int SplitterWidth = 4;
constexpr int DriveBarHeight = 23;
constexpr int PathBarHeight = 22;

// Shown after the rebuild when Strip.Rebuild reports that not every selected file got a thumbnail.
const QString kThumbLimitMessage = QStringLiteral("サムネイルに表示できる画像は300枚までです。");
// Appended to a count for the status bar, so 3 selected files show as "3" followed by this text.
const QString kSelectedSuffix = QStringLiteral(" 個の画像ファイルを選択");

// spokenName: what a screen reader calls the pane, which shows no caption.
TPanel* NewPanel(QWidget* parent, const char* name, const QString& spokenName) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setAccessibleName(spokenName);
    return panel;
}

// The wait pointer while a rebuild reads files; the event loop does not run meanwhile.
class TBusyPointer {
public:
    // The pointer is set once here and restored once in the destructor; copying is deleted so that
    // no copy can restore it a second time.
    TBusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyPointer() { QApplication::restoreOverrideCursor(); }
    TBusyPointer(const TBusyPointer&) = delete;
    TBusyPointer& operator=(const TBusyPointer&) = delete;
};

}  // namespace

// The order of building matters: the menu bar must exist before ClientArea takes the rest of the
// window, and the panes are docked into ClientArea only after the toolbar and the strip. The
// starting bounds equal the minimum size of 400 x 300.
TfrmMain::TfrmMain(TPictureEngine& engine, TProgramSite site) : site_(std::move(site)), Strip(engine) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("クインブリ"));
    setWindowIcon(AppIcon());
    HelpContext = 1;

    windowLayout_ = new TAlignLayout(this);
    BuildMenus();
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    windowLayout_->Add(ClientArea, TAlign::Client);

    clientLayout_ = new TAlignLayout(ClientArea);
    BuildToolBar();
    BuildStrip();
    BuildPanes();

    setAcceptDrops(true);
    setTabOrder(trvDir, cboDrv);
    setTabOrder(cboDrv, lstFile);
    trvDir->setFocus();

    SetMinimumOuterSize(400, 300);
    SetBounds(0, 0, 400, 300);
}

// The window's state is saved through the site's callback, if there is one, when the window is
// destroyed.
TfrmMain::~TfrmMain() {
    Guard(this, [this] { FormDestroy(); });
}

// A menu item runs its handler only while ShortcutsAccepted holds, so its shortcut does nothing
// while a modal window is open. menuCommandRun is emitted before the handler runs, and the item
// itself is passed as the sender.
QAction* TfrmMain::AddMenuItem(QMenu* menu, const QString& caption, void (TfrmMain::*handler)(QObject*)) {
    QAction* item = menu->addAction(caption);
    On(item, &QAction::triggered, this, [this, item, handler] {
        if (!ShortcutsAccepted())
            return;
        emit menuCommandRun(item);
        (this->*handler)(item);
    });
    return item;
}

void TfrmMain::BuildMenus() {
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // Keeps the bar inside the window, so that its sizeHint height can be docked at the top by the
    // window layout.
    mnuMain->setNativeMenuBar(false);
    auto addMenu = [this](const QString& caption) {
        QMenu* menu = mnuMain->addMenu(caption);
        menu->setFont(WindowFont());
        return menu;
    };

    mnuFile = addMenu(QStringLiteral("ファイル(&F)"));
    mnuFileX = AddMenuItem(mnuFile, QStringLiteral("終了(&X)"), &TfrmMain::mnuFileXClick);

    mnuImg = addMenu(QStringLiteral("イメージ(&I)"));
    mnuImgOpen = AddMenuItem(mnuImg, QStringLiteral("すべて開く(&O)..."), &TfrmMain::mnuImgOpenClick);
    mnuImgOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuImgC = AddMenuItem(mnuImg, QStringLiteral("すべて閉じる(&C)"), &TfrmMain::mnuImgCClick);
    // Ctrl+Z closes every open picture view; it does not undo anything.
    mnuImgC->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

    mnuSlide = addMenu(QStringLiteral("スライドショー(&S)"));
    mnuSlideOpen = AddMenuItem(mnuSlide, QStringLiteral("開く(&O)..."), &TfrmMain::mnuSlideOpenClick);
    mnuSlideOpen->setShortcut(QKeySequence(Qt::Key_F5));

    mnuHelp = addMenu(QStringLiteral("ヘルプ(&H)"));
    mnuHelpH = AddMenuItem(mnuHelp, QStringLiteral("ヘルプ(&H)..."), &TfrmMain::mnuHelpHClick);
    mnuHelpC = AddMenuItem(mnuHelp, QStringLiteral("トピックの検索(&C)..."), &TfrmMain::mnuHelpCClick);
    mnuHelpBar = mnuHelp->addSeparator();
    mnuHelpA = AddMenuItem(mnuHelp, QStringLiteral("バージョン情報(&A)..."), &TfrmMain::mnuHelpAClick);

    windowLayout_->Add(mnuMain, TAlign::Top, mnuMain->sizeHint().height());
    // This must run last, because the shared actions are created by the AddMenuItem calls above.
    Views.ShareActions(SharedShortcuts());
}

void TfrmMain::BuildToolBar() {
    tlbMain = new TToolBar(ClientArea);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMainEnd = tlbMain->AddButton(QStringLiteral("tlbMainEnd"), MainGlyph(0), QStringLiteral("終了"));
    ToolButton2 = tlbMain->AddSeparator(QStringLiteral("ToolButton2"));
    tlbMainOpen = tlbMain->AddButton(QStringLiteral("tlbMainOpen"), MainGlyph(1), QStringLiteral("すべて開く"));
    tlbMainClose = tlbMain->AddButton(QStringLiteral("tlbMainClose"), MainGlyph(2), QStringLiteral("すべて閉じる"));
    ToolButton1 = tlbMain->AddSeparator(QStringLiteral("ToolButton1"));
    tlbMainSlide = tlbMain->AddButton(QStringLiteral("tlbMainSlide"), MainGlyph(3), QStringLiteral("開く"));
    clientLayout_->Add(tlbMain, TAlign::Top, ToolBarHeight);

    On(tlbMainEnd, &QToolButton::clicked, this, [this] { tlbMainEndClick(tlbMainEnd); });
    On(tlbMainOpen, &QToolButton::clicked, this, [this] { tlbMainOpenClick(tlbMainOpen); });
    On(tlbMainClose, &QToolButton::clicked, this, [this] { tlbMainCloseClick(tlbMainClose); });
    On(tlbMainSlide, &QToolButton::clicked, this, [this] { tlbMainSlideClick(tlbMainSlide); });
}

// The strip and the status bar below it.
void TfrmMain::BuildStrip() {
    stbMain = new QStatusBar(ClientArea);
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(true);
    QPalette statusColours = stbMain->palette();
    // The status text is drawn in the palette's button-text colour instead of the window-text
    // colour.
    statusColours.setColor(QPalette::WindowText, statusColours.color(QPalette::ButtonText));
    stbMain->setPalette(statusColours);
    stbMain->showMessage(QString::number(0) + kSelectedSuffix);
    clientLayout_->Add(stbMain, TAlign::Bottom, StatusBarHeight);

    scbGrh = new QScrollArea(ClientArea);
    scbGrh->setObjectName(QStringLiteral("scbGrh"));
    scbGrh->setFrameShape(QFrame::NoFrame);
    scbGrh->setFocusPolicy(Qt::NoFocus);
    // The content keeps whatever size the strip gives it, and it starts at 0 x 0, so the scroll
    // bar has no range until the first rebuild.
    scbGrh->setWidgetResizable(false);
    SetHint(scbGrh, QStringLiteral("画像をクリックすると、別ウィンドウに大きく表示されます"));
    scbGrh->setAccessibleName(QStringLiteral("サムネイル"));
    scbGrhContent = new QWidget;
    scbGrhContent->setObjectName(QStringLiteral("scbGrhContent"));
    scbGrhContent->resize(0, 0);
    scbGrh->setWidget(scbGrhContent);
    clientLayout_->Add(scbGrh, TAlign::Bottom, StripHeight);
    // Each change of the horizontal position tells the strip that its visible part has moved,
    // whether the user scrolled or code set the value (as PageThrough does).
    On(scbGrh->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        Strip.ViewChanged(*scbGrh);
    });
}

void TfrmMain::BuildPanes() {
    pnlTree = NewPanel(ClientArea, "pnlTree", QStringLiteral("ドライブとフォルダ"));
    clientLayout_->Add(pnlTree, TAlign::Left, TreeWidth);
    auto* treeLayout = new TAlignLayout(pnlTree);
    pnlDrv = NewPanel(pnlTree, "pnlDrv", QStringLiteral("ドライブ"));
    treeLayout->Add(pnlDrv, TAlign::Top, DriveBarHeight);
    cboDrv = new TDriveComboBox(pnlDrv);
    cboDrv->setObjectName(QStringLiteral("cboDrv"));
    // This width is only the starting one; AdjustBarWidths later stretches the combo box to
    // pnlDrv's width.
    cboDrv->setGeometry(0, 2, TreeWidth, 19);
    SetHint(cboDrv, QStringLiteral("画像のあるドライブを指定します"));
    trvDir = new TDirectoryListBox(pnlTree);
    trvDir->setObjectName(QStringLiteral("trvDir"));
    SetHint(trvDir, QStringLiteral("画像のあるディレクトリを指定します"));
    treeLayout->Add(trvDir, TAlign::Client);

    // The splitter is docked after the tree, so it sits between the tree and the file list. Moving
    // it widens the drive and path bars again.
    splMain = new TSplitter(ClientArea, clientLayout_, SplitterWidth);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->OnMoved = [this] { splMainMoved(splMain); };

    pnlList = NewPanel(ClientArea, "pnlList", QStringLiteral("画像ファイル"));
    clientLayout_->Add(pnlList, TAlign::Client);
    auto* listLayout = new TAlignLayout(pnlList);
    pnlPath = NewPanel(pnlList, "pnlPath", QStringLiteral("現在のフォルダ"));
    // The disabled panel keeps the path box read-only, and KeepEnabledLook stops it from looking
    // greyed out.
    pnlPath->setEnabled(false);
    KeepEnabledLook(pnlPath);
    listLayout->Add(pnlPath, TAlign::Top, PathBarHeight);
    txtPath = new QLineEdit(pnlPath);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setGeometry(0, 1, 219, 21);
    SetHint(txtPath, QStringLiteral("現在のフォルダを表示します"));
    lstFile = new TFileListBox(pnlList);
    lstFile->setObjectName(QStringLiteral("lstFile"));
    // Only files ending in .bmp, .jpg or .jpeg are listed, so only those can be selected for the
    // strip.
    lstFile->SetMask(QStringLiteral("*.bmp;*.jpg;*.jpeg"));
    SetHint(lstFile, QStringLiteral("選択した画像をサムネイル表示します"));
    listLayout->Add(lstFile, TAlign::Client);

    LinkPanes();
}

void TfrmMain::LinkPanes() {
    // This sets up a chain: a drive choice moves the folder list, and a folder change refills the
    // file list.
    cboDrv->SetDirList(trvDir);
    trvDir->SetFileList(lstFile);
    trvDir->OnChange = [this] { trvDirChange(trvDir); };
    lstFile->OnClick = [this] { lstFileClick(lstFile); };
}

void TfrmMain::FormCreate() {
    Application->OnException = [this](QObject* sender, const Exception& error) { IgnoreException(sender, error); };
    intThumbCount = 0;
    intViewCount = 0;
    // An empty programFolder in the site means the program's own folder. The result always ends in
    // a slash, so "/opt/q" becomes "/opt/q/" and the help file name can be appended to it
    // directly.
    strAppDir = site_.programFolder.isEmpty() ? ProgramFolder() : site_.programFolder;
    if (!strAppDir.endsWith(u'/'))
        strAppDir += u'/';
    Application->HelpFile = strAppDir + HelpFileName.toString();
    if (site_.restoreState)
        site_.restoreState(*this);
}

void TfrmMain::FormDestroy() {
    if (site_.saveState)
        site_.saveState(*this);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    // The layout is realigned before FormResize, so that pnlDrv and pnlPath already have their new
    // widths when the bars are stretched to them.
    windowLayout_->Realign();
    Guard(this, [this] { FormResize(); });
}

void TfrmMain::FormResize() { AdjustBarWidths(); }

void TfrmMain::splMainMoved(QObject* /*sender*/) { AdjustBarWidths(); }

// The combo box and the path box are placed by fixed geometry rather than by a layout, so they are
// widened by hand after every resize and every splitter move.
void TfrmMain::AdjustBarWidths() {
    cboDrv->resize(pnlDrv->width(), cboDrv->height());
    txtPath->resize(pnlPath->width(), txtPath->height());
}

// Each toolbar button does exactly what its menu item does.
void TfrmMain::mnuFileXClick(QObject* /*sender*/) { Close(); }
void TfrmMain::tlbMainEndClick(QObject* /*sender*/) { Close(); }

void TfrmMain::mnuImgOpenClick(QObject* /*sender*/) { Views.OpenAll(Strip); }
void TfrmMain::tlbMainOpenClick(QObject* /*sender*/) { Views.OpenAll(Strip); }

void TfrmMain::mnuImgCClick(QObject* /*sender*/) { Views.CloseAll(); }
void TfrmMain::tlbMainCloseClick(QObject* /*sender*/) { Views.CloseAll(); }

void TfrmMain::mnuSlideOpenClick(QObject* /*sender*/) { frmSlide->OpenAtFirstPicture(); }
void TfrmMain::tlbMainSlideClick(QObject* /*sender*/) { frmSlide->OpenAtFirstPicture(); }

void TfrmMain::mnuHelpHClick(QObject* /*sender*/) { Application->HelpCommand(HELP_CONTENTS, 0); }
void TfrmMain::mnuHelpCClick(QObject* /*sender*/) { Application->HelpCommand(HELP_FINDER, 0); }
void TfrmMain::mnuHelpAClick(QObject* /*sender*/) { frmAbout->ShowModal(); }

void TfrmMain::NewImgClick(TImage* sender) { Views.Open(*sender); }

void TfrmMain::trvDirChange(QObject* /*sender*/) {
    txtPath->setText(trvDir->CurrentFolder());
    stbMain->showMessage(QString::number(0) + kSelectedSuffix);
}

void TfrmMain::lstFileClick(QObject* /*sender*/) { ShowThumbnails(); }

void TfrmMain::ShowThumbnails() {
    bool complete = true;
    {
        TBusyPointer busy;
        Views.CloseAll();
        complete = Strip.Rebuild(*scbGrh, SelectedPaths(), [this](TImage* sender) { NewImgClick(sender); });
    }
    if (!complete)
        Application->MessageBox(kThumbLimitMessage);
    // The count shown is the number of boxes the strip actually built, which can be fewer than the
    // number of selected files.
    stbMain->showMessage(QString::number(Strip.intThumbCount) + kSelectedSuffix);
}

// The selected files in list order. No normalisation: a file in "/" gets two
// separators in a row.
QStringList TfrmMain::SelectedPaths() const {
    QStringList paths;
    const int items = lstFile->count();
    for (int k = 0; k < items; ++k)
        if (lstFile->Selected(k))
            paths << trvDir->CurrentFolder() + u'/' + lstFile->Item(k);
    return paths;
}

void TfrmMain::OpenPaths(const QStringList& paths) { OpenPathsIn(*trvDir, *lstFile, paths); }

void TfrmMain::FormDragOver(QDragMoveEvent* event) { TakeDrop(event); }

void TfrmMain::FormDragDrop(QDropEvent* event) {
    // A drag that TakeDrop refuses is ignored.
    if (!TakeDrop(event))
        return;
    // After the drop is over: the file manager waits for its end, and building
    // the strip may bring up the limit message.
    const QStringList existing = ExistingDroppedPaths(event);
    // The list is copied into the lambda, and the timer of 0 ms runs it after this handler
    // returns. The drop event may no longer exist by then, which is why the paths are read out of
    // it first.
    QTimer::singleShot(0, this, [this, existing] { Guard(this, [&] { OpenPaths(existing); }); });
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    Guard(this, [&] { FormDragOver(event); });
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
    Guard(this, [&] { FormDragOver(event); });
}

void TfrmMain::dropEvent(QDropEvent* event) {
    Guard(this, [&] { FormDragDrop(event); });
}

// A modal window (slide show, interval dialog, about box, message box) holds
// the program; until it closes the main menu's commands wait.
bool TfrmMain::ShortcutsAccepted() const { return isEnabled() && !QApplication::activeModalWidget(); }

// These three actions are the ones shared with the views and with any window passed to
// ShareShortcutsWith, so their shortcuts also work there.
QList<QAction*> TfrmMain::SharedShortcuts() const { return {mnuImgOpen, mnuImgC, mnuSlideOpen}; }

void TfrmMain::ShareShortcutsWith(QWidget* window) {
    // A null window is skipped.
    if (window)
        window->addActions(SharedShortcuts());
}

// Nothing reaches the user; the error is only traced.
void TfrmMain::IgnoreException(QObject* sender, const Exception& error) { LogDroppedError(sender, error); }
