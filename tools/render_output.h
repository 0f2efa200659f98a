#pragma once
// Where quimbly-render writes its pictures. "-" is standard output. A FIFO, a
// pipe or a device (and a file reached through /dev or /proc, such as
// /dev/stdout) is written in place and never replaced; a regular file is
// replaced atomically (a temporary file beside it, then a rename), so a
// reader never sees half a picture. Any failed write, such as a full device,
// makes Commit() false.

#include <QByteArray>
#include <QString>

class TRenderOutput {
public:
    explicit TRenderOutput(QString fileName);
    ~TRenderOutput();
    TRenderOutput(const TRenderOutput&) = delete;
    TRenderOutput& operator=(const TRenderOutput&) = delete;

    static bool IsStandardOutput(const QString& fileName) { return fileName == QStringLiteral("-"); }

    bool Open();
    // Writes straight through: callers hand over large blocks.
    void Write(const char* data, qint64 size);
    // Finishes the output; false when anything failed. Without it nothing of a
    // regular file is kept.
    bool Commit();

private:
    bool OpenReplacement(const QByteArray& path);
    void DropReplacement();

    QString fileName_;
    QByteArray finalPath_;      // the regular file being replaced
    QByteArray temporaryPath_;  // its replacement while it is written
    int fd_ = -1;
    bool ownsFd_ = false;
    bool failed_ = false;
};
