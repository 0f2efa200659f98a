/*
 * Installs a Qt message handler for the recorder's lifetime. The handler collects messages of the
 * "quimbly.errors" category into lines and passes every other message on to the handler it
 * replaced, reaching the live recorder through current_.
 */
#include "tests/support/error_log_recorder.h"

#include <QLoggingCategory>
#include <cstring>

ErrorLogRecorder* ErrorLogRecorder::current_ = nullptr;

ErrorLogRecorder::ErrorLogRecorder(bool turnOn) : turnedOn_(turnOn) {
    if (turnOn)
        QLoggingCategory::setFilterRules(QStringLiteral("quimbly.errors=true"));
    current_ = this;
    previous_ = qInstallMessageHandler(&ErrorLogRecorder::Handle);
}

ErrorLogRecorder::~ErrorLogRecorder() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
    if (turnedOn_)
        QLoggingCategory::setFilterRules(QString());
}

void ErrorLogRecorder::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current_ && context.category && std::strcmp(context.category, "quimbly.errors") == 0) {
        // Recorded messages are not forwarded, so they stay out of the test output.
        current_->lines << message;
        return;
    }
    if (current_ && current_->previous_)
        current_->previous_(type, context, message);
}
