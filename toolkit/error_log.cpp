#include "toolkit/error_log.h"

#include <QObject>
#include <QString>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "errors/exceptions.h"

// Info messages stay off until a logging rule turns them on.
Q_LOGGING_CATEGORY(lcQuimblyErrors, "quimbly.errors", QtWarningMsg)

namespace {

QString ClassName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

QString Describe(const QObject* sender) {
    if (!sender)
        return QStringLiteral("(none)");
    const QString className = QString::fromLatin1(sender->metaObject()->className());
    return sender->objectName().isEmpty() ? className : className + u' ' + sender->objectName();
}

QString MessageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->Message();
    return QString::fromLocal8Bit(error.what());
}

}  // namespace

void LogDroppedError(const QObject* sender, const std::exception& error, const QString& subject) noexcept {
    // Called from inside handlers of failures, out of memory among them: a
    // trace that cannot be written is given up rather than raised.
    try {
        const QString about = subject.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(subject);
        qCInfo(lcQuimblyErrors).noquote() << "dropped" << ClassName(typeid(error)) << "from"
                                          << Describe(sender) + about << "-" << MessageOf(error);
    } catch (...) {
    }
}
