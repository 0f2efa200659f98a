// Writes N distinct photo-like 12-megapixel JPEG files (4000 x 3000, quality
// 90) into a folder, for the end-to-end photo scenario.
#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "tests/support/jpeg_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e_make_photos FOLDER COUNT\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        const QString path = folder.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QChar(u'0')));
        if (!WriteTestFile(path, EncodePhotoJpeg(4000, 3000, 90, i)))
            return 1;
    }
    return 0;
}
