// quimbly-render: command-line access to the picture code, for conformance
// checks, benchmarks and fuzz triage.
#include <QFile>
#include <cstdio>
#include <cstring>

#include "drawing/bitmap_data.h"
#include "base/file_names.h"
#include "picture/jpeg_pixels.h"
#include "picture/picture.h"
#include "tools/render_modes.h"
#include "tools/render_output.h"
#include "errors/exceptions.h"

namespace {

std::vector<const TRenderMode*>& Registry() {
    static std::vector<const TRenderMode*> modes;
    return modes;
}

// The picture's pixels at natural size; null when it is empty. A JPEG picture
// is decoded straight into RGB rows, so that its pixels exist once.
QImage DecodedPixels(TPicture& picture, int& bits) {
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic())) {
        QImage rgb = JPEGRgbImage(*jpeg->Data(), JPEGPixelFormat(), bits);
        return rgb.isNull() || rgb.width() == 0 || rgb.height() == 0 ? QImage() : rgb;
    }
    const TBitmapImagePtr pixels = picture.Graphic() ? picture.Graphic()->PixelsForDrawing() : nullptr;
    if (!pixels || pixels->IsEmpty())
        return {};
    bits = pixels->bitsPerPixel;
    return ToQImage(*pixels);
}

int CannotWrite(const QString& fileName) {
    std::fprintf(stderr, "cannot write %s\n", EncodeFileName(fileName).constData());
    return kRenderFailed;
}

// A JPEG picture into a regular file, written as its rows are decoded: the
// whole picture is never held, and on an error the file is never committed.
int StreamJpeg(const TJPEGImage& jpeg, const QString& fileName) {
    TPpmRowWriter writer(fileName);
    try {
        JPEGRgbRows(*jpeg.Data(), JPEGPixelFormat(), writer);
    } catch (const Exception& error) {
        return RenderFailed(error);
    }
    if (!writer.Begun() || writer.Width() == 0 || writer.Height() == 0) {
        std::puts("0 0 0");
        return kRenderOk;
    }
    if (!writer.Commit())
        return CannotWrite(fileName);
    std::printf("%d %d %d\n", writer.Width(), writer.Height(), writer.BitsPerPixel());
    return kRenderOk;
}

// decode FILE OUT.ppm [--as-stored]: load as a thumbnail does, draw once, write
// the upright pixels.
// Standard output, FIFOs and devices get the whole picture at once, so that a
// decoding error leaves nothing written there either.
int RunDecode(const QStringList& given) {
    QStringList arguments = given;
    TakeAsStoredFlag(arguments);
    if (arguments.size() != 2)
        return RenderUsageError();
    TPicture picture;
    QImage pixels;
    int bits = 0;
    try {
        picture.LoadFromFile(arguments[0]);
        const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
        if (jpeg && TRenderOutput::ReplacesFile(arguments[1]))
            return StreamJpeg(*jpeg, arguments[1]);
        pixels = DecodedPixels(picture, bits);
    } catch (const Exception& error) {
        return RenderFailed(error);
    }
    if (pixels.isNull()) {
        std::puts("0 0 0");
        return kRenderOk;
    }
    if (!WritePpm(pixels, arguments[1]))
        return CannotWrite(arguments[1]);
    // With the picture on standard output the line goes to stderr, so that the output stays one PPM.
    std::FILE* info = TRenderOutput::IsStandardOutput(arguments[1]) ? stderr : stdout;
    std::fprintf(info, "%d %d %d\n", pixels.width(), pixels.height(), bits);
    return kRenderOk;
}

const TRenderMode decodeMode("decode", "FILE OUT.ppm [--as-stored]", RunDecode);

}  // namespace

TRenderMode::TRenderMode(const char* modeName, const char* modeUsage, TRenderModeRun modeRun)
    : name(modeName), usage(modeUsage), run(modeRun) {
    Registry().push_back(this);
}

const std::vector<const TRenderMode*>& RenderModes() {
    return Registry();
}

int RenderUsageError() {
    for (const TRenderMode* mode : RenderModes())
        std::fprintf(stderr, "usage: quimbly-render %s %s\n", mode->name, mode->usage);
    return kRenderUsageError;
}

void TakeAsStoredFlag(QStringList& arguments) {
    if (arguments.removeAll(QStringLiteral("--as-stored")) > 0)
        SetJPEGShownAsStored(true);
}

int RenderFailed(const Exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kRenderFailed;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return RenderUsageError();
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << DecodeFileName(argv[i]);
    for (const TRenderMode* mode : RenderModes())
        if (std::strcmp(mode->name, argv[1]) == 0)
            return mode->run(arguments);
    return RenderUsageError();
}
