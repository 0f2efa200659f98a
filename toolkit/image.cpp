#include "toolkit/image.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "engine/picture_engine.h"
#include "toolkit/accessible.h"
#include "toolkit/application.h"

TImage::TImage(TPictureEngine& engine, QWidget* holder)
    : QWidget(holder), picture_(std::make_unique<TPicture>()), render_(engine, [this] { update(); }) {
    // No background of its own: the holder paints beneath the box, and the box
    // paints nothing but its picture.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAutoFillBackground(false);
    setGeometry(0, 0, 105, 105);
    picture_->OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() {
    NoteShown(false);
    picture_->OnChange = nullptr;
    WatchHolder(nullptr);
}

void TImage::SetHint(const QString& hint) { ::SetHint(this, hint); }

void TImage::SetFlag(bool& flag, bool on) {
    if (flag == on)
        return;
    flag = on;
    update();
}

void TImage::SetCenter(bool on) { SetFlag(center_, on); }
void TImage::SetProportional(bool on) { SetFlag(proportional_, on); }
void TImage::SetStretch(bool on) { SetFlag(stretch_, on); }

void TImage::SetAlign(TAlign align) {
    if (align_ == align)
        return;
    align_ = align;
    WatchHolder(align_ == TAlign::Client ? parentWidget() : nullptr);
    FollowHolder();
}

QRect TImage::PlacementRect() const {
    return ::PlacementRect(picture_->Width(), picture_->Height(), width(), height(), Flags());
}

void TImage::PictureChanged() {
    render_.Reset();
    update();
}

void TImage::WatchHolder(QWidget* holder) {
    if (watchedHolder_ == holder)
        return;
    if (watchedHolder_)
        watchedHolder_->removeEventFilter(this);
    watchedHolder_ = holder;
    if (watchedHolder_)
        watchedHolder_->installEventFilter(this);
}

void TImage::FollowHolder() {
    if (align_ == TAlign::Client && parentWidget())
        setGeometry(parentWidget()->rect());
}

// A picture window's or the slide show's box may use full-size pixels, which
// the cache lets go of when no such box is shown; thumbnails never do.
void TImage::NoteShown(bool shown) {
    if (shown == countedShown_ || (shown && thumbnail_))
        return;
    countedShown_ = shown;
    TPixelUse& use = render_.Engine().PixelUse();
    shown ? use.Shown() : use.Hidden();
}

bool TImage::event(QEvent* event) {
    // Qt passes these on to the visible boxes of the window.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        render_.SetWindowUrgency(Urgency());
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        NoteShown(event->type() == QEvent::Show);
    // Moved to a screen of another ratio: the next paint renders the picture
    // again at that screen's device pixels.
    if (event->type() == QEvent::ScreenChangeInternal)
        update();
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange)
        update();
#endif
    if (event->type() == QEvent::ParentChange) {
        WatchHolder(align_ == TAlign::Client ? parentWidget() : nullptr);
        FollowHolder();
    }
    return QWidget::event(event);
}

bool TImage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedHolder_ && event->type() == QEvent::Resize)
        FollowHolder();
    return QWidget::eventFilter(watched, event);
}

// A decoding error at a JPEG image's first drawing goes to the error routine;
// this box then shows nothing in this paint, and later paints show what the
// decoding left without raising again. A box that fills its window keeps the
// full-size pixels in the cache, so that resizing re-fits without decoding.
void TImage::paintEvent(QPaintEvent* event) {
    Guard(this, [&] {
        QPainter painter(this);
        const TBoxUse use = align_ == TAlign::Client ? TBoxUse::Fitting
                            : thumbnail_               ? TBoxUse::Thumbnail
                                                       : TBoxUse::Fixed;
        render_.Paint(painter, *picture_, size(), Flags(), event->region(), use, Urgency());
    });
}

void TImage::AskForPixels(bool inView) {
    if (thumbnail_)
        render_.Ask(*picture_, size(), Flags(), devicePixelRatioF(), inView ? Urgency() : TDecodeUrgency::Ahead);
}

TDecodeUrgency TImage::Urgency() const {
    return window()->isActiveWindow() ? TDecodeUrgency::ActiveWindow : TDecodeUrgency::Visible;
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    event->accept();  // keeps the release coming to this box
}

// The second press of a double click starts no click of its own.
void TImage::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const bool clicked = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked)
        RunHandler(this, OnClick, this);
}
