#pragma once
// Pictures of rendered windows for a person to look at. Kept only when the
// environment variable QUIMBLY_SCREENSHOTS names a folder, so that a test run
// leaves nothing behind otherwise.

#include <QImage>
#include <QString>

void KeepScreenshot(const QImage& shot, const QString& fileName);
