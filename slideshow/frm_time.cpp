/*
 * Builds the fixed-size slide interval dialog: a slider from 1 to 10 seconds and a label
 * explaining it. FormCreate loads the slider from frmSlide's intSlideTime and FormClose writes it
 * back, so frmSlide must exist before either runs, and the slide show sees a new value only once
 * the dialog has closed.
 */
#include "slideshow/frm_time.h"

#include <QLabel>
#include <QSlider>

#include "slideshow/frm_slide.h"
#include "toolkit/accessible.h"

TfrmTime* frmTime = nullptr;

TfrmTime::TfrmTime() {
    // A fixed dialog frame with the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("スライド時間"));
    Position = TPosition::MainFormCenter;
    HelpContext = 3;
    setFixedSize(355, 97);

    tkbSlide = new QSlider(Qt::Horizontal, this);
    tkbSlide->setGeometry(8, 48, 337, 41);
    tkbSlide->setRange(1, 10);
    tkbSlide->setValue(1);
    tkbSlide->setSingleStep(1);
    // A click in the trough or a Page key moves the interval by two seconds.
    tkbSlide->setPageStep(2);
    tkbSlide->setTickPosition(QSlider::TicksBelow);
    tkbSlide->setTickInterval(1);
    SetHint(tkbSlide, QStringLiteral("スライド間隔を秒単位で設定します"));
    tkbSlide->setFocusPolicy(Qt::StrongFocus);

    lblMsg = new QLabel(QStringLiteral("スライド時間の間隔を1秒から10秒まで指定できます。"), this);
    lblMsg->move(16, 24);
    lblMsg->adjustSize();
    lblMsg->setFocusPolicy(Qt::NoFocus);
    // A screen reader says what the dialog is for as it opens.
    setAccessibleDescription(lblMsg->text());
}

void TfrmTime::FormCreate() { tkbSlide->setValue(frmSlide->intSlideTime); }

// Whatever the slider shows when the dialog closes becomes the interval; StartShow reads it at the
// next start.
void TfrmTime::FormClose() { frmSlide->intSlideTime = tkbSlide->value(); }

void TfrmTime::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // Focus goes to the slider on each showing, so the arrow keys adjust the interval at once.
    tkbSlide->setFocus();
}
