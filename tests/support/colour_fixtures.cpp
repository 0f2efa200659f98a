/*
 * Builds JPEG files carrying ICC profiles and the lcms2 reference colours for them. WithIccProfile
 * cuts a profile into numbered chunks and WithApp2Segments splices those in as APP2 segments after
 * the start marker. CjpegWithProfile instead round-trips the picture through the djpeg and cjpeg
 * tools in a given folder, and returns an empty array if any step fails. ConvertedByLcms converts
 * image rows with an lcms2 transform to the built-in sRGB or to a given display profile, returning
 * a null image whenever a profile or the transform cannot be made.
 */
#include "tests/support/colour_fixtures.h"

#include <QDir>
#include <QFile>
#include <lcms2.h>
#include <vector>

#include "tests/support/jpeg_fixtures.h"

QByteArray WithApp2Segments(const QByteArray& jpeg, const QList<QByteArray>& segments) {
    // The first two bytes are the start-of-image marker; the segments go right after it and the
    // rest of the file follows unchanged.
    QByteArray out = jpeg.left(2);
    for (const QByteArray& data : segments) {
        // The big-endian length counts its own two bytes but not the marker: 100 data bytes give
        // 102, written as 0x00 0x66.
        const int length = static_cast<int>(data.size()) + 2;
        out.append("\xFF\xE2", 2);
        out.append(static_cast<char>(length >> 8));
        out.append(static_cast<char>(length & 0xFF));
        out.append(data);
    }
    return out + jpeg.mid(2);
}

QByteArray WithIccProfile(const QByteArray& jpeg, const QByteArray& profile) {
    constexpr qsizetype kPiece = 65519;
    // Rounds up: a 140000-byte profile gives 3 pieces of 65519, 65519 and 8962 bytes, numbered
    // from 1.
    const int count = static_cast<int>((profile.size() + kPiece - 1) / kPiece);
    QList<QByteArray> segments;
    for (int i = 0; i < count; ++i)
        segments.append(IccChunk(i + 1, count, profile.mid(i * kPiece, kPiece)));
    return WithApp2Segments(jpeg, segments);
}

QByteArray CjpegWithProfile(const QByteArray& jpeg, const QByteArray& profile, const QString& folder) {
    const QDir dir(folder);
    // Works through files in folder; a failed write, decode or cjpeg run returns an empty array.
    if (!WriteTestFile(dir.filePath("source.jpg"), jpeg) || !WriteTestFile(dir.filePath("profile.icc"), profile))
        return {};
    const TestPnm pnm = DjpegDecode(dir.filePath("source.jpg"), dir.filePath("source.ppm"));
    if (!pnm.valid)
        return {};
    const TestProcessResult run = RunTestProcess(
        "cjpeg", {"-quality", "90", "-icc", dir.filePath("profile.icc"), "-outfile", dir.filePath("tagged.jpg"),
                  dir.filePath("source.ppm")});
    if (run.exitCode != 0)
        return {};
    QFile file(dir.filePath("tagged.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage ConvertedByLcms(const QImage& image, const QByteArray& profile) {
    return ConvertedByLcms(image, profile, QByteArray());
}

QImage ConvertedByLcms(const QImage& image, const QByteArray& profile, const QByteArray& display) {
    const auto open = [](const QByteArray& bytes) {
        // An empty array means lcms2's built-in sRGB; bytes lcms2 cannot parse give a null handle.
        return bytes.isEmpty() ? cmsCreate_sRGBProfile()
                               : cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size()));
    };
    cmsHPROFILE source = open(profile);
    cmsHPROFILE srgb = open(display);
    // Without a destination nothing can be converted; the source handle is closed so it is not
    // leaked.
    if (!srgb) {
        if (source)
            cmsCloseProfile(source);
        return {};
    }
    // A grey source reads one input byte per pixel, taken from the red channel.
    const bool grey = source && cmsGetColorSpace(source) == cmsSigGrayData;
    cmsHTRANSFORM transform = source ? cmsCreateTransform(source, grey ? TYPE_GRAY_8 : TYPE_RGB_8, srgb, TYPE_RGB_8,
                                                          INTENT_PERCEPTUAL, 0)
                                     : nullptr;
    // lcms2 lets profiles be closed once the transform is made, so both are released before the
    // pixel loop.
    if (source)
        cmsCloseProfile(source);
    cmsCloseProfile(srgb);
    if (!transform)
        return {};
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb32.size(), QImage::Format_RGB32);
    // Sized for 3 bytes per pixel; a grey input uses only the first third of each row.
    std::vector<unsigned char> in(static_cast<std::size_t>(rgb32.width()) * 3), converted(in.size());
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        for (int x = 0; x < rgb32.width(); ++x) {
            const std::size_t at = static_cast<std::size_t>(x) * (grey ? 1 : 3);
            in[at] = static_cast<unsigned char>(qRed(row[x]));
            if (grey)
                continue;
            in[at + 1] = static_cast<unsigned char>(qGreen(row[x]));
            in[at + 2] = static_cast<unsigned char>(qBlue(row[x]));
        }
        cmsDoTransform(transform, in.data(), converted.data(), static_cast<cmsUInt32Number>(rgb32.width()));
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < rgb32.width(); ++x) {
            const std::size_t at = static_cast<std::size_t>(x) * 3;
            // The output is always RGB, 3 bytes per pixel, whatever the source colour space.
            target[x] = qRgb(converted[at], converted[at + 1], converted[at + 2]);
        }
    }
    cmsDeleteTransform(transform);
    return out;
}
