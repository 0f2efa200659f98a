// Writes six landscape photos (1600 x 1200 JPEG files) drawn from shapes with
// a camera's grain: dusk, harbour, avenue, lake, flower field and snowy peaks.
// They are the pictures of the README's screenshot (scripts/screenshot.sh),
// where each should look like a photo of its own.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Every scene places its shapes at fixed pixel positions meant for 1600 x 1200, so changing these
// sizes resizes the canvas but does not rescale the drawings.
constexpr int Width = 1600;
constexpr int Height = 1200;

// A small fixed generator, so that every run draws the same pictures.
class TRandom {
public:
    explicit TRandom(unsigned seed) : state_(seed) {}
    double Next() {  // in [0, 1)
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the sequence is
        // the same on every run and platform for a given seed.
        state_ = state_ * 1664525u + 1013904223u;
        // Keeps the top 24 of the 32 state bits, whose period is longer than the low bits', and
        // divides by 2^24, so the result is at most 1 - 2^-24 and never 1; for example, a state of
        // 0x80000000 gives 0.5.
        return (state_ >> 8) / double(1u << 24);
    }
    // Half-open like Next: Between(-7, 7) can return -7 but never 7.
    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    unsigned state_;
};

void Sky(QPainter& p, QColor top, QColor horizon, double horizonY) {
    QLinearGradient sky(0, 0, 0, horizonY);
    sky.setColorAt(0, top);
    sky.setColorAt(1, horizon);
    // The fill reaches one pixel past horizonY, where the gradient's default pad spread keeps the
    // horizon colour.
    p.fillRect(QRectF(0, 0, Width, horizonY + 1), sky);
}

void Sun(QPainter& p, QPointF centre, double radius, QColor core) {
    QRadialGradient glow(centre, radius * 4);
    QColor halo = core;
    halo.setAlpha(110);
    glow.setColorAt(0, halo);
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The wide halo fades from core's colour at alpha 110 to transparent and is drawn before the
    // solid disc so the disc sits on top; the painter is left with no pen and core as its brush.
    p.drawEllipse(centre, radius * 4, radius * 4);
    p.setBrush(core);
    p.drawEllipse(centre, radius, radius);
}

// A ridge from left to right whose height is a sum of waves, filled down to bottom.
void Ridge(QPainter& p, double base, double amplitude, double bottom, QColor colour, int seed) {
    QPainterPath ridge(QPointF(0, bottom));
    for (int x = 0; x <= Width; x += 8) {
        const double t = x / double(Width);
        // The wave weights 0.6, 0.3 and 0.1 add to 1, so y stays within base ± amplitude (Dusk's
        // far ridge, 690 ± 90, spans 600 to 780); seed shifts the phases, so each seed gives its
        // own outline.
        const double y = base - amplitude * (0.6 * std::sin(t * 5.0 + seed) + 0.3 * std::sin(t * 13.0 + 2 * seed) +
                                             0.1 * std::sin(t * 37.0 + 3 * seed));
        ridge.lineTo(x, y);
    }
    // x steps by 8 and 1600 is a multiple of 8, so the last wave point is already at the right
    // edge before the path drops to bottom.
    ridge.lineTo(Width, bottom);
    ridge.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(ridge);
}

void Water(QPainter& p, double top, QColor near, QColor far) {
    QLinearGradient water(0, top, 0, Height);
    water.setColorAt(0, far);
    water.setColorAt(1, near);
    p.fillRect(QRectF(0, top, Width, Height - top), water);
    // Light on the ripples.
    p.setPen(QPen(QColor(255, 255, 255, 40), 3));
    // A fixed seed, so every scene with water gets the same ripple pattern.
    TRandom random(7);
    for (int i = 0; i < 160; ++i) {
        // Squaring a uniform value crowds ripples toward the far edge: half of them fall in the
        // top quarter of the water.
        const double y = top + std::pow(random.Next(), 2) * (Height - top);
        const double x = random.Between(0, Width);
        // Nearer ripples are longer: with Dusk's top of 780, lengths run from 20 at the far edge
        // to 83 at the bottom.
        const double length = 20 + (y - top) * 0.15;
        p.drawLine(QPointF(x, y), QPointF(x + length, y));
    }
}

