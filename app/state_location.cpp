/*
 * Chooses where STATE.INI is kept: beside the program if a regular file already sits there and the
 * folder is writable, otherwise under the user's configuration folder. It also creates any missing
 * folders on the way to that path.
 */
#include "app/state_location.h"

#include <QDir>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_names.h"

namespace {

const QString kStateFileName = QStringLiteral("STATE.INI");

QString ConfigHome() {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    const QString configured = DecodeFileName(qgetenv("XDG_CONFIG_HOME"));
    // Only an absolute value counts; an unset or empty variable fails this test.
    if (configured.startsWith(u'/'))
        return configured;
    const QString home = DecodeFileName(qgetenv("HOME"));
    return (home.startsWith(u'/') ? home : QDir::homePath()) + QStringLiteral("/.config");
}

bool WritableFolder(const QString& folder) {
    // Creating or replacing a file needs both write and search permission on the folder.
    return ::access(EncodeFileName(folder).constData(), W_OK | X_OK) == 0;
}

bool IsRegularFile(const QString& name) {
    struct stat info {};
    return ::stat(EncodeFileName(name).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

QString UserStateFolder() { return ConfigHome() + QStringLiteral("/quimbly"); }

QString StateFilePath(const QString& programFolder) {
    QString folder = programFolder;
    // "/opt/q" and "/opt/q/" both give "/opt/q/STATE.INI".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString beside = folder + kStateFileName;
    if (IsRegularFile(beside) && WritableFolder(folder))
        return beside;
    return UserStateFolder() + u'/' + kStateFileName;
}

void PrepareStateFolder(const QString& statePath) {
    // Parents too (~/.config itself may be missing); new folders are the user's alone.
    QStringList missing;
    // Walks up to the nearest existing ancestor and prepends each missing folder, so parents are
    // created first; mkdir errors are ignored.
    for (QString folder = ParentFolder(statePath); !FileNameExists(folder); folder = ParentFolder(folder))
        missing.prepend(folder);
    for (const QString& folder : missing)
        ::mkdir(EncodeFileName(folder).constData(), 0700);
}
