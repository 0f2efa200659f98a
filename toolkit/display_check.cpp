/*
 * Replaces Qt's abort on a missing display by one line on stderr and exit status 1, through a
 * message handler installed at start. Qt's warnings leading up to that failure are swallowed; all
 * other messages pass to the handler that was installed before, or to stderr.
 */
#include "toolkit/display_check.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray programName;
QtMessageHandler previousHandler = nullptr;

QByteArray Reason() {
    const QByteArray display = qgetenv("DISPLAY");
    // Neither the X11 nor the Wayland variable set means no session at all; otherwise the line
    // names the display that refused, DISPLAY first.
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "no display to open windows on (DISPLAY is not set); start it inside a desktop session";
    return "cannot connect to the display " + (display.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : display);
}

// Qt's steps towards that failure, which the one line says better.
bool IsStepTowardsFailure(const QMessageLogContext& context, const QString& message) {
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    return (category == "qt.qpa.xcb" && message.contains(QStringLiteral("could not connect to display"))) ||
           (category == "qt.qpa.plugin" && message.contains(QStringLiteral("Could not load the Qt platform plugin")));
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && message.contains(QStringLiteral("no Qt platform plugin could be initialized"))) {
        std::fprintf(stderr, "%s: %s\n", programName.constData(), Reason().constData());
        // _Exit ends the process at once, so Qt never reaches its abort after the fatal message.
        std::_Exit(1);
    }
    if (IsStepTowardsFailure(context, message))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

void ExitCleanlyWithoutDisplay(const char* argv0) {
    programName = QFileInfo(QString::fromLocal8Bit(argv0)).fileName().toLocal8Bit();
    // The previous handler is kept so messages this handler does not swallow still reach it.
    previousHandler = qInstallMessageHandler(Handler);
}
