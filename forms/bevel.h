#pragma once

#include <QColor>
#include <QRect>
#include <QTransform>

#include <initializer_list>

class QBrush;
class QPainter;

// The 3-D edges of the classic look, drawn on whole device pixels at any
// scale: each line is as many device pixels thick as one logical pixel
// holds whole (1 at 100 % and 150 %, 2 at 200 %), and every edge falls on a
// pixel boundary, so no line is smeared over two pixels or leaves a seam.
namespace forms {

// One ring of an edge: its top and left lines, its bottom and right lines.
struct Ring {
    QColor topLeft;
    QColor bottomRight;
};

class Bevel {
public:
    explicit Bevel(QPainter& painter);

    // Rings from the outside in, each one line thick. Returns what lies inside
    // them, in the painter's coordinates.
    QRectF rings(const QRectF& rect, std::initializer_list<Ring> rings);
    void fill(const QRectF& rect, const QBrush& brush);
    // A frame of dots, every other dot set, one line thick.
    void dottedFrame(const QRectF& rect, const QColor& colour);
    // The close box's cross and a scroll button's arrow, centred in `rect`, as
    // large as the scale makes them and on whole device pixels.
    void cross(const QRectF& rect, const QColor& colour);
    void arrow(const QRectF& rect, Qt::ArrowType direction, const QColor& colour);

private:
    // The rectangle in device pixels, its edges rounded to whole ones, and back.
    QRect toDevice(const QRectF& rect) const;
    QRectF toLogical(const QRect& device) const;
    void fillDevice(const QRect& device, const QBrush& brush);

    QPainter& painter_;
    QTransform toDevice_;
    QTransform toLogical_;
    double scale_ = 1;
    int line_ = 1; // device pixels a line
};

} // namespace forms
