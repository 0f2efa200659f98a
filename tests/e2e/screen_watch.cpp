// Watches the X screen for the end-to-end runs that time what the user sees:
// started once, it answers commands read from standard input, one a line,
// so that timing a step costs no program start-up and no screenshot file.
//   pixel X,Y            prints the colour there as "R,G,B"
//   drawn SECONDS R,G,B X,Y [X,Y ...] [/ X,Y ...]
//                        waits until none of the points shows colour R,G,B
//                        (the background) and every point after "/" shows
//                        it, looking every few milliseconds; prints "ok" or,
//                        after SECONDS, "timeout". The points that must show
//                        the background tell a new scene from an old one
//                        whose pictures cover them.
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QPoint ParsePoint(const QString& text) {
    const QStringList parts = text.split(u',');
    return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint(-1, -1);
}

QRgb ParseColour(const QString& text) {
    const QStringList parts = text.split(u',');
    return parts.size() == 3 ? qRgb(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()) : qRgb(0, 0, 0);
}

// The screen's pixels inside area, grabbed in one piece.
QImage Grab(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether none of drawn shows the background and all of bare do.
bool Shows(const std::vector<QPoint>& drawn, const std::vector<QPoint>& bare, QRgb background) {
    QRect area;
    for (const auto* points : {&drawn, &bare})
        for (const QPoint& p : *points)
            area |= QRect(p, QSize(1, 1));
    const QImage shot = Grab(area);
    const auto isBackground = [&](const QPoint& p) {
        return (shot.pixel(p - area.topLeft()) & 0xFFFFFF) == (background & 0xFFFFFF);
    };
    return std::none_of(drawn.begin(), drawn.end(), isBackground) &&
           std::all_of(bare.begin(), bare.end(), isBackground);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() == 2 && words[0] == QStringLiteral("pixel")) {
            const QPoint p = ParsePoint(words[1]);
            const QRgb c = Grab(QRect(p, QSize(1, 1))).pixel(0, 0);
            std::printf("%d,%d,%d\n", qRed(c), qGreen(c), qBlue(c));
        } else if (words.size() >= 4 && words[0] == QStringLiteral("drawn")) {
            const qint64 limitMs = static_cast<qint64>(words[1].toDouble() * 1000);
            const QRgb background = ParseColour(words[2]);
            std::vector<QPoint> drawn, bare;
            std::vector<QPoint>* points = &drawn;
            for (qsizetype i = 3; i < words.size(); ++i) {
                if (words[i] == QStringLiteral("/"))
                    points = &bare;
                else
                    points->push_back(ParsePoint(words[i]));
            }
            QElapsedTimer timer;
            timer.start();
            bool shown = false;
            while (!(shown = Shows(drawn, bare, background)) && timer.elapsed() < limitMs)
                QThread::msleep(3);
            std::puts(shown ? "ok" : "timeout");
        } else {
            std::puts("?");
        }
        std::fflush(stdout);
    }
    return 0;
}
