/*
 * Draws the classic bevelled desktop look by layering a proxy over Qt's "Windows" style. Buttons,
 * frames, text boxes, headers, scroll bar parts, tool buttons, tooltips and drop-down boxes are
 * drawn here as rings of palette colours through Bevel; every other element goes to the base
 * style. Each edge helper returns the rectangle left inside its rings, so the caller fills the
 * face there. ClassicPalette decides what those colour roles resolve to. UseClassicLook installs
 * the style and palette once and repaints default buttons as the focus moves.
 */
#include "forms/classicstyle.h"

#include "forms/bevel.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace forms {
namespace {

// The edges, as the classic desktop draws them (outer ring first).
Ring ring(const QPalette& p, QPalette::ColorRole topLeft, QPalette::ColorRole bottomRight) {
    // The first colour goes on the top and left sides, the second on the bottom and right, both
    // from the palette's current colour group.
    return {p.color(topLeft), p.color(bottomRight)};
}
} // namespace

QRectF ButtonEdge(Bevel& b, const QRectF& r, const QPalette& p) {
    return b.rings(r, {ring(p, QPalette::Light, QPalette::Shadow),
                       ring(p, QPalette::Midlight, QPalette::Dark)});
}
// Same rings as ButtonEdge with the two light colours swapped: with ClassicPalette the outer ring
// is #DFDFDF/black and the inner one white/grey.
QRectF RaisedEdge(Bevel& b, const QRectF& r, const QPalette& p) {
    return b.rings(r, {ring(p, QPalette::Midlight, QPalette::Shadow),
                       ring(p, QPalette::Light, QPalette::Dark)});
}

