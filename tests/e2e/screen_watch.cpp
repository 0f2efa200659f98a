// Watches the X screen for the end-to-end runs that time what the user sees:
// started once, it answers commands read from standard input, one a line,
// so that timing a step costs no program start-up and no screenshot file.
//   pixel X,Y            prints the colour there as "R,G,B"
//   drawn SECONDS R,G,B X,Y [X,Y ...]
//                        waits until none of the points shows colour R,G,B
//                        (the background), looking every few milliseconds;
//                        prints "ok" or, after SECONDS, "timeout"
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTextStream>
#include <QThread>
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

bool NoneShows(const std::vector<QPoint>& points, QRgb background) {
    QRect area;
    for (const QPoint& p : points)
        area |= QRect(p, QSize(1, 1));
    const QImage shot = Grab(area);
    for (const QPoint& p : points)
        if ((shot.pixel(p - area.topLeft()) & 0xFFFFFF) == (background & 0xFFFFFF))
            return false;
    return true;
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
            std::vector<QPoint> points;
            for (qsizetype i = 3; i < words.size(); ++i)
                points.push_back(ParsePoint(words[i]));
            QElapsedTimer timer;
            timer.start();
            bool drawn = false;
            while (!(drawn = NoneShows(points, background)) && timer.elapsed() < limitMs)
                QThread::msleep(3);
            std::puts(drawn ? "ok" : "timeout");
        } else {
            std::puts("?");
        }
        std::fflush(stdout);
    }
    return 0;
}
