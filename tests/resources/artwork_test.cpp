// The icon and glyph files kept in the source tree: what the drawing program
// draws, and what the program shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace {

const QString kKeptFolder = QStringLiteral(QUIMBLY_SOURCE_DIR "/resources/artwork");

QStringList KeptFiles() { return QDir(kKeptFolder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name); }

QImage Load(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

// The largest difference in any channel of any pixel; -1 when the sizes differ.
int LargestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(Artwork, ProgramShowsTheKeptFiles) {
    const QStringList kept = KeptFiles();
    ASSERT_EQ(kept.size(), 10);
    for (const QString& name : kept) {
        SCOPED_TRACE(name.toStdString());
        const QImage file = Load(kKeptFolder + u'/' + name);
        ASSERT_FALSE(file.isNull());
        EXPECT_EQ(Load(QStringLiteral(":/quimbly/") + name), file);
    }
}

#ifdef QUIMBLY_ARTWORK_PROGRAM
// Antialiased edges may move by a step or two between Qt versions; anything
// more means the drawing changed and the files were not drawn again.
TEST(Artwork, KeptFilesAreWhatTheDrawingProgramDraws) {
    QTemporaryDir drawn;
    ASSERT_TRUE(drawn.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUIMBLY_ARTWORK_PROGRAM), {drawn.path()});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    const QStringList names = QDir(drawn.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names, KeptFiles());
    for (const QString& name : names) {
        const int difference = LargestDifference(Load(drawn.filePath(name)), Load(kKeptFolder + u'/' + name));
        EXPECT_GE(difference, 0) << name.toStdString() << ": another size";
        EXPECT_LE(difference, 2) << name.toStdString() << ": draw the artwork again (target draw-artwork)";
    }
}
#endif

}  // namespace
