#include "app/state_file.h"

#include <QLineEdit>
#include <algorithm>

#include "app/desktop_bounds.h"
#include "app/state_location.h"
#include "browser/frm_main.h"
#include "base/file_names.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/ini_file.h"

namespace {

const QByteArray kWindows = QByteArrayLiteral("WINDOWS");
const QByteArray kTop = QByteArrayLiteral("TOP");
const QByteArray kLeft = QByteArrayLiteral("LEFT");
const QByteArray kHeight = QByteArrayLiteral("HEIGHT");
const QByteArray kWidth = QByteArrayLiteral("WIDTH");
const QByteArray kDirectory = QByteArrayLiteral("DIRECTORY");

// The window's minimum size: what a first start opens at.
constexpr int kDefaultHeight = 300;
constexpr int kDefaultWidth = 400;

QString StatePath(const TfrmMain& form) { return StateFilePath(form.strAppDir); }

}  // namespace

void RestoreState(TfrmMain& form) {
    QString folder;
    int top = 0;
    int left = 0;
    int height = kDefaultHeight;
    int width = kDefaultWidth;
    {
        const TIniFile ini(StatePath(form));
        top = ini.ReadInteger(kWindows, kTop, 0);
        left = ini.ReadInteger(kWindows, kLeft, 0);
        height = ini.ReadInteger(kWindows, kHeight, kDefaultHeight);
        width = ini.ReadInteger(kWindows, kWidth, kDefaultWidth);
        folder = ini.ReadString(kDirectory, kDirectory, form.trvDir->CurrentFolder());
    }
    // Within the window's size limits, and then within the desktop that
    // exists now: corrupt or stale bounds must not make a window larger than
    // the screens (which can exhaust memory) or one that cannot be grabbed.
    const TWindowBounds shown = LimitToDesktop(
        {left, top, std::max(width, kDefaultWidth), std::max(height, kDefaultHeight)}, AvailableScreenAreas());
    form.SetTop(shown.top);
    form.SetLeft(shown.left);
    form.SetHeight(shown.height);
    form.SetWidth(shown.width);
    form.trvDir->SetCurrentFolder(folder);
    form.txtPath->setText(form.trvDir->CurrentFolder());
}

void SaveState(const TfrmMain& form, const TIniFile::TContentsWriter& writer) {
    // Outer bounds as the window last had them; a maximised window gives its
    // maximised bounds, a minimised one those it had before.
    const int top = form.Top();
    const int left = form.Left();
    const int height = form.Height();
    const int width = form.Width();
    // One replacement of the whole file: a crash, a kill or a second copy
    // ending at the same time never leaves a mixture of old and new values.
    const auto number = [](int value) { return QByteArray::number(value); };
    TIniFile ini(StatePath(form), writer);
    PrepareStateFolder(ini.FileName());
    ini.WriteValues({
        {kWindows, kTop, number(top)},
        {kWindows, kLeft, number(left)},
        {kWindows, kHeight, number(height)},
        {kWindows, kWidth, number(width)},
        {kDirectory, kDirectory, EncodeFileName(form.trvDir->CurrentFolder())},
    });
}
