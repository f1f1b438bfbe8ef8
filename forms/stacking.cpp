/*
 * Keeps the stacking order the program enforces itself. A process-wide list records windows in the
 * order they were brought up. An application-wide event filter, installed on first use, brings
 * each shown window up and asks the desktop to restack on every show or hide. StackingOrder sorts
 * the visible windows by layer, then by their place in that list.
 */
#include "forms/stacking.h"

#include "forms/desktop.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace forms {
namespace {
const char kElsewhere[] = "pomlockStackedElsewhere";
const char kRemade[] = "pomlockRemade";

// Oldest first: the last one was brought up last.
QList<QPointer<QWidget>>& broughtUp() {
    // QPointer entries turn null when their widget is destroyed, and BringToTop drops them.
    static QList<QPointer<QWidget>> list;
    return list;
}

bool isStacked(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
           !w->property(kElsewhere).toBool();
}

// A window shown comes up on top of its band; shown or hidden, the desktop
// puts our windows in place before the X server maps it.
class ShowWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
            watched->isWidgetType() && isStacked(static_cast<QWidget*>(watched))) {
            if (event->type() == QEvent::Show) BringToTop(*static_cast<QWidget*>(watched));
            desktop().restack();
        }
        // Returning false lets the event go on to the widget.
        return false;
    }
};

void watchShows() {
    // Created once and never deleted, so the filter lasts as long as the application.
    static ShowWatch* watch = [] {
        auto* w = new ShowWatch;
        QCoreApplication::instance()->installEventFilter(w);
        return w;
    }();
    Q_UNUSED(watch);
}
} // namespace

void SetBandFlag(QWidget& window, bool on) {
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    window.overrideWindowFlags(flags); // QWidget::setWindowFlags would make a new window
}

bool InBand(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void BringToTop(QWidget& window) {
    watchShows();
    QList<QPointer<QWidget>>& list = broughtUp();
    list.removeAll(nullptr);
    // Removed first so each window stands in the list only once, at its newest place.
    list.removeAll(&window);
    list.append(&window);
}

QList<QWidget*> StackingOrder() {
    watchShows();
    const QList<QPointer<QWidget>>& list = broughtUp();
    QList<QWidget*> order;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isStacked(w)) order << w;
    const auto rank = [&list](const QWidget* w) {
        // Modal windows stand above band windows, which stand above the rest. A window never
        // brought up has index -1 and sorts below the others of its layer; a band window at (1, 0)
        // outranks a plain one at (0, 5).
        const int layer = w->isModal() ? 2 : InBand(*w) ? 1 : 0;
        return std::make_pair(layer, list.indexOf(const_cast<QWidget*>(w)));
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const QWidget* a, const QWidget* b) { return rank(a) < rank(b); });
    return order;
}

void StackedElsewhere(QWidget& window) {
    window.setProperty(kElsewhere, true);
}

bool SetWindowTopMost(QWidget& form, bool on) {
    if (!form.isWindow()) return false;
    // Creates the native window if there is none yet, so windowHandle can be checked.
    form.winId();
    if (!form.windowHandle()) return false;
    SetBandFlag(form, on);
    BringToTop(form);
    form.show();
    desktop().restack(); // also when it was shown already
    return true;
}

int ExecModal(QDialog& dialog) {
    for (;;) {
        // Cleared before each run, so only a MarkRemade during this run makes it run again.
        dialog.setProperty(kRemade, false);
        const int result = dialog.exec();
        if (!dialog.property(kRemade).toBool()) return result;
    }
}

void MarkRemade(QWidget& window) {
    window.setProperty(kRemade, true);
}

} // namespace forms
