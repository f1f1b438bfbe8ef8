#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where a window of ours may stand: no window manager keeps it on screen,
// so we do. Its title bar is reachable when it lies on a monitor from top
// to bottom with enough of its width to take hold of.
namespace forms {

// How much of a title bar's width is enough to take hold of.
constexpr int kGripWidth = 40;

bool BarReachable(const QRect& bar, const QList<QRect>& monitors);

// Where a window dragged to `topLeft` by its title bar (`bar`, in the
// window's coordinates) stands instead, so that the bar stays reachable on
// the monitor under the pointer (or the one nearest to it).
QPoint KeepBarReachable(QPoint topLeft, const QRect& bar, QPoint pointer,
                        const QList<QRect>& monitors);

// The top left corner that centres `size` in `area`.
QPoint CentredIn(const QRect& area, QSize size);

// The monitors as the toolkit has them now, and the primary one.
QList<QRect> Monitors();
QRect PrimaryMonitor();

} // namespace forms
