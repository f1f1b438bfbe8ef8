#include "forms/decoration.h"

#include "forms/bevel.h"
#include "forms/classicstyle.h"
#include "forms/fonts.h"
#include "forms/reach.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace forms {
namespace {
constexpr int kFrame = 3;    // the raised dialog frame: two 3-D lines and one of the face
constexpr int kBelowBar = 1; // a line of the face between the title bar and the client area
constexpr int kBarHeight = 18;
constexpr int kPad = 2; // around the close box
constexpr int kCaptionLeft = 3;
constexpr int kCloseWidth = 16;
constexpr int kCloseHeight = 14;
constexpr double kSmallestCaption = 6; // points
const char kTitleBarName[] = "pomlockTitleBar";

QFont captionFont() {
    QFont font = FormFont();
    font.setBold(true);
    return font;
}

class TitleBar : public QWidget {
public:
    explicit TitleBar(QWidget* window) : QWidget(window) {
        setObjectName(kTitleBarName);
        setFont(captionFont());
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    static int barHeight() {
        return std::max(kBarHeight, QFontMetrics(captionFont()).height() + 2 * kPad);
    }
    static int captionWidth(int barWidth) {
        return std::max(1, barWidth - kCaptionLeft - kCloseWidth - 2 * kPad);
    }
    QRect captionRect() const { return QRect(kCaptionLeft, 0, captionWidth(width()), height()); }

    // The caption on one line, whole: its font made smaller if the bar is too
    // narrow for it.
    void fitCaption(int barWidth) {
        QFont font = captionFont();
        const QString caption = window()->windowTitle();
        while (font.pointSizeF() > kSmallestCaption &&
               QFontMetrics(font).horizontalAdvance(caption) > captionWidth(barWidth))
            font.setPointSizeF(font.pointSizeF() - 0.5);
        if (font != this->font()) setFont(font);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Bevel b(p);
        const bool active = window()->isActiveWindow();
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, active ? QColor(0x00, 0x00, 0x80) : QColor(0x80, 0x80, 0x80));
        g.setColorAt(1, active ? QColor(0x10, 0x84, 0xd0) : QColor(0xc0, 0xc0, 0xc0));
        b.fill(rect(), g);
        p.setPen(active ? QColor(Qt::white) : QColor(0xc0, 0xc0, 0xc0));
        const QRect caption = captionRect();
        p.drawText(
            caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, caption.width()));
        // The close box: a raised button with a cross, sunken while pressed.
        const QPalette pal = ClassicPalette();
        const auto colour = [&pal](QPalette::ColorRole role) { return pal.color(role); };
        const QRectF face =
            pressed_ ? b.rings(closeBox(), {{colour(QPalette::Shadow), colour(QPalette::Light)},
                                            {colour(QPalette::Dark), colour(QPalette::Midlight)}})
                     : ButtonEdge(b, closeBox(), pal);
        b.fill(face, pal.brush(QPalette::Button));
        b.cross(pressed_ ? face.translated(1, 1) : face, pal.color(QPalette::ButtonText));
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        pressed_ = closeBox().contains(e->position().toPoint());
        grabOffset_ = e->globalPosition().toPoint() - window()->pos();
        dragging_ = !pressed_;
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
        // As a window manager does: the title bar stays where it can be taken
        // hold of again.
        const QPoint pointer = e->globalPosition().toPoint();
        window()->move(KeepBarReachable(pointer - grabOffset_, geometry(), pointer, Monitors()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const bool close = pressed_ && closeBox().contains(e->position().toPoint());
        pressed_ = dragging_ = false;
        update();
        if (close) window()->close();
    }

private:
    QRect closeBox() const {
        return QRect(width() - kPad - kCloseWidth, (height() - kCloseHeight) / 2, kCloseWidth,
                     kCloseHeight);
    }

    QPoint grabOffset_;
    bool pressed_ = false;
    bool dragging_ = false;
};

TitleBar* titleBarOf(const QWidget& window) {
    return window.findChild<TitleBar*>(kTitleBarName, Qt::FindDirectChildrenOnly);
}

// On the primary monitor, centred: where a dialog opens, and where a window
// of ours whose title bar is out of reach comes back to.
void centre(QWidget& window) {
    const QRect primary = PrimaryMonitor();
    if (primary.isValid()) window.move(CentredIn(primary, window.size()));
}

bool reachable(const QWidget& window) {
    const TitleBar* bar = titleBarOf(window);
    return !bar || BarReachable(bar->geometry().translated(window.pos()), Monitors());
}

// Keeps the title bar across the top and the frame drawn, as the window
// changes its size, its caption or whether it is active; puts the window
// where it can be reached as it is shown.
class Frame : public QObject {
public:
    Frame(QWidget* window, TitleBar* bar) : QObject(window), window_(window), bar_(bar) {
        window->installEventFilter(this);
        fit();
    }
    void fit() {
        const int h = TitleBar::barHeight();
        const QMargins margins(kFrame, kFrame + h + kBelowBar, kFrame, kFrame);
        if (window_->contentsMargins() != margins) window_->setContentsMargins(margins);
        bar_->setGeometry(kFrame, kFrame, window_->width() - 2 * kFrame, h);
        bar_->fitCaption(bar_->width());
        bar_->raise();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!bar_) return false;
        switch (event->type()) {
        case QEvent::Show:
            // A dialog opens centred, as the toolkit would open it over the
            // lock window (which covers the primary monitor), frame included.
            if (isDialog() || !reachable(*window_)) centre(*window_);
            break;
        case QEvent::Resize:
            fit();
            bar_->update();
            if (evenOut()) break; // resized again: the next event centres it
            // A dialog finds its size as it is shown, before it is on screen:
            // centred for that size. Resized later, it stays where it is.
            if (isDialog() && window_->isVisible() && !exposed()) centre(*window_);
            break;
        case QEvent::WindowTitleChange:
            fit();
            bar_->update();
            break;
        case QEvent::ActivationChange:
            bar_->update();
            break;
        case QEvent::Paint:
            paintFrame();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool isDialog() const { return qobject_cast<QDialog*>(window_) != nullptr; }
    bool exposed() const {
        const QWindow* handle = window_->windowHandle();
        return handle && handle->isExposed();
    }

    // An even size is centred exactly, to the device pixel, at 100 % and at
    // 200 % alike: an odd one a pixel wider or taller.
    bool evenOut() {
        const QSize size = window_->size();
        const QSize even(size.width() + size.width() % 2, size.height() + size.height() % 2);
        if (even == size) return false;
        if (window_->minimumSize() == window_->maximumSize())
            window_->setFixedSize(even);
        else
            window_->resize(even);
        return true;
    }

    // Beneath the window's own painting, which leaves its margins alone.
    void paintFrame() {
        QPainter p(window_);
        Bevel b(p);
        const QPalette pal = ClassicPalette();
        const QColor face = pal.color(QPalette::Button);
        b.rings(RaisedEdge(b, window_->rect(), pal), {{face, face}});
        b.fill(QRect(kFrame, bar_->geometry().bottom() + 1, bar_->width(), kBelowBar),
               pal.brush(QPalette::Button));
    }

    QWidget* window_;
    QPointer<TitleBar> bar_; // made before us, so deleted first with the window
};

// A monitor unplugged or made smaller may leave a window of ours out of
// reach: it comes back onto the primary monitor at once.
class ScreenWatch : public QObject {
public:
    ScreenWatch() {
        connect(qApp, &QGuiApplication::screenAdded, this, &ScreenWatch::follow);
        connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenWatch::soon);
        connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ScreenWatch::soon);
        for (QScreen* s : QGuiApplication::screens())
            follow(s);
    }

private:
    void follow(QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &ScreenWatch::soon);
        soon();
    }
    void soon() {
        // Once the toolkit has taken in every change of the batch.
        QMetaObject::invokeMethod(this, &ScreenWatch::check, Qt::QueuedConnection);
    }
    void check() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && titleBarOf(*w) && !reachable(*w)) centre(*w);
    }
};

