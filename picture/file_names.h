#pragma once
// File names as the program keeps them. A Linux file name is bytes: mostly
// UTF-8, but a name made on another system (Shift_JIS from an old archive,
// Latin-1 from an old disk) is not. Such a name keeps each byte that is not
// part of valid UTF-8 as the lone surrogate U+DC80 + (byte - 0x80), so that it
// turns back into exactly its bytes; a valid name is its UTF-8 text, as Qt's
// own conversion gives it. (Qt's conversion replaces invalid bytes, after
// which the name would open no file.)

#include <QByteArray>
#include <QString>

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);

// Whether the file or folder name names exists (links followed).
bool FileNameExists(const QString& name);
