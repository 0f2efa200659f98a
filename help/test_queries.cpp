/*
 * Answers test queries against the help window: "state" returns the window's state as compact JSON
 * with this process's id added, and "quit" asks the application to quit.
 */
#include "help/test_queries.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <unistd.h>

#include "help/help_window.h"

std::optional<QByteArray> AnswerTestQuery(const QString& line, const THelpWindow& window) {
    const QString query = line.trimmed();
    if (query == QStringLiteral("state")) {
        QJsonObject state = window.State();
        state.insert(QStringLiteral("pid"), static_cast<qint64>(::getpid()));
        return QJsonDocument(state).toJson(QJsonDocument::Compact);
    }
    if (query == QStringLiteral("quit")) {
        // Queued rather than called at once, so this function returns "ok" before the event loop
        // stops.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QByteArray("ok");
    }
    return std::nullopt;
}
