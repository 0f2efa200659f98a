#include "app/desktop_bounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

// Height of the strip at the window's top that must stay on a screen: about a
// title bar, so that the window can be grabbed and moved.
constexpr int kTitleBarHeight = 32;
// Of the title bar's width, at least this much (or all of a narrower window)
// must be on the screen.
constexpr int kGrabWidth = 100;

qint64 Overlap(qint64 begin, qint64 length, qint64 areaBegin, qint64 areaLength) {
    return std::max<qint64>(0, std::min(begin + length, areaBegin + areaLength) - std::max(begin, areaBegin));
}

bool TitleBarOn(const TWindowBounds& bounds, const QRect& area) {
    const qint64 top = bounds.top;
    const bool rowInside = top >= area.top() && top + kTitleBarHeight <= qint64{area.top()} + area.height();
    const qint64 wanted = std::min(kGrabWidth, bounds.width);
    return rowInside && Overlap(bounds.left, bounds.width, area.left(), area.width()) >= wanted;
}

qint64 Gap(qint64 begin, qint64 length, qint64 areaBegin, qint64 areaLength) {
    return std::max<qint64>({0, areaBegin - (begin + length), begin - (areaBegin + areaLength)});
}

// The area the window mostly lies on; if it lies on none, the closest one.
QRect NearestArea(const TWindowBounds& bounds, const QList<QRect>& areas) {
    const auto overlap = [&](const QRect& area) {
        return Overlap(bounds.left, bounds.width, area.left(), area.width()) *
               Overlap(bounds.top, bounds.height, area.top(), area.height());
    };
    const auto gap = [&](const QRect& area) {
        return Gap(bounds.left, bounds.width, area.left(), area.width()) +
               Gap(bounds.top, bounds.height, area.top(), area.height());
    };
    return *std::min_element(areas.begin(), areas.end(), [&](const QRect& a, const QRect& b) {
        return overlap(a) != overlap(b) ? overlap(a) > overlap(b) : gap(a) < gap(b);
    });
}

// The shortest move that puts as much of [begin, begin + length) as fits into the area's span.
int MoveInto(int begin, int length, int areaBegin, int areaLength) {
    const int last = areaBegin + std::max(0, areaLength - length);
    return std::max(areaBegin, std::min(begin, last));
}

}  // namespace

TWindowBounds LimitToDesktop(const TWindowBounds& bounds, const QList<QRect>& screenAreas) {
    if (screenAreas.isEmpty())
        return bounds;
    QRect desktop;
    for (const QRect& area : screenAreas)
        desktop |= area;
    TWindowBounds limited = bounds;
    limited.width = std::min(bounds.width, desktop.width());
    limited.height = std::min(bounds.height, desktop.height());
    if (std::any_of(screenAreas.begin(), screenAreas.end(), [&](const QRect& area) { return TitleBarOn(limited, area); }))
        return limited;
    const QRect area = NearestArea(limited, screenAreas);
    limited.left = MoveInto(limited.left, limited.width, area.left(), area.width());
    limited.top = MoveInto(limited.top, limited.height, area.top(), area.height());
    return limited;
}

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}
