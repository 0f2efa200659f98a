#pragma once
// The command line: quimbly [--help | --version] [PATH...]. Qt's own options
// (-platform, -display, ...) are left for QApplication.

#include <QString>
#include <QStringList>
#include <iosfwd>

struct TCommandLine {
    enum TAction { Run, ShowHelp, ShowVersion, UsageError };
    TAction Action = Run;
    QStringList Paths;     // as given, in order
    QString UnknownOption;  // for UsageError
};

// Reads argv before QApplication exists, so that --help works without a display.
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// Answers --help, --version or a usage error on out or errors; returns the
// exit status (0 for help and version, 2 for a usage error).
int AnswerCommandLine(const TCommandLine& command, std::ostream& out, std::ostream& errors);

// The paths that exist, made absolute; each one that does not is named in one
// line on errors.
QStringList ExistingPaths(const QStringList& paths, std::ostream& errors);

// Before QApplication: a Wayland session with an X server (XWayland) runs the
// program on X11, where windows can be placed; an explicit QT_QPA_PLATFORM wins.
void PreferX11Platform();