void makeUnmanaged(QWidget& window) {
    const Qt::WindowFlags flags =
        window.windowFlags() | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint;
    window.overrideWindowFlags(flags);
    // Already created: the X window becomes nobody's to manage before it is
    // mapped (changing this flag does not make the toolkit replace it).
    if (QWindow* handle = window.windowHandle())
        handle->setFlags(handle->flags() | Qt::FramelessWindowHint |
                         Qt::X11BypassWindowManagerHint);
}

// Every top-level dialog or window as it is first shown, unless it is nobody's
// to manage already (the lock window, its covers, popups and tooltips).
class DialogWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog) ||
            w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            return false;
        const bool framed = titleBarOf(*w) != nullptr;
        const QSize before = w->size();
        Decorate(*w);
        if (!framed) w->resize(before.grownBy(w->contentsMargins()));
        return false;
    }
};
} // namespace

void Decorate(QWidget& window) {
    static ScreenWatch* screens = new ScreenWatch;
    Q_UNUSED(screens);
    makeUnmanaged(window); // again, if the window was given its flags anew
    if (!titleBarOf(window)) new Frame(&window, new TitleBar(&window));
}

QWidget* ClientArea(QWidget& window, QSize size) {
    Decorate(window);
    const int h = TitleBar::barHeight();
    window.setFixedSize(size.width() + 2 * kFrame, size.height() + h + kBelowBar + 2 * kFrame);
    auto* client = new QWidget(&window);
    client->setGeometry(kFrame, kFrame + h + kBelowBar, size.width(), size.height());
    return client;
}

QRect CaptionRect(const QWidget& window) {
    const TitleBar* bar = titleBarOf(window);
    return bar ? bar->captionRect() : QRect();
}

QFont CaptionFont(const QWidget& window) {
    const TitleBar* bar = titleBarOf(window);
    return bar ? bar->font() : QFont();
}

void CentreOnPrimary(QWidget& window) {
    centre(window);
}

void DecorateEveryDialog() {
    static DialogWatch* watch = [] {
        auto* w = new DialogWatch;
        QCoreApplication::instance()->installEventFilter(w);
        return w;
    }();
    Q_UNUSED(watch);
}

} // namespace forms
