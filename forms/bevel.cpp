#include "forms/bevel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace forms {

Bevel::Bevel(QPainter& painter)
    : painter_(painter), toDevice_(painter.deviceTransform()), toLogical_(toDevice_.inverted()) {
    // Widgets are painted scaled and moved, never turned.
    scale_ = std::abs(toDevice_.m11());
    line_ = std::max(1, int(std::floor(scale_ + 0.01)));
}

QRect Bevel::toDevice(const QRectF& rect) const {
    const QRectF d = toDevice_.mapRect(rect);
    const int left = qRound(d.left()), top = qRound(d.top());
    return QRect(left, top, qRound(d.right()) - left, qRound(d.bottom()) - top);
}

QRectF Bevel::toLogical(const QRect& device) const {
    return toLogical_.mapRect(QRectF(device));
}

void Bevel::fillDevice(const QRect& device, const QBrush& brush) {
    if (device.isEmpty()) return;
    // Edges exactly on pixel boundaries: the fill covers whole pixels only.
    painter_.fillRect(toLogical(device), brush);
}

QRectF Bevel::rings(const QRectF& rect, std::initializer_list<Ring> list) {
    QRect r = toDevice(rect);
    const int t = line_;
    for (const Ring& ring : list) {
        if (r.width() < 2 * t || r.height() < 2 * t) break;
        const int x0 = r.x(), y0 = r.y(), x1 = x0 + r.width(), y1 = y0 + r.height();
        // The top right and bottom left corners are the bottom right line's.
        fillDevice(QRect(x0, y0, x1 - x0 - t, t), ring.topLeft);
        fillDevice(QRect(x0, y0 + t, t, y1 - y0 - 2 * t), ring.topLeft);
        fillDevice(QRect(x0, y1 - t, x1 - x0, t), ring.bottomRight);
        fillDevice(QRect(x1 - t, y0, t, y1 - y0 - t), ring.bottomRight);
        r.adjust(t, t, -t, -t);
    }
    return toLogical(r);
}

void Bevel::fill(const QRectF& rect, const QBrush& brush) {
    fillDevice(toDevice(rect), brush);
}

void Bevel::dottedFrame(const QRectF& rect, const QColor& colour) {
    const QRect r = toDevice(rect);
    const int t = line_;
    const int across = r.width() / t, down = r.height() / t;
    if (across < 2 || down < 2) return;
    // Every other dot, counted once round the frame from its top left corner,
    // so that the sides meet at the corners as one dotted line.
    int k = 0;
    const auto dot = [&](int i, int j) {
        if (k++ % 2 == 0) fillDevice(QRect(r.x() + i * t, r.y() + j * t, t, t), colour);
    };
    for (int i = 0; i < across - 1; ++i)
        dot(i, 0);
    for (int j = 0; j < down - 1; ++j)
        dot(across - 1, j);
    for (int i = across - 1; i > 0; --i)
        dot(i, down - 1);
    for (int j = down - 1; j > 0; --j)
        dot(0, j);
}

void Bevel::cross(const QRectF& rect, const QColor& colour) {
    // Two strokes 2 pixels thick in a box of 8 by 7 at 100 %.
    const QRect r = toDevice(rect);
    const int width = std::max(8, qRound(8 * scale_));
    const int height = std::max(7, qRound(7 * scale_));
    const int thick = std::max(2, qRound(2 * scale_));
    const int x0 = r.x() + (r.width() - width) / 2, y0 = r.y() + (r.height() - height) / 2;
    for (int j = 0; j < height; ++j) {
        const int x = qRound(j * double(width - thick) / (height - 1));
        fillDevice(QRect(x0 + x, y0 + j, thick, 1), colour);
        fillDevice(QRect(x0 + width - thick - x, y0 + j, thick, 1), colour);
    }
}

void Bevel::arrow(const QRectF& rect, Qt::ArrowType direction, const QColor& colour) {
    // A triangle 7 pixels across and 4 deep at 100 %, its base an odd number
    // of pixels so that it comes to a point.
    const QRect r = toDevice(rect);
    const int base = std::max(7, qRound(7 * scale_)) | 1;
    const int depth = (base + 1) / 2;
    const bool across = direction == Qt::UpArrow || direction == Qt::DownArrow;
    const int w = across ? base : depth, h = across ? depth : base;
    const int x0 = r.x() + (r.width() - w) / 2, y0 = r.y() + (r.height() - h) / 2;
    for (int i = 0; i < depth; ++i) {
        const int row =
            (direction == Qt::DownArrow || direction == Qt::RightArrow) ? i : depth - 1 - i;
        if (across)
            fillDevice(QRect(x0 + i, y0 + row, base - 2 * i, 1), colour);
        else
            fillDevice(QRect(x0 + row, y0 + i, 1, base - 2 * i), colour);
    }
}

} // namespace forms
