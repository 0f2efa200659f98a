// The command line: options, paths, and the answers of the real program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sstream>
#include <vector>

#include "app/command_line.h"

namespace {

// Puts the program's name in front as argv[0], as a process receives it, so each case lists only
// its arguments: {"-x"} becomes argc 2 with argv {"quimbly", "-x"}. The elements are string
// literals, so the pointers stay valid for the call.
TCommandLine Parse(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"quimbly"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ParseCommandLine(int(argv.size()), argv.data());
}

// The rows agree with parsing ending at the first --help, --version or unknown option and keeping
// the paths read before it: "--bogus" after --version is never reported, "a.jpg" after --help is
// dropped, a single-dash "-help" is an error and a lone "-" is a path.
TEST(CommandLine, OptionsAndPaths) {
    const struct {
        std::vector<const char*> arguments;
        TCommandLine::TAction action;
        QStringList paths;
    } cases[] = {
        {{}, TCommandLine::Run, {}},
        {{"a.jpg", "写真/b.bmp", "-"}, TCommandLine::Run, {"a.jpg", "写真/b.bmp", "-"}},
        {{"--help", "a.jpg"}, TCommandLine::ShowHelp, {}},
        {{"a.jpg", "--version", "--bogus"}, TCommandLine::ShowVersion, {"a.jpg"}},
        {{"-x"}, TCommandLine::UsageError, {}},
        {{"a.jpg", "--helpme"}, TCommandLine::UsageError, {"a.jpg"}},
        {{"-help"}, TCommandLine::UsageError, {}},
        // Qt's own options are left to Qt, with their values.
        {{"-platform", "xcb", "a.jpg", "--style=fusion", "-reverse", "b.jpg"}, TCommandLine::Run, {"a.jpg", "b.jpg"}},
        {{"-display", ":1", "-name", "x"}, TCommandLine::Run, {}},
        // After "--" everything is a path.
        {{"--", "--help", "-x"}, TCommandLine::Run, {"--help", "-x"}},
    };
    for (const auto& c : cases) {
        const TCommandLine command = Parse(c.arguments);
        // The argument count is the only label a failing case gets.
        EXPECT_EQ(command.Action, c.action) << c.arguments.size();
        EXPECT_EQ(command.Paths, c.paths);
    }
    // The unknown option is reported whole, value included, not just its name.
    EXPECT_EQ(Parse({"a", "--wrong=1"}).UnknownOption, "--wrong=1");
}

// ExistingPaths runs with the temporary folder as the current one, so "a.jpg" and "." resolve
// inside it. Results are compared with the canonical path because the temporary folder may be
// reached through a symbolic link. "." comes back as the folder itself, and each missing path is
// named once on errors, in the order given.
TEST(CommandLine, ExistingPathsAreMadeAbsoluteAndTheOthersNamedOnce) {
    QTemporaryDir folder;
    // Opening for writing creates the empty file, and the temporary QFile closes it at once.
    QFile(folder.filePath("a.jpg")).open(QIODevice::WriteOnly);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    std::ostringstream errors;
    const QStringList paths = ExistingPaths({"a.jpg", "gone.jpg", ".", folder.filePath("写真.bmp")}, errors);
    QDir::setCurrent(previous);
    const QString canonical = QDir(folder.path()).canonicalPath();
    EXPECT_EQ(paths, (QStringList{canonical + "/a.jpg", canonical}));
    EXPECT_EQ(errors.str(), "quimbly: gone.jpg: no such file or folder\nquimbly: " +
                                QFile::encodeName(folder.filePath("写真.bmp")).toStdString() +
                                ": no such file or folder\n");
}

// Only an unset platform with a non-empty DISPLAY becomes "xcb;wayland". An unset or empty DISPLAY
// leaves the platform unset, and a platform already chosen is kept as it is. Both variables are
// saved first and put back after the loop.
TEST(CommandLine, X11IsPreferredOnlyWhenNoPlatformIsChosenAndADisplayIsThere) {
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const struct {
        const char* platform;  // nullptr: unset
        const char* display;
        QByteArray expected;   // empty: unset
    } cases[] = {
        {nullptr, ":0", "xcb;wayland"},
        {nullptr, nullptr, {}},
        {nullptr, "", {}},
        {"wayland", ":0", "wayland"},
        {"offscreen", nullptr, "offscreen"},
    };
    for (const auto& c : cases) {
        c.platform ? qputenv("QT_QPA_PLATFORM", c.platform) : qunsetenv("QT_QPA_PLATFORM");
        c.display ? qputenv("DISPLAY", c.display) : qunsetenv("DISPLAY");
        PreferX11Platform();
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.expected) << (c.platform ? c.platform : "-") << " "
                                                          << (c.display ? c.display : "-");
    }
    qputenv("QT_QPA_PLATFORM", savedPlatform);
    savedDisplay.isNull() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", savedDisplay);
}

// The real program answers without needing a display.
TEST(CommandLine, ProgramAnswersHelpVersionAndUsageErrors) {
    const struct {
        QStringList arguments;
        int status;
        QByteArray out;  // start of stdout
        QByteArray err;  // start of stderr
    } cases[] = {
        {{"--help"}, 0, "Usage: quimbly [--help | --version] [PATH...]\n", ""},
        {{"--version"}, 0, "quimbly 1.1.0\n", ""},
        {{"x.jpg", "--nonsense"}, 2, "", "quimbly: unknown option --nonsense\nUsage: quimbly"},
    };
    for (const auto& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables the program has no display to reach, so an answer here comes
        // from the options alone.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUIMBLY_BIN_DIR "/quimbly"), c.arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.status) << c.arguments.join(' ').toStdString();
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        // An empty expectation requires the stream to be empty; otherwise only its start is
        // compared.
        EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << out.toStdString();
        EXPECT_TRUE(c.err.isEmpty() ? err.isEmpty() : err.startsWith(c.err)) << err.toStdString();
    }
}

}  // namespace
