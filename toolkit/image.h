#pragma once
// TImage: the picture box. A child element without a native window of its own
// that paints its picture on its holder, placed by the fitting rule.

#include <QCursor>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "engine/box_render.h"
#include "picture/picture.h"
#include "drawing/placement.h"

class TImage : public QWidget {
    Q_OBJECT
public:
    enum class TAlign { None, Client };

    // 105 x 105 at 0, 0; engine decodes its JPEG pictures and outlives it.
    explicit TImage(TPictureEngine& engine, QWidget* holder = nullptr);
    ~TImage() override;

    // Owned by the box; loading or assigning it repaints the box.
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(const TPicture* source) { picture_->Assign(source); }

    bool Center() const { return center_; }
    bool Proportional() const { return proportional_; }
    bool Stretch() const { return stretch_; }
    // Setting the current value does nothing; a change repaints the box.
    void SetCenter(bool on);
    void SetProportional(bool on);
    void SetStretch(bool on);

    // A thumbnail keeps what it renders across rebuilds and runs; set before it is shown.
    void SetThumbnail(bool on) { thumbnail_ = on; }

    // alClient: the box always covers its holder's whole client area.
    void SetAlign(TAlign align);
    TAlign Align() const { return align_; }

    QString Hint() const { return toolTip(); }
    // The tooltip, and what a screen reader says of the box (see accessible.h).
    void SetHint(const QString& hint);

    QCursor Cursor() const { return cursor(); }
    void SetCursor(const QCursor& shape) { setCursor(shape); }

    // Press and release of the left button over the same box. A double click
    // clicks once.
    std::function<void(TImage* sender)> OnClick;

    // The placement rectangle in box coordinates for the current picture, size and flags.
    QRect PlacementRect() const;

    // The box is out of view: its pending decoding is no longer wanted. It
    // asks again when it is painted.
    void DropPendingDecoding() { render_.Cancel(); }
    // A thumbnail asks for its pixels before it is painted: at the box's own
    // urgency when it is in view, at the lowest when it is just beyond.
    void AskForPixels(bool inView);
    // A decoding asked for by this box is still under way.
    bool DecodingPending() const { return render_.Waiting(); }
    TPictureEngine& Engine() const { return render_.Engine(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPlacementFlags Flags() const { return {center_, proportional_, stretch_}; }
    TDecodeUrgency Urgency() const;
    void SetFlag(bool& flag, bool on);
    void NoteShown(bool shown);
    void PictureChanged();
    void WatchHolder(QWidget* holder);
    void FollowHolder();

    std::unique_ptr<TPicture> picture_;
    TBoxRender render_;
    bool center_ = false;
    bool proportional_ = false;
    bool stretch_ = false;
    bool pressed_ = false;
    bool thumbnail_ = false;
    bool countedShown_ = false;  // told the engine's pixel use that it is shown
    TAlign align_ = TAlign::None;
    QWidget* watchedHolder_ = nullptr;
};
