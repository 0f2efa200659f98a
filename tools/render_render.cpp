// quimbly-render render FILE CW CH OUT.ppm [--center] [--proportional] [--stretch] [--background RRGGBB] [--as-stored]
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <cstdio>

#include "engine/box_render.h"
#include "engine/picture_engine.h"
#include "base/file_names.h"
#include "picture/picture.h"
#include "errors/exceptions.h"
#include "tools/render_modes.h"
#include "tools/render_output.h"
#include "tools/render_place.h"

namespace {

// A box larger than this is refused rather than allocated (1 GiB of pixels).
constexpr qint64 kMaxBoxPixels = qint64{1} << 28;

// The tool draws one box, as the viewer's boxes draw, and keeps no thumbnails.
TPictureEngine::TSettings ToolEngineSettings() {
    TPictureEngine::TSettings settings = TPictureEngine::TSettings::FromEnvironment();
    settings.thumbnailFolder.clear();
    return settings;
}

struct RenderRequest {
    QString file;
    int width = 0;
    int height = 0;
    QString out;
    TPlacementFlags flags;
    QRgb background = qRgb(255, 255, 255);
};

bool ReadColour(const QString& text, QRgb& colour) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (text.size() != 6 || !ok || text.startsWith('+') || text.startsWith('-'))
        return false;
    colour = qRgb(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF);
    return true;
}

bool ReadRequest(const QStringList& arguments, RenderRequest& request) {
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--background")) {
            if (++i == arguments.size() || !ReadColour(arguments[i], request.background))
                return false;
        } else if (argument.startsWith(QLatin1String("--"))) {
            if (!ReadPlacementFlag(argument, request.flags))
                return false;
        } else {
            positional << argument;
        }
    }
    if (positional.size() != 4)
        return false;
    request.file = positional[0];
    request.out = positional[3];
    return ReadSide(positional[1], request.width) && ReadSide(positional[2], request.height) &&
           qint64{request.width} * request.height <= kMaxBoxPixels;
}

// A box of no area is still written, as a PPM of that size with no pixels.
bool WriteBox(const QImage& box, QSize size, const QString& fileName) {
    if (!size.isEmpty())
        return WritePpm(box, fileName);
    TRenderOutput out(fileName);
    if (!out.Open())
        return false;
    WritePpmHeader(out, size.width(), size.height());
    return out.Commit();
}

int RunRender(const QStringList& arguments) {
    QStringList rest = arguments;
    TakeAsStoredFlag(rest);
    // The decoding workers hand their results back through its event queue.
    int argc = 1;
    char name[] = "quimbly-render";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    RenderRequest request;
    if (!ReadRequest(rest, request))
        return RenderUsageError();
    const QSize size(request.width, request.height);
    QImage box;
    if (!size.isEmpty()) {
        box = QImage(size, QImage::Format_RGB32);
        if (box.isNull()) {
            std::fprintf(stderr, "out of memory for a box of %d x %d\n", size.width(), size.height());
            return kRenderFailed;
        }
        box.fill(request.background);  // the holder's background under the box
    }
    try {
        TPicture picture;
        picture.LoadFromFile(request.file);
        if (!size.isEmpty()) {
            QPainter painter(&box);
            TPictureEngine engine(ToolEngineSettings());
            TBoxRender render(engine, [] {});
            render.PaintNow(painter, picture, size, request.flags, QRegion(QRect(QPoint(0, 0), size)));
        }
    } catch (const Exception& error) {
        return RenderFailed(error);
    }
    if (!WriteBox(box, size, request.out)) {
        std::fprintf(stderr, "cannot write %s\n", EncodeFileName(request.out).constData());
        return kRenderFailed;
    }
    return kRenderOk;
}

const TRenderMode renderMode("render",
                             "FILE CW CH OUT.ppm [--center] [--proportional] [--stretch] [--background RRGGBB] [--as-stored]",
                             RunRender);

}  // namespace
