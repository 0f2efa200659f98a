#pragma once
// A state file write that stops halfway, as a power cut or a kill would.

#include <unistd.h>

#include <functional>

#include "toolkit/ini_file.h"

// Writes the first half of the new contents into the temporary file, then
// asks midway(temporaryPath) whether to go on; false ends the write as failed.
inline TIniFile::TContentsWriter InterruptedWrite(std::function<bool(const QString& temporaryPath)> midway) {
    return [midway = std::move(midway)](int fd, const QByteArray& contents, const QString& temporaryPath) {
        const qsizetype half = contents.size() / 2;
        const qsizetype rest = contents.size() - half;
        return ::write(fd, contents.constData(), half) == half && midway(temporaryPath) &&
               ::write(fd, contents.constData() + half, rest) == rest;
    };
}
