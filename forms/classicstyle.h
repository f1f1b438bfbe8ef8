#pragma once

#include <QPalette>
#include <QRectF>

class QStyle;

// The one look of every window of ours: the classic 3-D desktop, bevelled
// buttons, sunken text boxes, etched frames, the default button's black
// frame and a dotted focus rectangle, on a #C0C0C0 face. Colours a form
// gives its own controls stay theirs.
namespace forms {

QPalette ClassicPalette();

class Bevel;
// The classic edges, outer ring first; each returns what lies inside them.
// A command button: white and black outside, light grey and grey inside.
QRectF ButtonEdge(Bevel& b, const QRectF& r, const QPalette& p);
// Raised: a dialog's frame, a scroll bar's buttons and thumb, column headers.
QRectF RaisedEdge(Bevel& b, const QRectF& r, const QPalette& p);

// A new instance, for a widget that needs a style of its own on top of it.
QStyle* NewClassicStyle();

// The application's style and palette, for every window, message box and
// dialog of ours. Once, before the first form is made.
void UseClassicLook();

} // namespace forms
