#pragma once
// A trace of the errors the program drops on purpose. They go to the logging
// category "quimbly.errors", silent unless turned on, for example with
// QT_LOGGING_RULES="quimbly.errors=true".

#include <QLoggingCategory>
#include <QString>
#include <exception>

class QObject;

Q_DECLARE_LOGGING_CATEGORY(lcQuimblyErrors)

// Logs the error's class, its message, the object whose handler raised it
// (sender may be null) and what it was working on, such as a file, when known.
// Never raises.
void LogDroppedError(const QObject* sender, const std::exception& error, const QString& subject = {}) noexcept;
