#include "about/frm_about.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "resources/glyphs.h"
#include "toolkit/application.h"
#include "toolkit/window_font.h"

// Set by CreateForm in StartUp and deleted and reset to null by ShutDown.
TfrmAbout* frmAbout = nullptr;

namespace {

// Shows its picture in full colour even inside the disabled panel, where a
// label would grey it out.
class TIconLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the pixmap unscaled at the label's top-left corner and ignores the enabled state,
    // which QLabel's own painting would honour.
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, pixmap());
    }
};

// Creates a child label at (left, top), sized to its caption in the current font; a caller that
// changes the font afterwards must size the label again.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

}  // namespace

TfrmAbout::TfrmAbout() {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("クインブリ のバージョン情報"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    // The width is the panel's 417 plus an 8-pixel margin on each side (8 + 417 + 8 = 433); the
    // height reaches the OK button's bottom (184 + 20 = 204) plus 5.
    setFixedSize(433, 209);
    HelpContext = 0;
    Position = TPosition::ScreenCenter;

    // Nothing in the panel takes focus or input, yet it all draws as usual.
    pnlMain = new TPanel(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setGeometry(8, 8, 417, 169);
    pnlMain->SetSingleBorder(true);
    pnlMain->SetBevelOuter(TPanel::TBevel::Raised);
    pnlMain->setEnabled(false);
    pnlMain->setAccessibleName(QStringLiteral("バージョン情報"));
    KeepEnabledLook(pnlMain);

    imgIcon = new TIconLabel(pnlMain);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    // This is 32 by 32 to match AppIconPixmap(32), since TIconLabel draws the pixmap unscaled.
    imgIcon->setGeometry(16, 16, 32, 32);
    imgIcon->setPixmap(AppIconPixmap(32));
    imgIcon->setAccessibleName(QStringLiteral("クインブリのアイコン"));

    lblTitle = NewLabel(pnlMain, "lblTitle", QStringLiteral("クインブリ"), 72, 16);
    lblTitle->setFont(WindowFont(27));
    // The size from NewLabel was measured in the old font, so the width is measured again, then
    // the height is fixed at 27 to match the font size.
    lblTitle->adjustSize();
    lblTitle->resize(lblTitle->width(), 27);

    lblVersion = NewLabel(pnlMain, "lblVersion", QStringLiteral("Version 1.1.0"), 160, 56);

    pnlLine = new TPanel(pnlMain);
    pnlLine->setObjectName(QStringLiteral("pnlLine"));
    // Two pixels high across the panel's full width, the raised bevel forms the line between the
    // header and the notice.
    pnlLine->setGeometry(0, 88, 417, 2);
    pnlLine->SetBevelOuter(TPanel::TBevel::Raised);

    memWarning = new QPlainTextEdit(pnlMain);
    memWarning->setObjectName(QStringLiteral("memWarning"));
    memWarning->setGeometry(16, 108, 385, 45);
    memWarning->setFrameShape(QFrame::NoFrame);
    memWarning->setReadOnly(true);
    // With no wrapping and no scroll bars, the three lines must fit 385 by 45 pixels; any longer
    // text is cut off.
    memWarning->setLineWrapMode(QPlainTextEdit::NoWrap);
    memWarning->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memWarning->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memWarning->document()->setDocumentMargin(0);
    // Both the viewport and the widget take the Button role so that the notice shares the panel's
    // background.
    memWarning->viewport()->setBackgroundRole(QPalette::Button);
    memWarning->setBackgroundRole(QPalette::Button);
    memWarning->setAccessibleName(QStringLiteral("警告"));
    memWarning->setPlainText(QStringLiteral("警告：\n"
                                            "本プログラムの著作権はクインブリの作者に帰属します。\n"
                                            "本プログラムは著作権法と国際条約で保護されています。"));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(328, 184, 97, 20);
    cmdOK->setDefault(true);
    DefaultButton = cmdOK;
    On(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(cmdOK); });
    // OK is the only control outside the disabled panel, so it is the one widget that can hold
    // focus.
    cmdOK->setFocus();
}

void TfrmAbout::cmdOKClick(QObject* /*sender*/) { Close(); }
