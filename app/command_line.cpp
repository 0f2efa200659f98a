/*
 * Reads argv before QApplication exists and sorts it into one of four actions: run with the listed
 * paths, show help, show the version, or report an unknown option. Qt's own options, with their
 * values, are passed over so that QApplication still receives them. main answers any action other
 * than a run through AnswerCommandLine and then exits with its status. For a run, it filters the
 * paths through ExistingPaths and calls PreferX11Platform, both before it creates the application.
 */
#include "app/command_line.h"

#include <QSet>
#include <cstring>
#include <ostream>

#include "base/file_names.h"

namespace {

// Qt's command-line options, without their leading "-" (Qt takes "--name" too).
const QSet<QString> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowicon",  "icon", "qwindowtitle", "title", "display", "name", "session", "style", "stylesheet",
};
// These Qt options take no value, so nothing after them is skipped.
const QSet<QString> kQtFlags = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

const char kUsage[] = "Usage: quimbly [--help | --version] [PATH...]\n";

const char kHelp[] =
    "Show BMP and JPEG pictures as thumbnails and open each one in a window of\n"
    "its own, scaled to fit.\n"
    "\n"
    "  PATH       a folder: start in it instead of the folder shown last;\n"
    "             picture files: start in the first file's folder with those\n"
    "             of the files that lie in it selected and shown as thumbnails\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Qt's standard options (-platform, -display, -style, ...) are accepted.\n";

// The option's name without its dashes and any "=value"; empty for a non-option.
QString OptionName(const QString& argument) {
    // "-" and arguments that do not start with a dash give an empty name. For "--style=fusion",
    // mid(2) gives "style=fusion" and indexOf('=') gives 5, so the name is "style". Without an
    // "=", indexOf returns -1 and left(-1) keeps the whole string.
    if (argument.size() < 2 || !argument.startsWith(u'-'))
        return {};
    QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    return name.left(name.indexOf(u'='));
}

}  // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    TCommandLine command;
    bool pathsOnly = false;
    // Index 0 is the program's name.
    for (int i = 1; i < argc; ++i) {
        // Decoding keeps bytes that are not valid UTF-8, so the name can be turned back into the
        // same bytes.
        const QString argument = DecodeFileName(argv[i]);
        // After "--", every argument is a path, even one that starts with a dash; a lone "-" is
        // always a path.
        if (pathsOnly || argument == QStringLiteral("-") || !argument.startsWith(u'-')) {
            command.Paths << argument;
            continue;
        }
        if (argument == QStringLiteral("--")) {
            pathsOnly = true;
        } else if (argument == QStringLiteral("--help")) {
            command.Action = TCommandLine::ShowHelp;
            return command;
        } else if (argument == QStringLiteral("--version")) {
            command.Action = TCommandLine::ShowVersion;
            return command;
        } else if (const QString name = OptionName(argument); kQtOptionsWithValue.contains(name)) {
            // "-style fusion" skips "fusion", while "-style=fusion" skips nothing; if the option
            // is the last argument, the loop simply ends.
            if (!argument.contains(u'='))
                ++i;  // the value is the next argument
        } else if (!kQtFlags.contains(name)) {
            command.Action = TCommandLine::UsageError;
            command.UnknownOption = argument;
            return command;
        }
    }
    return command;
}

int AnswerCommandLine(const TCommandLine& command, std::ostream& out, std::ostream& errors) {
    switch (command.Action) {
    case TCommandLine::ShowHelp:
        out << kUsage << kHelp;
        return 0;
    case TCommandLine::ShowVersion:
        // QUIMBLY_VERSION must be a string literal, since it is joined to the adjacent literals at
        // compile time.
        out << "quimbly " QUIMBLY_VERSION "\n";
        return 0;
    case TCommandLine::UsageError:
        // The option is converted back to the local 8-bit encoding for the terminal.
        errors << "quimbly: unknown option " << command.UnknownOption.toLocal8Bit().constData() << "\n"
               << kUsage << "Try 'quimbly --help' for more information.\n";
        return 2;
    case TCommandLine::Run:
        break;
    }
    return 0;
}

// Keeps the given order, drops the missing paths and names each one in the bytes the user typed.
QStringList ExistingPaths(const QStringList& paths, std::ostream& errors) {
    QStringList existing;
    for (const QString& path : paths) {
        if (FileNameExists(path))
            existing << AbsoluteFileName(path);
        else
            errors << "quimbly: " << EncodeFileName(path).constData() << ": no such file or folder\n";
    }
    return existing;
}

void PreferX11Platform() {
    // Leaves the platform alone if the user set QT_QPA_PLATFORM, even to an empty value, or if no
    // X display is named.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // Wayland still, should the X server refuse the connection.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
