/*
 * Saves a rendered image into the QUIMBLY_SCREENSHOTS folder, creating it if needed, or does
 * nothing.
 */
#include "tests/support/screenshots.h"

#include <QDir>

void KeepScreenshot(const QImage& shot, const QString& fileName) {
    const QString folder = qEnvironmentVariable("QUIMBLY_SCREENSHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    shot.save(QDir(folder).filePath(fileName));
}
