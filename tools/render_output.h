#pragma once
// Where quimbly-render writes its pictures. "-" is standard output. A FIFO, a
// pipe or a device (and a file reached through /dev or /proc, such as
// /dev/stdout) is written in place and never replaced; a regular file is
// replaced atomically (a temporary file beside it, then a rename), so a
// reader never sees half a picture. Any failed write, such as a full device,
// makes Commit() false.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "picture/jpeg_pixels.h"

class TRenderOutput {
public:
    explicit TRenderOutput(QString fileName);
    ~TRenderOutput();
    TRenderOutput(const TRenderOutput&) = delete;
    TRenderOutput& operator=(const TRenderOutput&) = delete;

    static bool IsStandardOutput(const QString& fileName) { return fileName == QStringLiteral("-"); }
    // A regular file, replaced whole at Commit: a failure halfway leaves nothing of it.
    static bool ReplacesFile(const QString& fileName);

    bool Open();
    // Writes straight through: callers hand over large blocks.
    void Write(const char* data, qint64 size);
    // Finishes the output; false when anything failed. Without it nothing of a
    // regular file is kept.
    bool Commit();
    bool Failed() const { return failed_; }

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

// Writes the P6 header of a w x h picture.
void WritePpmHeader(TRenderOutput& out, int width, int height);

// A picture written as PPM row by row as it is decoded, gathered into blocks
// that stay in the processor's cache, rows decoded straight into them. The
// output is opened at Begin; once it fails, decoding stops.
class TPpmRowWriter : public TRgbRows {
public:
    explicit TPpmRowWriter(const QString& fileName) : out_(fileName) {}
    void Begin(int width, int height, int bitsPerPixel) override;
    void Row(const std::uint8_t* rgb) override;
    std::uint8_t* NextRow() override;
    bool Stopped() const override { return failed_ || out_.Failed(); }

    bool Begun() const { return begun_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bits_; }
    // Writes what is left and finishes the file; false when anything failed.
    bool Commit();

private:
    // Writes the block out when the next row does not fit.
    void MakeRoom();

    TRenderOutput out_;
    std::unique_ptr<char[]> block_;
    std::size_t capacity_ = 0;  // whole rows; the block has a few bytes more
    std::size_t used_ = 0;
    std::size_t rowBytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    bool begun_ = false;
    bool failed_ = false;
};
