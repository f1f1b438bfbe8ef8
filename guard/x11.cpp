/*
 * Routes every native X event the Qt application receives to one set of Handlers, and gives the X
 * connection and window ids behind Qt's widgets. Listen installs a single process-wide filter
 * once; later calls only swap the handlers it calls. The filter decodes each event, using the
 * shape extension's event base read at install time. It drops what is not believable and
 * dispatches the rest by kind. It hides from Qt the events a handler drops and the structure
 * events a window reports about another window.
 */
#include "guard/x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

namespace guard::x11 {
namespace {

class EventFilter : public QAbstractNativeEventFilter {
public:
    Handlers* handlers = nullptr;
    uint8_t shapeBase = 0;

    // Returning true keeps the event from Qt; until handlers are set, every event passes through
    // untouched.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (!handlers || type != "xcb_generic_event_t") return false;
        const xcb::Event e = xcb::Decode(message, shapeBase);
        const Verdict verdict = dispatch(e, message);
        // What a window reports of its children (the root's, ours) the
        // toolkit never asked for: it would take those of the root for a
        // change of the screens and ask the server about them anew.
        return verdict == Verdict::Drop || (xcb::IsStructure(e.kind) && e.event != e.window);
    }

private:
    // Handlers that return a Verdict decide for themselves whether Qt sees the event; the rest
    // always pass, and visibility, selection-clear and other kinds reach no handler at all.
    Verdict dispatch(const xcb::Event& e, void* raw) {
        using K = xcb::Kind;
        // None of what another client sends is input of the owner's or news
        // of the X server's.
        if (!xcb::Believable(e)) return Verdict::Drop;
        Handlers& h = *handlers;
        switch (e.kind) {
        case K::KeyPress:
        case K::KeyRelease:
            return h.onKey(e, raw);
        case K::ButtonPress:
        case K::ButtonRelease:
        case K::Motion:
            return h.onPointer(e);
        case K::Enter:
        case K::Leave:
            h.onCrossing(e);
            return Verdict::Pass;
        case K::FocusIn:
            h.onFocusIn(e);
            return Verdict::Pass;
        case K::FocusOut:
            h.onFocusOut(e);
            return Verdict::Pass;
        case K::Create:
            h.onCreate(e);
            return Verdict::Pass;
        case K::Destroy:
            return h.onDestroy(e);
        case K::Map:
            h.onMap(e);
            return Verdict::Pass;
        case K::Unmap:
            h.onUnmap(e);
            return Verdict::Pass;
        case K::Reparent:
            return h.onReparent(e);
        case K::Configure:
            return h.onConfigure(e);
        case K::Circulate:
            h.onCirculate(e);
            return Verdict::Pass;
        case K::Shape:
            h.onShape(e);
            return Verdict::Pass;
        case K::Expose:
            return h.onExpose(e);
        case K::ClientMessage:
            return h.onClientMessage(e);
        case K::SelectionRequest:
            return h.onSelectionRequest(e, raw);
        case K::Error:
            return h.onError(e);
        case K::Visibility:
        case K::SelectionClear:
        case K::Other:
            break;
        }
        return Verdict::Pass;
    }
};

// A function-local static, so the one filter is made on first use and outlives every call, as the
// installed filter's address must.
EventFilter& filter() {
    static EventFilter f;
    return f;
}

} // namespace

xcb::Connection* Connection() {
    // Null without a QGuiApplication or when the platform is not X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool DisplayOpens() {
    int screen = 0;
    xcb::Connection* c = xcb::Connect(&screen);
    xcb::Disconnect(c);
    return c != nullptr;
}

xcb::Window Id(const QWidget* widget) {
    const QWindow* window = widget ? widget->windowHandle() : nullptr;
    // Checking handle() first keeps winId() from creating a native window just to name it; a
    // widget without one gives 0.
    return window && window->handle() ? xcb::Window(window->winId()) : 0;
}

void Listen(Handlers* handlers) {
    xcb::Connection* c = Connection();
    // Without an X connection nothing is installed and the handlers are not kept.
    if (!c) return;
    static bool installed = false;
    if (!installed) {
        filter().shapeBase = xcb::ShapeEventBase(c);
        QCoreApplication::instance()->installNativeEventFilter(&filter());
        installed = true;
    }
    // Takes effect from the next event; a null pointer makes the filter pass everything to Qt.
    filter().handlers = handlers;
}

} // namespace guard::x11
