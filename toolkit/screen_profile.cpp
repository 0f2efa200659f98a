/*
 * Keeps a copy of the colour profile that the X11 screen publishes in the root window's
 * _ICC_PROFILE property, and reports when it changes. The constructor finds the X connection and
 * first screen, interns the atom and asks for property-change events on the root. It then installs
 * itself as a native event filter and reads the current bytes. Without X, a screen or the atom it
 * stays idle with empty bytes. A matching PropertyNotify queues one ReadAgain, which re-reads the
 * property and calls OnChange only when the bytes differ.
 */
#include "toolkit/screen_profile.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

#include "colour/icc_chunks.h"
#include "toolkit/application.h"

namespace {

constexpr char kPropertyName[] = "_ICC_PROFILE";

// Replies of xcb are the caller's to free.
struct TFreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFreeReply>;

xcb_connection_t* XcbConnection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    // XCB_ATOM_NONE when the request fails, which the constructor takes as a reason to stay idle.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Qt selects the root window's property changes itself; adding to what it
// selected keeps its own events coming.
void WatchRootProperties(xcb_connection_t* connection, xcb_window_t root) {
    const TReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr));
    if (!attributes)
        return;
    // your_event_mask is this client's current selection on the root, so ORing the new bit keeps
    // it.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

}  // namespace

TScreenProfile::TScreenProfile(QObject* owner) : QObject(owner) {
    xcb_connection_t* connection = XcbConnection();
    if (!connection)
        return;
    // Only the first screen's root window is watched.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    connection_ = connection;
    root_ = screen->root;
    atom_ = InternAtom(connection, kPropertyName);
    if (atom_ == XCB_ATOM_NONE)
        return;
    WatchRootProperties(connection, root_);
    QCoreApplication::instance()->installNativeEventFilter(this);
    bytes_ = Read();
}

TScreenProfile::~TScreenProfile() {
    // The filter was installed only when the atom was found, and the application may already be
    // gone at shutdown.
    if (atom_ != XCB_ATOM_NONE && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

QByteArray TScreenProfile::Read() const {
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    // Asked for one byte more than any profile we use: a longer one is refused
    // without being read whole.
    constexpr std::uint32_t kWords = kMaxEmbeddedProfileBytes / 4 + 1;
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root_, atom_, XCB_ATOM_CARDINAL, 0, kWords), nullptr));
    // A nonzero bytes_after means the property is longer than requested. A wrong type or element
    // size is refused as well, so the result is either empty or a whole profile.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 8 || reply->bytes_after != 0)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    if (length <= 0 || static_cast<std::size_t>(length) > kMaxEmbeddedProfileBytes)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

bool TScreenProfile::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it off accepts those too.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    // While a read is queued, further events are ignored. The flag is cleared at the start of
    // ReadAgain, so an event arriving during the read queues another one. Returning false lets Qt
    // handle every event as well.
    if (notify->window != root_ || notify->atom != atom_ || readPending_)
        return false;
    // Read after the event is handled, not from inside Qt's event reading;
    // a burst of changes is read once.
    readPending_ = true;
    QMetaObject::invokeMethod(this, [this] { ReadAgain(); }, Qt::QueuedConnection);
    return false;
}

void TScreenProfile::ReadAgain() {
    readPending_ = false;
    Guard(this, [this] {
        QByteArray bytes = Read();
        // The same profile set again produces no OnChange call.
        if (bytes == bytes_)
            return;
        bytes_ = std::move(bytes);
        if (OnChange)
            OnChange();
    });
}