namespace {
// Sunken: text boxes, lists, the drop-down box, a picture box.
QRectF sunkenEdge(Bevel& b, const QRectF& r, const QPalette& p) {
    // With ClassicPalette: grey over white outside, black over #DFDFDF inside, so light falls from
    // the bottom right.
    return b.rings(r, {ring(p, QPalette::Dark, QPalette::Light),
                       ring(p, QPalette::Shadow, QPalette::Midlight)});
}
// Pressed down: flat, one grey line round.
QRectF pressedEdge(Bevel& b, const QRectF& r, const QPalette& p) {
    // A single ring, so the face is one pixel larger on each side than under the raised edges.
    return b.rings(r, {ring(p, QPalette::Dark, QPalette::Dark)});
}

// A scroll bar's button or thumb, a drop-down box's button: raised, flat
// while pressed; its face filled. Returns the face.
QRectF raisedFace(Bevel& b, const QRectF& r, const QPalette& p, bool down) {
    // Fills only inside the edge, so the rings drawn first stay visible.
    const QRectF face = down ? pressedEdge(b, r, p) : RaisedEdge(b, r, p);
    b.fill(face, p.brush(QPalette::Button));
    return face;
}

void arrow(Bevel& b, const QRectF& r, const QStyleOption& o, Qt::ArrowType direction) {
    // Outside the enabled state the arrow takes the Disabled group, where ClassicPalette makes
    // ButtonText grey.
    const QPalette::ColorGroup group =
        (o.state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    b.arrow(r, direction, o.palette.color(group, QPalette::ButtonText));
}

// The default button wears a black frame; the focused button is the one
// Enter presses, so it wears it instead while it has the focus.
bool wearsDefaultFrame(const QStyleOptionButton& o, const QWidget* w) {
    if (!(o.state & QStyle::State_Enabled)) return false;
    if (o.state & QStyle::State_HasFocus) return true;
    if (!(o.features & QStyleOptionButton::DefaultButton)) return false;
    // Reached only for an enabled default button that lacks the focus. If another push button in
    // the same window holds the focus, that button wears the frame and this one does not; focus on
    // a text box, or no focus at all, leaves the frame on the default button.
    const QWidget* focus = w ? w->window()->focusWidget() : nullptr;
    return !(focus && focus != w && qobject_cast<const QPushButton*>(focus));
}

class ClassicStyle : public QProxyStyle {
public:
    // The base style named "Windows" draws everything that the overrides below pass on.
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    // Widgets that ask the style for its standard palette get the same colours UseClassicLook
    // installs.
    QPalette standardPalette() const override { return ClassicPalette(); }

    int styleHint(StyleHint hint, const QStyleOption* o, const QWidget* w,
                  QStyleHintReturn* data) const override {
        switch (hint) {
        case SH_GroupBox_TextLabelVerticalAlignment:
            return Qt::AlignVCenter; // the caption stands on the etched line
        case SH_MessageBox_CenterButtons:
            return true;
        case SH_DialogButtonBox_ButtonsHaveIcons:
            return false;
        default:
            return QProxyStyle::styleHint(hint, o, w, data);
        }
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* o, QPainter* p,
                       const QWidget* w) const override {
        Bevel b(*p);
        const QPalette& pal = o->palette;
        switch (pe) {
        case PE_FrameFocusRect: {
            // Dots of the colour that stands out against what lies beneath.
            QColor colour = pal.color(QPalette::WindowText);
            // qGray weights red, green and blue 11:16:5 out of 32. On the navy selection (#000080)
            // that gives 20, below 128, so the dots are white; on the #C0C0C0 face it gives 192,
            // so they are black.
            if (const auto* f = qstyleoption_cast<const QStyleOptionFocusRect*>(o);
                f && f->backgroundColor.isValid())
                colour = qGray(f->backgroundColor.rgb()) < 128 ? Qt::white : Qt::black;
            b.dottedFrame(o->rect, colour);
            return;
        }
        case PE_FrameDefaultButton:
            // drawButton already adds the black frame, so drawing it here as well would double it.
            return; // part of the button's own edge
        case PE_PanelButtonCommand:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(o)) {
                drawButton(b, *button, w);
                return;
            }
            break;
        case PE_PanelButtonBevel:
            // State_On covers checked toggle buttons, which stay drawn pressed.
            raisedFace(b, o->rect, pal, o->state & (State_Sunken | State_On));
            return;
        case PE_FrameButtonBevel:
            if (o->state & (State_Sunken | State_On))
                pressedEdge(b, o->rect, pal);
            else
                RaisedEdge(b, o->rect, pal);
            return;
        case PE_PanelButtonTool: {
            // Pressed or checked gets one sunken ring. Only a checked button that is not being
            // pressed gets the #DFDFDF fill. A tool button that is neither pressed, checked nor
            // raised draws nothing here.
            if (o->state & (State_Sunken | State_On)) {
                const QRectF inside =
                    b.rings(o->rect, {ring(pal, QPalette::Dark, QPalette::Light)});
                if ((o->state & State_On) && !(o->state & State_Sunken))
                    b.fill(inside, pal.brush(QPalette::Midlight));
            } else if (o->state & State_Raised) {
                b.rings(o->rect, {ring(pal, QPalette::Light, QPalette::Dark)});
            }
            return;
        }
        case PE_FrameLineEdit:
            sunkenEdge(b, o->rect, pal);
            return;
        case PE_PanelLineEdit: {
            const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(o);
            const QRectF inside =
                frame && frame->lineWidth > 0 ? sunkenEdge(b, o->rect, pal) : QRectF(o->rect);
            b.fill(inside, pal.brush(QPalette::Base));
            return;
        }
        case PE_Frame:
            if (o->state & State_Sunken) {
                sunkenEdge(b, o->rect, pal);
                return;
            }
            if (o->state & State_Raised) {
                RaisedEdge(b, o->rect, pal);
                return;
            }
            // A frame that is neither sunken nor raised is drawn by the base style.
            break;
        case PE_FrameGroupBox:
            // Flat group boxes, or options that are not frame options, fall through to the base
            // style.
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(o);
                frame && !(frame->features & QStyleOptionFrame::Flat)) {
                // Etched: a grey line with a white one beneath it.
                b.rings(o->rect, {ring(pal, QPalette::Dark, QPalette::Light),
                                  ring(pal, QPalette::Light, QPalette::Dark)});
                return;
            }
            break;
        case PE_FrameMenu:
            RaisedEdge(b, o->rect, pal);
            return;
        case PE_PanelTipLabel: {
            const QRectF inside =
                b.rings(o->rect, {ring(pal, QPalette::ToolTipText, QPalette::ToolTipText)});
            b.fill(inside, pal.brush(QPalette::ToolTipBase));
            return;
        }
        default:
            break;
        }
        QProxyStyle::drawPrimitive(pe, o, p, w);
    }

    void drawControl(ControlElement ce, const QStyleOption* o, QPainter* p,
                     const QWidget* w) const override {
        switch (ce) {
        case CE_PushButtonBevel:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(o)) {
                Bevel b(*p);
                drawButton(b, *button, w);
                return;
            }
            break;
        case CE_HeaderSection: {
            Bevel b(*p);
            // A pressed header gets the flat edge, otherwise the command-button edge, and the face
            // is filled in both cases.
            const QRectF inside = (o->state & State_Sunken) ? pressedEdge(b, o->rect, o->palette)
                                                            : ButtonEdge(b, o->rect, o->palette);
            b.fill(inside, o->palette.brush(QPalette::Button));
            return;
        }
        case CE_ScrollBarAddLine:
        case CE_ScrollBarSubLine:
            if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(o)) {
                // AddLine is the right or bottom button, SubLine the left or top one.
                drawScrollButton(*bar, ce == CE_ScrollBarAddLine, p);
                return;
            }
            break;
        case CE_ScrollBarSlider: {
            Bevel b(*p);
            // The thumb is always drawn raised, even while dragged.
            raisedFace(b, o->rect, o->palette, false);
            return;
        }
        default:
            break;
        }
        QProxyStyle::drawControl(ce, o, p, w);
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* o, QPainter* p,
                            const QWidget* w) const override {
        // Only drop-down boxes are drawn here; every other complex control goes to the base style.
        if (cc == CC_ComboBox)
            if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(o)) {
                drawComboBox(*box, p, w);
                return;
            }
        QProxyStyle::drawComplexControl(cc, o, p, w);
    }

