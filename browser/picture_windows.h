#pragma once
// The picture windows opened from the thumbnail strip: at most 300, kept in
// opening order until close-all or a rebuild of the strip frees them, shown
// or hidden by their close box.

#include <QList>
#include <array>
#include <cstdint>

class QAction;
class QWidget;
class TForm;
class TImage;
class TThumbStrip;

class TPictureWindows {
public:
    static constexpr int MaxPictures = 300;

    explicit TPictureWindows(QWidget* owner) : owner_(owner) {}
    TPictureWindows(const TPictureWindows&) = delete;
    TPictureWindows& operator=(const TPictureWindows&) = delete;

    // Entries 0 to intViewCount - 1 are the windows opened so far.
    std::array<TForm*, MaxPictures> frmView{};
    std::int32_t intViewCount = 0;

    // Opens one window for thumbnail, or shows the limit message when 300 exist.
    void Open(const TImage& thumbnail);
    // Opens a window for every thumbnail of strip, in strip order, up to the limit.
    void OpenAll(const TThumbStrip& strip);
    // Frees every window, shown or hidden.
    void CloseAll();

    // Windows opened from now on also answer the shortcuts of these actions.
    void ShareActions(QList<QAction*> actions) { shared_ = std::move(actions); }

private:
    bool IsFull() const { return intViewCount > MaxPictures - 1; }

    QWidget* owner_ = nullptr;
    QList<QAction*> shared_;
};