void Tree(QPainter& p, double x, double groundY, double size, QColor leaves) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 55, 35));
    p.drawRect(QRectF(x - size * 0.06, groundY - size * 0.9, size * 0.12, size * 0.9));
    p.setBrush(leaves);
    // The crown is centred above the 0.9-size trunk and overlaps its top, with a lighter highlight
    // up and to the left.
    p.drawEllipse(QPointF(x, groundY - size * 1.05), size * 0.45, size * 0.55);
    p.setBrush(leaves.lighter(120));
    p.drawEllipse(QPointF(x - size * 0.12, groundY - size * 1.2), size * 0.25, size * 0.28);
}

void Dusk(QPainter& p) {
    Sky(p, QColor(70, 40, 110), QColor(250, 150, 70), 760);
    Sun(p, QPointF(1050, 700), 70, QColor(255, 210, 120));
    Ridge(p, 690, 90, 800, QColor(90, 50, 80), 1);
    // Drawn back to front: the opaque water from 780 covers the lower sun glow and the far ridge's
    // bottom edge, which runs to 800.
    Water(p, 780, QColor(40, 25, 60), QColor(210, 120, 80));
    Ridge(p, 1000, 160, Height, QColor(30, 20, 35), 4);
}

void Harbour(QPainter& p) {
    Sky(p, QColor(60, 130, 210), QColor(190, 220, 240), 700);
    Ridge(p, 640, 60, 710, QColor(90, 120, 110), 2);
    Water(p, 700, QColor(20, 70, 120), QColor(90, 150, 190));
    // Water leaves its ripple pen on the painter; without this the pier, tower and boats would be
    // outlined.
    p.setPen(Qt::NoPen);
    // A lighthouse on the pier, and boats.
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(0, 760, 700, 40));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(560, 520, 70, 240));
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(560, 560, 70, 40));
    p.drawRect(QRectF(560, 660, 70, 40));
    p.drawRect(QRectF(550, 490, 90, 30));
    const QColor hulls[] = {QColor(230, 230, 225), QColor(200, 60, 40), QColor(40, 70, 140)};
    for (int i = 0; i < 3; ++i) {
        // Each boat sits 230 further right, 60 lower and 10 narrower; the last spans 1310 to 1490,
        // inside the 1600 width.
        const double x = 850 + i * 230, y = 880 + i * 60, w = 200 - i * 10;
        QPainterPath hull;
        hull.moveTo(x, y);
        hull.lineTo(x + w, y);
        hull.lineTo(x + w * 0.85, y + 45);
        hull.lineTo(x + w * 0.12, y + 45);
        hull.closeSubpath();
        p.setBrush(hulls[i]);
        p.drawPath(hull);
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(QRectF(x + w * 0.3, y - 50, w * 0.35, 50));
    }
}

void Avenue(QPainter& p) {
    Sky(p, QColor(110, 170, 230), QColor(220, 235, 245), 560);
    p.fillRect(QRectF(0, 560, Width, Height - 560), QColor(90, 150, 60));
    QPainterPath road;
    // The road widens from 80 pixels at the horizon to 1000 at the bottom edge.
    road.moveTo(760, 560);
    road.lineTo(840, 560);
    road.lineTo(1300, Height);
    road.lineTo(300, Height);
    road.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 150, 120));
    p.drawPath(road);
    // Trees along both sides, smaller toward the vanishing point.
    for (int i = 7; i >= 0; --i) {
        // i = 7 gives t ≈ 0.100: ground at 628, size 96, trunks near x 690 and 910; i = 0 gives t
        // = 1: ground at 1240, below the frame, size 600, at x 60 and 1540.
        const double t = std::pow(0.72, i);
        const double groundY = 560 + (Height - 520) * t;
        const double size = 40 + 560 * t;
        const QColor leaves = QColor(40 + i * 6, 110 + i * 8, 40);
        Tree(p, 800 - 40 - 700 * t, groundY, size, leaves);
        Tree(p, 800 + 40 + 700 * t, groundY, size, leaves);
    }
}

void Lake(QPainter& p) {
    Sky(p, QColor(90, 150, 220), QColor(200, 225, 240), 620);
    Ridge(p, 430, 170, 640, QColor(70, 100, 130), 3);
    Ridge(p, 560, 70, 640, QColor(50, 90, 60), 5);
    Water(p, 640, QColor(30, 70, 100), QColor(120, 170, 200));
    // The hills mirrored in the still water.
    p.save();
    p.translate(0, 2 * 640);
    // Maps y to 1280 - y, mirroring about the waterline at 640; a ridge point at 430 lands at 850.
    p.scale(1, -1);
    p.setOpacity(0.4);
    Ridge(p, 430, 170, 640, QColor(70, 100, 130), 3);
    Ridge(p, 560, 70, 640, QColor(50, 90, 60), 5);
    // Restores the transform, opacity, pen and brush, so the mirroring affects only the two
    // repeated ridges, drawn with the same seeds to match the hills above.
    p.restore();
}

