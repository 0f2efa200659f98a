// The end-to-end run's colour daemon: writes test profiles made by lcms2, and
// sets or removes the root window's _ICC_PROFILE as colour daemons do.
//   screen_profile write DIR      adobe.icc and p3.icc in DIR
//   screen_profile set FILE       the property holds FILE's bytes (CARDINAL, format 8)
//   screen_profile set-absurd     a property of another type and format
//   screen_profile delete
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include "tests/support/icc_profiles.h"

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int WriteProfiles(const QString& dir) {
    return Write(dir + "/adobe.icc", AdobeRgbProfile()) && Write(dir + "/p3.icc", DisplayP3Profile()) ? 0 : 1;
}

int ChangeProperty(const char* mode, const char* file) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char name[] = "_ICC_PROFILE";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return 1;
    int status = 0;
    if (std::strcmp(mode, "delete") == 0) {
        xcb_delete_property(connection, root, atom->atom);
    } else if (std::strcmp(mode, "set-absurd") == 0) {
        const std::uint32_t words[] = {1, 2, 3, 4};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_INTEGER, 32, 4, words);
    } else if (std::strcmp(mode, "set") == 0 && file) {
        QFile in(QString::fromLocal8Bit(file));
        const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        if (bytes.isEmpty())
            status = 1;
        else
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                                static_cast<std::uint32_t>(bytes.size()), bytes.constData());
    } else {
        status = 2;
    }
    std::free(atom);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // all done
    xcb_disconnect(connection);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0)
        return WriteProfiles(QString::fromLocal8Bit(argv[2]));
    if (argc >= 2)
        return ChangeProperty(argv[1], argc >= 3 ? argv[2] : nullptr);
    std::fprintf(stderr, "usage: screen_profile write DIR | set FILE | set-absurd | delete\n");
    return 2;
}
