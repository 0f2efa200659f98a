/*
 * Parses and writes the viewer's one-line requests and its command line, derives each help file's
 * socket name, and sends a request to a running viewer. HelpRequestLine writes each request kind
 * in the form ParseHelpRequest reads back, so a request taken from the command line can be
 * forwarded by AskHelpViewer as a line the server accepts.
 */
#include "help/help_protocol.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <unistd.h>

#include "base/file_names.h"

namespace {

// Same range rule as the help file's context numbers: up to ten digits and at most 2147483647.
std::optional<int> ContextArgument(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch() || text.toLongLong() > 2147483647)
        return std::nullopt;
    return text.toInt();
}

}  // namespace

std::optional<THelpRequest> ParseHelpRequest(const QString& line) {
    // Extra spaces are ignored, but any other word count, such as "context 5 6", gives nullopt.
    const QStringList words = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (words.size() == 1) {
        if (words[0] == QStringLiteral("contents"))
            return THelpRequest{THelpRequest::Contents, 0};
        if (words[0] == QStringLiteral("finder"))
            return THelpRequest{THelpRequest::Finder, 0};
    }
    if (words.size() == 2 && words[0] == QStringLiteral("context"))
        if (const auto context = ContextArgument(words[1]))
            return THelpRequest{THelpRequest::Context, *context};
    return std::nullopt;
}

QString HelpRequestLine(const THelpRequest& request) {
    switch (request.kind) {
    case THelpRequest::Contents:
        return QStringLiteral("contents");
    case THelpRequest::Finder:
        return QStringLiteral("finder");
    case THelpRequest::Context:
        return QStringLiteral("context %1").arg(request.context);
    }
    return QString();
}

// arguments[0] is the program; a missing, empty or "--" first argument is refused, and so is
// "--context" without a valid number.
std::optional<THelpCommandLine> ParseHelpCommandLine(const QStringList& arguments) {
    THelpCommandLine commandLine;
    if (arguments.size() < 2 || arguments[1].isEmpty() || arguments[1].startsWith(QStringLiteral("--")))
        return std::nullopt;
    // Made absolute so that the socket name below is the same from any working directory.
    commandLine.helpFile = AbsoluteFileName(arguments[1]);
    if (arguments.size() == 2)
        return commandLine;
    const QString option = arguments[2];
    if (arguments.size() == 3 && option == QStringLiteral("--contents"))
        return commandLine;
    if (arguments.size() == 3 && option == QStringLiteral("--finder")) {
        commandLine.request.kind = THelpRequest::Finder;
        return commandLine;
    }
    if (arguments.size() == 4 && option == QStringLiteral("--context")) {
        if (const auto context = ContextArgument(arguments[3])) {
            commandLine.request = {THelpRequest::Context, *context};
            return commandLine;
        }
    }
    return std::nullopt;
}

// The first 16 hex digits of the SHA-1 of the absolute path's bytes, with the user id, give each
// user their own socket per help file.
QString HelpServerName(const QString& helpFile) {
    const QByteArray path = EncodeFileName(AbsoluteFileName(helpFile));
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("quimbly-help-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

std::optional<QString> AskHelpViewer(const QString& helpFile, const QString& line, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // One deadline covers connecting, writing and reading; the floor of 1 ms keeps an overrun from
    // passing a negative timeout, which Qt's wait functions can take as no limit.
    auto left = [&] { return std::max(1, timeoutMs - static_cast<int>(clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(HelpServerName(helpFile));
    if (!socket.waitForConnected(left()))
        return std::nullopt;
    socket.write(line.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(left()))
        return std::nullopt;
    QByteArray answer;
    // Reads until a newline arrives; anything after the first line is dropped, and more than 1 MiB
    // without one ends the wait.
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(left()))
            return std::nullopt;
        answer += socket.readAll();
        if (answer.size() > 1024 * 1024)
            return std::nullopt;
    }
    return QString::fromUtf8(answer.left(answer.indexOf('\n')));
}
