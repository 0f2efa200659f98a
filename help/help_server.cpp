/*
 * Listens on the help file's socket name and answers one request line per connection by driving
 * the window. Accept wires up each new socket; Answer waits for a whole line, parses it with
 * ParseHelpRequest, serves it and raises the window; Reply writes "ok" or "error" with a newline
 * and closes the connection.
 */
#include "help/help_server.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "help/help_protocol.h"
#include "help/help_window.h"
#ifdef QUIMBLY_TEST_HOOKS
#include "help/test_queries.h"
#endif

namespace {
constexpr qint64 kMaxRequestBytes = 256;
}

THelpServer::THelpServer(const QString& helpFile, THelpWindow& window)
    : name_(HelpServerName(helpFile)), window_(window), server_(new QLocalServer(this)) {
    // Only the same user may connect, matching the per-user socket name.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
}

bool THelpServer::Listen() {
    // A socket left behind by a viewer that died would refuse every start.
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
}

void THelpServer::Accept() {
    // One newConnection signal may stand for several clients, so all pending ones are taken.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Deleting the socket on disconnect also drops its readyRead handler and pending timer.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
        // A client that never finishes its line is dropped.
        QTimer::singleShot(5000, socket, [socket] { socket->disconnectFromServer(); });
    }
}

void THelpServer::Answer(QLocalSocket* socket) {
    // A partial line waits for more data unless it is already over the limit.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestBytes)
            socket->disconnectFromServer();
        return;
    }
    // The limit plus one byte bounds what is taken even when a line is longer.
    const QString line = QString::fromUtf8(socket->readLine(kMaxRequestBytes + 1));
#ifdef QUIMBLY_TEST_HOOKS
    // Test queries exist only in builds with QUIMBLY_TEST_HOOKS and are answered before normal
    // requests.
    if (const auto answer = AnswerTestQuery(line, window_)) {
        Reply(socket, *answer);
        return;
    }
#endif
    const auto request = ParseHelpRequest(line);
    QByteArray answer = "ok";
    if (!request) {
        answer = "error";
    } else {
        window_.Serve(*request);
        // A minimized window is restored before being raised, so the answer is seen.
        if (window_.isMinimized())
            window_.showNormal();
        window_.show();
        window_.raise();
        window_.activateWindow();
    }
    Reply(socket, answer);
}

void THelpServer::Reply(QLocalSocket* socket, const QByteArray& answer) {
    socket->write(answer + '\n');
    socket->flush();
    socket->disconnectFromServer();
}