void FlowerField(QPainter& p) {
    Sky(p, QColor(100, 160, 230), QColor(235, 240, 250), 520);
    Ridge(p, 500, 40, 540, QColor(110, 150, 90), 6);
    QLinearGradient field(0, 520, 0, Height);
    field.setColorAt(0, QColor(110, 160, 70));
    field.setColorAt(1, QColor(50, 110, 40));
    p.fillRect(QRectF(0, 520, Width, Height - 520), field);
    const QColor petals[] = {QColor(240, 80, 120), QColor(250, 210, 60), QColor(250, 250, 250), QColor(170, 90, 220)};
    TRandom random(11);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 2600; ++i) {
        const double depth = random.Next();
        const double y = 530 + std::pow(depth, 1.6) * (Height - 530);
        // The same depth curve sets position and size: depth 0 gives a radius-2 flower at y 530,
        // depth 1 a radius-18 flower at the bottom edge.
        const double radius = 2 + 16 * std::pow(depth, 1.6);
        p.setBrush(petals[i % 4]);
        p.drawEllipse(QPointF(random.Between(0, Width), y), radius * 1.3, radius);
    }
}

void SnowyPeaks(QPainter& p) {
    Sky(p, QColor(30, 80, 170), QColor(170, 205, 240), 920);
    const double peaks[][3] = {{300, 380, 520}, {850, 220, 640}, {1350, 330, 560}};
    for (const auto& peak : peaks) {
        const double x = peak[0], top = peak[1], half = peak[2];
        QPainterPath mountain;
        mountain.moveTo(x - half, 900);
        mountain.lineTo(x, top);
        mountain.lineTo(x + half, 900);
        mountain.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(95, 105, 125));
        p.drawPath(mountain);
        // Snow down to a jagged line a third of the way.
        QPainterPath snow;
        // Taking 35% of both the height and the half-base puts the snow line's end points on the
        // mountain's straight sides; the middle peak's snow line is at 458.
        const double snowY = top + (900 - top) * 0.35, snowHalf = half * 0.35;
        snow.moveTo(x, top);
        snow.lineTo(x + snowHalf, snowY);
        for (int k = 5; k >= -5; --k)
            snow.lineTo(x + snowHalf * k / 5.0, snowY + ((k % 2) ? 30 : -10));
        snow.closeSubpath();
        p.setBrush(QColor(245, 248, 252));
        p.drawPath(snow);
    }
    Ridge(p, 900, 50, Height, QColor(40, 80, 60), 8);
}

// Grain, so the files compress as photos do.
void Grain(QImage& image, unsigned seed) {
    TRandom random(seed);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one QRgb per pixel, so each scan line can be walked as a QRgb array.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // int() truncates toward zero, so n runs from -6 to 6 with 0 twice as likely; the same
            // n is added to all three channels, so the grain changes brightness only.
            const int n = int(random.Between(-7, 7));
            const auto add = [n](int v) { return std::clamp(v + n, 0, 255); };
            row[x] = qRgb(add(qRed(row[x])), add(qGreen(row[x])), add(qBlue(row[x])));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_make_scenes FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::function<void(QPainter&)> scenes[] = {Dusk, Harbour, Avenue, Lake, FlowerField, SnowyPeaks};
    unsigned seed = 1;
    for (const auto& scene : scenes) {
        QImage image(Width, Height, QImage::Format_RGB32);
        // A new QImage's pixel data is uninitialised, so it is filled before painting.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            scene(painter);
        }
        Grain(image, seed);
        // seed counts from 1 in the array's order, so Dusk is scene1.jpg and SnowyPeaks
        // scene6.jpg; the same number seeds each file's grain.
        const QString path = folder.filePath(QStringLiteral("scene%1.jpg").arg(seed));
        // Returns at the first failed save; files already written stay in the folder.
        if (!image.save(path, "JPG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++seed;
    }
    return 0;
}