private:
    static void drawButton(Bevel& b, const QStyleOptionButton& o, const QWidget* w) {
        const QPalette& pal = o.palette;
        QRectF r = o.rect;
        // The black ring takes one pixel from each side, so the button's own edge sits inside it.
        if (wearsDefaultFrame(o, w))
            r = b.rings(r, {ring(pal, QPalette::Shadow, QPalette::Shadow)});
        const bool down = o.state & (State_Sunken | State_On);
        const QRectF inside = down ? pressedEdge(b, r, pal) : ButtonEdge(b, r, pal);
        b.fill(inside, pal.brush(QPalette::Button));
    }

    void drawScrollButton(const QStyleOptionSlider& o, bool add, QPainter* p) const {
        Bevel b(*p);
        const bool down = o.state & State_Sunken;
        const QRectF face = raisedFace(b, o.rect, o.palette, down);
        // The arrow moves one pixel right and down while pressed, so it looks pushed in with the
        // face.
        const QRectF at = down ? face.translated(1, 1) : face;
        if (o.orientation == Qt::Horizontal)
            arrow(b, at, o, add ? Qt::RightArrow : Qt::LeftArrow);
        else
            arrow(b, at, o, add ? Qt::DownArrow : Qt::UpArrow);
    }

    void drawComboBox(const QStyleOptionComboBox& o, QPainter* p, const QWidget* w) const {
        Bevel b(*p);
        const QPalette& pal = o.palette;
        QRectF inside = o.rect;
        // The box gets its sunken edge only when the frame sub-control is requested and the option
        // asks for a frame; otherwise Base fills the whole rectangle.
        if ((o.subControls & SC_ComboBoxFrame) && o.frame) inside = sunkenEdge(b, o.rect, pal);
        b.fill(inside, pal.brush(QPalette::Base));
        if (o.subControls & SC_ComboBoxArrow) {
            // Asking proxy() lets any style layered on top of this one decide where the arrow
            // button sits.
            const QRect r = proxy()->subControlRect(CC_ComboBox, &o, SC_ComboBoxArrow, w);
            // Pressing the edit field leaves the arrow raised; only a press on the arrow itself
            // sinks it.
            const bool down = o.activeSubControls == SC_ComboBoxArrow && (o.state & State_Sunken);
            const QRectF face = raisedFace(b, r, pal, down);
            arrow(b, down ? face.translated(1, 1) : face, o, Qt::DownArrow);
        }
        // The label is drawn next with this pen: the chosen entry in the
        // selection's colours while the box has the focus.
        const QRect field = proxy()->subControlRect(CC_ComboBox, &o, SC_ComboBoxEditField, w);
        // An editable box shows its own line edit, so it gets no highlight fill.
        if ((o.subControls & SC_ComboBoxEditField) && (o.state & State_HasFocus) && !o.editable) {
            b.fill(field, pal.brush(QPalette::Highlight));
            p->setPen(pal.color(QPalette::HighlightedText));
        } else {
            p->setPen(pal.color(QPalette::Text));
        }
    }
};

} // namespace

QPalette ClassicPalette() {
    const QColor face(0xc0, 0xc0, 0xc0);
    const QColor white(0xff, 0xff, 0xff);
    const QColor black(0x00, 0x00, 0x00);
    const QColor grey(0x80, 0x80, 0x80);
    // In constructor order: window text, button, light, dark, mid, text, bright text, base and
    // window.
    QPalette p(black, face, white, grey, QColor(0xa0, 0xa0, 0xa0), black, white, white, face);
    p.setColor(QPalette::Midlight, QColor(0xdf, 0xdf, 0xdf));
    p.setColor(QPalette::Shadow, black);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::AlternateBase, white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    p.setColor(QPalette::ToolTipText, black);
    p.setColor(QPalette::PlaceholderText, grey);
    p.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
    // Disabled text in all three text roles turns grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(QPalette::Disabled, role, grey);
    // A disabled text box takes the face colour instead of white.
    p.setColor(QPalette::Disabled, QPalette::Base, face);
    p.setColor(QPalette::Disabled, QPalette::Highlight, grey);
    return p;
}

QStyle* NewClassicStyle() {
    // The caller owns the new style.
    return new ClassicStyle;
}

void UseClassicLook() {
    // The static's initializer runs once, so later calls install nothing and connect no second
    // handler.
    static const bool done = [] {
        QApplication::setStyle(NewClassicStyle());
        QApplication::setPalette(ClassicPalette());
        // The default button's frame follows the focus from button to button:
        // the window the focus went to draws its default button anew (the
        // buttons the focus left or reached redraw themselves). Only a window
        // on screen: one being taken down has children already gone.
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* to) {
            // to is null when the focus leaves the application, and nothing is repainted then.
            if (!to || !to->window()->isVisible()) return;
            for (QPushButton* b : to->window()->findChildren<QPushButton*>())
                if (b->isDefault()) b->update();
        });
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace forms
