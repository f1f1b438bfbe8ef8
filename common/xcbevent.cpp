// What the X server reports, read into one plain Event: the layer's other
// half (common/xcb.cpp makes the requests).
#include "common/xcb.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace xcb {
namespace {

// Casts without any check, so the caller must pick the type from the event's code.
template <class T> const T* as(const void* raw) {
    return static_cast<const T*>(raw);
}

// Keys, buttons and motion: the same layout for all five.
void decodeInput(uint8_t type, const void* raw, Event& e) {
    const auto* x = as<xcb_key_press_event_t>(raw);
    // Only the five input codes reach here, so any code not named is taken as motion.
    e.kind = type == XCB_KEY_PRESS        ? Kind::KeyPress
             : type == XCB_KEY_RELEASE    ? Kind::KeyRelease
             : type == XCB_BUTTON_PRESS   ? Kind::ButtonPress
             : type == XCB_BUTTON_RELEASE ? Kind::ButtonRelease
                                          : Kind::Motion;
    e.event = e.window = x->event;
}

void decodeCrossing(uint8_t type, const void* raw, Event& e) {
    const auto* x = as<xcb_enter_notify_event_t>(raw);
    e.kind = type == XCB_ENTER_NOTIFY ? Kind::Enter : Kind::Leave;
    e.event = e.window = x->event;
    // Grab and Ungrab mark crossings caused by a grab starting or ending rather than by the
    // pointer moving; an ordinary crossing sets neither flag.
    e.ungrab = x->mode == XCB_NOTIFY_MODE_UNGRAB;
    e.grab = x->mode == XCB_NOTIFY_MODE_GRAB;
    e.inferior = x->detail == XCB_NOTIFY_DETAIL_INFERIOR;
}

void decodeFocus(uint8_t type, const void* raw, Event& e) {
    const auto* x = as<xcb_focus_in_event_t>(raw);
    e.kind = type == XCB_FOCUS_IN ? Kind::FocusIn : Kind::FocusOut;
    e.event = e.window = x->event;
    e.ungrab = x->mode == XCB_NOTIFY_MODE_UNGRAB;
    e.grab = x->mode == XCB_NOTIFY_MODE_GRAB;
    // Focus moving between the window and its children, or to the pointer's window beneath it,
    // both count as inferior here, while crossings count only the first.
    e.inferior = x->detail == XCB_NOTIFY_DETAIL_INFERIOR || x->detail == XCB_NOTIFY_DETAIL_POINTER;
}

// A window made, destroyed, mapped, unmapped or reparented. False: none of these.
bool decodeLifetime(uint8_t type, const void* raw, Event& e) {
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        const auto* x = as<xcb_create_notify_event_t>(raw);
        e.kind = Kind::Create;
        // A create notice is reported only to the parent, so the parent is both where it is
        // reported and the new window's parent.
        e.event = e.parent = x->parent;
        e.window = x->window;
        e.rect = {x->x, x->y, x->width, x->height};
        return true;
    }
    case XCB_DESTROY_NOTIFY:
        e.kind = Kind::Destroy;
        // Destroy, map and unmap reach the window itself and its parent, each if it asked, so
        // event and window differ when the parent is told.
        e.event = as<xcb_destroy_notify_event_t>(raw)->event;
        e.window = as<xcb_destroy_notify_event_t>(raw)->window;
        return true;
    case XCB_MAP_NOTIFY:
        e.kind = Kind::Map;
        e.event = as<xcb_map_notify_event_t>(raw)->event;
        e.window = as<xcb_map_notify_event_t>(raw)->window;
        return true;
    case XCB_UNMAP_NOTIFY:
        e.kind = Kind::Unmap;
        e.event = as<xcb_unmap_notify_event_t>(raw)->event;
        e.window = as<xcb_unmap_notify_event_t>(raw)->window;
        return true;
    case XCB_REPARENT_NOTIFY: {
        const auto* x = as<xcb_reparent_notify_event_t>(raw);
        e.kind = Kind::Reparent;
        e.event = x->event;
        e.window = x->window;
        e.parent = x->parent;
        // A reparent notice carries no size, so width and height stay 0.
        e.rect = {x->x, x->y, 0, 0};
        return true;
    }
    default:
        return false;
    }
}

