// quimbly-render render FILE CW CH OUT.ppm [--center] [--proportional] [--stretch] [--background RRGGBB] [--ratio R]
//                       [--display-profile ICC] [--as-stored]
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/box_render.h"
#include "engine/picture_engine.h"
#include "base/file_names.h"
#include "colour/icc_chunks.h"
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
    qreal ratio = 1;  // device pixels per logical pixel of the box
    QString displayProfile;  // the screen's profile to draw for, as the viewer reads it from X; empty: sRGB
};

// A positive decimal number such as 2 or 1.5.
bool ReadRatio(const QString& text, qreal& ratio) {
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == '.'; }))
        return false;
    bool ok = false;
    ratio = text.toDouble(&ok);
    return ok && std::isfinite(ratio) && ratio > 0;
}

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
        } else if (argument == QLatin1String("--ratio")) {
            if (++i == arguments.size() || !ReadRatio(arguments[i], request.ratio))
                return false;
        } else if (argument == QLatin1String("--display-profile")) {
            if (++i == arguments.size() || arguments[i].isEmpty())
                return false;
            request.displayProfile = arguments[i];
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
    if (!ReadSide(positional[1], request.width) || !ReadSide(positional[2], request.height))
        return false;
    const QSize device = DeviceSize(QSize(request.width, request.height), request.ratio);
    return qint64{device.width()} * device.height() <= kMaxBoxPixels;
}

// The bytes of a profile file, as the screen would publish them; one larger
// than any profile counts as none, as on the screen. Raises when it cannot be read.
QByteArray ReadDisplayProfile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read ") + fileName);
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxEmbeddedProfileBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("cannot read ") + fileName);
    return static_cast<std::size_t>(bytes.size()) > kMaxEmbeddedProfileBytes ? QByteArray() : bytes;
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
    // The box is laid out in logical pixels and written at its device size.
    const QSize size(request.width, request.height);
    const QSize device = DeviceSize(size, request.ratio);
    QImage box;
    if (!device.isEmpty()) {
        box = QImage(device, QImage::Format_RGB32);
        if (box.isNull()) {
            std::fprintf(stderr, "out of memory for a box of %d x %d\n", device.width(), device.height());
            return kRenderFailed;
        }
        box.setDevicePixelRatio(request.ratio);
        box.fill(request.background);  // the holder's background under the box
    }
    try {
        TPicture picture;
        picture.LoadFromFile(request.file);
        if (!device.isEmpty()) {
            QPainter painter(&box);
            TPictureEngine engine(ToolEngineSettings());
            if (!request.displayProfile.isEmpty())
                engine.SetScreenProfile(ReadDisplayProfile(request.displayProfile));
            TBoxRender render(engine, [] {});
            render.PaintNow(painter, picture, size, request.flags, QRegion(QRect(QPoint(0, 0), size)));
        }
    } catch (const Exception& error) {
        return RenderFailed(error);
    }
    if (!WriteBox(box, device, request.out)) {
        std::fprintf(stderr, "cannot write %s\n", EncodeFileName(request.out).constData());
        return kRenderFailed;
    }
    return kRenderOk;
}

const TRenderMode renderMode("render",
                             "FILE CW CH OUT.ppm [--center] [--proportional] [--stretch] [--background RRGGBB] [--ratio R]"
                             " [--display-profile ICC] [--as-stored]",
                             RunRender);

}  // namespace
