#pragma once
// Queries only test builds answer (QUIMBLY_TEST_HOOKS): "state" gives what the
// window shows as one line of JSON, with the viewer's process id; "quit" ends
// the viewer. Release builds and the Debian package leave them out.

#include <QByteArray>
#include <QString>
#include <optional>

class THelpWindow;

// The answer to a test query, or nullopt when line is none.
std::optional<QByteArray> AnswerTestQuery(const QString& line, const THelpWindow& window);
