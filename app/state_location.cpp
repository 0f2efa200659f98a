#include "app/state_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStateFileName = QStringLiteral("STATE.INI");

QString ConfigHome() {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    const QString configured = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

bool WritableFolder(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

}  // namespace

QString UserStateFolder() { return ConfigHome() + QStringLiteral("/quimbly"); }

QString StateFilePath(const QString& programFolder) {
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString beside = folder + kStateFileName;
    if (QFileInfo(beside).isFile() && WritableFolder(folder))
        return beside;
    return UserStateFolder() + u'/' + kStateFileName;
}

void PrepareStateFolder(const QString& statePath) {
    // Parents too (~/.config itself may be missing); new folders are the user's alone.
    QStringList missing;
    for (QString folder = QFileInfo(statePath).path(); !QFileInfo(folder).exists();
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    for (const QString& folder : missing)
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
}
