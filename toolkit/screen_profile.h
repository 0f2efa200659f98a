#pragma once
// TScreenProfile: the colour profile the X screen publishes for itself (the
// root window's _ICC_PROFILE property, which colour daemons set from the
// monitor's calibration), and its changes. Only the bytes: what they mean is
// the engine's business.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>

class TScreenProfile : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Reads the property and watches it from now on. Without an X11
    // connection (another platform, the offscreen one) there is never a profile.
    explicit TScreenProfile(QObject* owner = nullptr);
    ~TScreenProfile() override;
    TScreenProfile(const TScreenProfile&) = delete;
    TScreenProfile& operator=(const TScreenProfile&) = delete;

    // The property's bytes; empty when there is none, or when it is no
    // string of bytes (format 8) or larger than any profile we would use.
    const QByteArray& Bytes() const { return bytes_; }

    // Runs inside the guard when the bytes have changed.
    std::function<void()> OnChange;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QByteArray Read() const;
    void ReadAgain();

    void* connection_ = nullptr;  // xcb_connection_t, Qt's
    std::uint32_t root_ = 0;      // xcb_window_t
    std::uint32_t atom_ = 0;      // xcb_atom_t of _ICC_PROFILE
    bool readPending_ = false;
    QByteArray bytes_;
};
