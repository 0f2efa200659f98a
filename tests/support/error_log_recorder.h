#pragma once
// Captures what the program logs in the category "quimbly.errors" while it
// lives, with the category turned on as a logging rule would (or left as it
// is, to see that it stays silent).

#include <QStringList>
#include <QtGlobal>

class ErrorLogRecorder {
public:
    explicit ErrorLogRecorder(bool turnOn = true);
    ~ErrorLogRecorder();
    ErrorLogRecorder(const ErrorLogRecorder&) = delete;
    ErrorLogRecorder& operator=(const ErrorLogRecorder&) = delete;

    QStringList lines;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    static ErrorLogRecorder* current_;
    QtMessageHandler previous_ = nullptr;
    bool turnedOn_ = false;
};
