/*
 * Keeps a title bar within reach. A bar counts as reachable when one monitor holds it from top to
 * bottom with at least a grip's width across. KeepBarReachable moves a dragged window until that
 * holds on the monitor nearest the pointer.
 */
#include "forms/reach.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace forms {
namespace {
// A bar narrower than kGripWidth must have its whole width on the monitor.
int grip(const QRect& bar) {
    return std::min(kGripWidth, bar.width());
}

// Steps from p to r along x plus steps along y, which is zero inside or on the edge of r.
int distance(const QRect& r, QPoint p) {
    const int dx = std::max({r.left() - p.x(), 0, p.x() - r.right()});
    const int dy = std::max({r.top() - p.y(), 0, p.y() - r.bottom()});
    return dx + dy;
}
} // namespace

bool BarReachable(const QRect& bar, const QList<QRect>& monitors) {
    for (const QRect& m : monitors) {
        const int across = std::min(bar.right(), m.right()) - std::max(bar.left(), m.left()) + 1;
        if (bar.top() >= m.top() && bar.bottom() <= m.bottom() && across >= grip(bar)) return true;
    }
    return false;
}

QPoint KeepBarReachable(QPoint topLeft, const QRect& bar, QPoint pointer,
                        const QList<QRect>& monitors) {
    if (monitors.isEmpty()) return topLeft;
    // Ties keep the earlier monitor, and a pointer inside a monitor has distance 0.
    const QRect* on = &monitors.first();
    int nearest = INT_MAX;
    for (const QRect& m : monitors)
        if (const int d = distance(m, pointer); d < nearest) {
            nearest = d;
            on = &m;
        }
    QRect b = bar.translated(topLeft);
    // Wholly on it from top to bottom (the top first if it is taller).
    if (b.bottom() > on->bottom()) b.moveBottom(on->bottom());
    if (b.top() < on->top()) b.moveTop(on->top());
    // At least a hold's width of it across.
    if (b.right() < on->left() + grip(b) - 1) b.moveRight(on->left() + grip(b) - 1);
    if (b.left() > on->right() - grip(b) + 1) b.moveLeft(on->right() - grip(b) + 1);
    return b.topLeft() - bar.topLeft();
}

QPoint CentredIn(const QRect& area, QSize size) {
    return area.topLeft() +
           QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

QList<QRect> Monitors() {
    QList<QRect> monitors;
    for (const QScreen* s : QGuiApplication::screens())
        monitors << s->geometry();
    return monitors;
}

QRect PrimaryMonitor() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
}

} // namespace forms