// Where a window stands and how much of it shows. False: none of these.
bool decodePlace(uint8_t type, const void* raw, uint8_t shapeBase, Event& e) {
    switch (type) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto* x = as<xcb_configure_notify_event_t>(raw);
        e.kind = Kind::Configure;
        e.event = x->event;
        e.window = x->window;
        e.above = x->above_sibling;
        e.rect = {x->x, x->y, x->width, x->height};
        return true;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto* x = as<xcb_circulate_notify_event_t>(raw);
        e.kind = Kind::Circulate;
        e.event = x->event;
        e.window = x->window;
        e.onTop = x->place == XCB_PLACE_ON_TOP;
        return true;
    }
    case XCB_VISIBILITY_NOTIFY: {
        const auto* x = as<xcb_visibility_notify_event_t>(raw);
        e.kind = Kind::Visibility;
        e.event = e.window = x->window;
        e.obscured = x->state != XCB_VISIBILITY_UNOBSCURED;
        return true;
    }
    case XCB_EXPOSE: {
        const auto* x = as<xcb_expose_event_t>(raw);
        e.kind = Kind::Expose;
        e.event = e.window = x->window;
        e.rect = {x->x, x->y, x->width, x->height};
        return true;
    }
    default:
        // Without the shape extension the base is 0, and its notify code would then equal 0, the
        // error code; without this test errors would be read as shape events.
        if (!shapeBase || type != shapeBase + XCB_SHAPE_NOTIFY) return false;
        const auto* x = as<xcb_shape_notify_event_t>(raw);
        e.kind = Kind::Shape;
        e.event = e.window = x->affected_window;
        e.shaped = x->shaped;
        return true;
    }
}

// Errors, client messages and selection requests. False: none of these.
bool decodeMessage(uint8_t type, const void* raw, Event& e) {
    switch (type) {
    // Code 0 marks an error, not an event.
    case 0: {
        const auto* x = as<xcb_generic_error_t>(raw);
        e.kind = Kind::Error;
        e.errorCode = x->error_code;
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto* x = as<xcb_client_message_event_t>(raw);
        e.kind = Kind::ClientMessage;
        e.event = e.window = x->window;
        e.type = x->type;
        // Only 32-bit data is read; a message in 8- or 16-bit format leaves both values 0.
        e.value = x->format == 32 ? x->data.data32[0] : 0;
        e.value2 = x->format == 32 ? x->data.data32[1] : 0;
        return true;
    }
    case XCB_SELECTION_REQUEST:
        e.kind = Kind::SelectionRequest;
        e.event = e.window = as<xcb_selection_request_event_t>(raw)->owner;
        return true;
    case XCB_SELECTION_CLEAR:
        e.kind = Kind::SelectionClear;
        e.event = e.window = as<xcb_selection_clear_event_t>(raw)->owner;
        e.type = as<xcb_selection_clear_event_t>(raw)->selection;
        return true;
    default:
        return false;
    }
}

} // namespace

Event Decode(const void* raw, uint8_t shapeBase) {
    const auto* g = as<xcb_generic_event_t>(raw);
    Event e;
    // The high bit of the code is set on events a client sent; it is stripped before the type is
    // matched.
    e.synthetic = g->response_type & 0x80;
    // xcb widens the 16-bit sequence on the wire to the full 32 bits, so it can be compared with
    // Stack::sequence.
    e.sequence = g->full_sequence;
    const uint8_t type = g->response_type & ~0x80;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
        decodeInput(type, raw, e);
        break;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        decodeCrossing(type, raw, e);
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        decodeFocus(type, raw, e);
        break;
    default:
        // Anything else stays Kind::Other.
        decodeLifetime(type, raw, e) || decodePlace(type, raw, shapeBase, e) ||
            decodeMessage(type, raw, e);
        break;
    }
    return e;
}

bool IsStructure(Kind k) {
    return k == Kind::Create || k == Kind::Destroy || k == Kind::Map || k == Kind::Unmap ||
           k == Kind::Reparent || k == Kind::Configure || k == Kind::Circulate;
}

bool Believable(const Event& e) {
    // Other passes because Decode read nothing from it beyond the sequence and the synthetic flag.
    return !e.synthetic || e.kind == Kind::ClientMessage || e.kind == Kind::Other;
}

bool NextEvent(Connection* c, uint8_t shapeBase, Event* event) {
    // Null both when no event is waiting and when the connection has failed, so false does not
    // tell the two apart.
    xcb_generic_event_t* raw = xcb_poll_for_event(c);
    if (!raw) return false;
    *event = Decode(raw, shapeBase);
    // xcb allocates the raw event with malloc; it is freed once Decode has copied what it needs.
    std::free(raw);
    return true;
}

void Retarget(void* raw, Window window) {
    auto* e = static_cast<xcb_key_press_event_t*>(raw);
    // The raw event is changed in place; clearing child makes it read as one on the window itself,
    // not on a window inside it.
    e->event = window;
    e->child = XCB_NONE;
}

void RefuseSelection(Connection* c, const void* raw) {
    const auto* r = as<xcb_selection_request_event_t>(raw);
    // The notice repeats the request's time, selection and target so the requestor can match the
    // answer to what it asked.
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = XCB_NONE; // nothing to hand out
    // With no propagation and an empty mask the event goes to the client that made the requestor
    // window; the flush sends it at once.
    xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}

} // namespace xcb
