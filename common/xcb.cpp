/*
 * Wraps the xcb calls both programs make: connections, grabs, windows, pictures kept on the
 * server, and the selection claim. Most calls only queue requests. Those that read a reply wait
 * for the server and free the reply through Reply. TakeGrabsFrom and Claim hold a server grab, so
 * that their checks and changes happen with no other client served in between.
 */
#include "common/xcb.h"

#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace xcb {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// xcb replies are allocated with malloc and the caller frees them; Reply calls free() when it goes
// out of scope.
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

uint32_t u32(int v) {
    return uint32_t(v);
}

} // namespace

// --- connections

Connection* Connect(int* screen) {
    Connection* c = xcb_connect(nullptr, screen);
    // xcb_connect returns a connection object even on failure, so it is disconnected before none
    // is reported.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    return c;
}

void Disconnect(Connection* c) {
    if (c) xcb_disconnect(c); // the server ends its grabs and destroys its windows
}

bool Broken(Connection* c) {
    return !c || xcb_connection_has_error(c);
}

int Fd(Connection* c) {
    return c ? xcb_get_file_descriptor(c) : -1;
}

void Flush(Connection* c) {
    if (c) xcb_flush(c);
}

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

// Parses DISPLAY the way xcb_connect does; a name that cannot be parsed gives screen 0.
int ScreenNumber() {
    char* host = nullptr;
    int display = 0, screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) return 0;
    std::free(host);
    return screen;
}

bool ScreenOf(Connection* c, int number, Screen* screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to screen `number`; false when the display has fewer screens.
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) return false;
    screen->root = it.data->root;
    screen->width = it.data->width_in_pixels;
    screen->height = it.data->height_in_pixels;
    screen->black = it.data->black_pixel;
    screen->visual = it.data->root_visual;
    screen->depth = it.data->root_depth;
    return true;
}

uint8_t ShapeEventBase(Connection* c) {
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    // The first event code of the Shape extension, or 0 when the server lacks it; callers use it
    // as the presence test.
    return shape && shape->present ? uint8_t(shape->first_event) : 0;
}

bool IsOurs(Connection* c, Window window) {
    if (window == XCB_NONE) return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The resource ids of one client share the bits outside resource_id_mask, which for this
    // connection equal resource_id_base.
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

uint32_t ClientBase(Connection* c) {
    return xcb_get_setup(c)->resource_id_base;
}

uint32_t ClientOf(Connection* c, uint32_t resource) {
    return resource & ~xcb_get_setup(c)->resource_id_mask;
}

bool SameClient(Connection* c, uint32_t a, uint32_t b) {
    const uint32_t mask = xcb_get_setup(c)->resource_id_mask;
    // An id of 0 never matches, so XCB_NONE is never taken for anyone's resource.
    return a && b && (a & ~mask) == (b & ~mask);
}

// Asks the X-Resource extension for the local process id of the client owning `resource`; false
// when the request fails or no single-value answer comes back.
bool ClientPid(Connection* c, uint32_t resource, int* pid) {
    const xcb_res_client_id_spec_t asked{resource, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const Reply<xcb_res_query_client_ids_reply_t> r(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &asked), nullptr));
    if (!r) return false;
    for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        if (xcb_res_client_id_value_value_length(it.data) != 1)
            continue; // only the process was asked for
        *pid = int(*xcb_res_client_id_value_value(it.data));
        return true;
    }
    return false;
}

// --- the keyboard and the pointer

namespace {
xcb_grab_keyboard_cookie_t askKeyboard(Connection* c, Window root) {
    // With owner_events 1, events on this client's own windows are reported to them as usual, and
    // the rest go to the root. The asynchronous modes keep the devices from being frozen.
    return xcb_grab_keyboard(c, /*owner_events=*/1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC);
}
xcb_grab_pointer_cookie_t askPointer(Connection* c, Window root) {
    const uint16_t mask =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    return xcb_grab_pointer(c, /*owner_events=*/1, root, mask, XCB_GRAB_MODE_ASYNC,
                            XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
}
// Each helper waits for the grab reply; a failed reply counts as not granted.
bool keyboardTaken(Connection* c, xcb_grab_keyboard_cookie_t cookie) {
    const Reply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(c, cookie, nullptr));
    return r && r->status == XCB_GRAB_STATUS_SUCCESS;
}
bool pointerTaken(Connection* c, xcb_grab_pointer_cookie_t cookie) {
    const Reply<xcb_grab_pointer_reply_t> r(xcb_grab_pointer_reply(c, cookie, nullptr));
    return r && r->status == XCB_GRAB_STATUS_SUCCESS;
}
} // namespace

bool GrabKeyboard(Connection* c, Window root) {
    return keyboardTaken(c, askKeyboard(c, root));
}

bool GrabPointer(Connection* c, Window root) {
    return pointerTaken(c, askPointer(c, root));
}

// A 1x1 depth-1 pixmap whose only use is its id, which names this connection to another client. It
// is flushed so that the id exists on the server before it is passed on.
uint32_t CreateToken(Connection* c, Window root) {
    const uint32_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, root, 1, 1);
    xcb_flush(c);
    return pixmap;
}

void TakeGrabsFrom(Connection* c, Window root, uint32_t token, int ownerPid, bool* keyboard,
                   bool* pointer) {
    // With the server grabbed, the kill and both grab requests are handled before any other
    // client, so no one can grab the devices between the old holder's end and ours.
    xcb_grab_server(c);
    int pid = 0;
    // The token's connection is ended only when it is another client's and X-Resource reports its
    // process as `ownerPid`; the grabs are asked for either way.
    if (token && !IsOurs(c, token) && ClientPid(c, token, &pid) && pid == ownerPid)
        xcb_kill_client(c, token);
    const auto k = askKeyboard(c, root);
    const auto p = askPointer(c, root);
    // The grab replies are read only after the server is let go again.
    xcb_ungrab_server(c);
    *keyboard = keyboardTaken(c, k);
    *pointer = pointerTaken(c, p);
}

void Ungrab(Connection* c) {
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
}

// --- windows

Window CreateCover(Connection* c, const Screen& screen, const Rect& rect, const char* name) {
    const Window w = xcb_generate_id(c);
    // Override-redirect keeps a window manager from reparenting or moving the cover, and the black
    // background pixel lets the server paint it with no drawing of ours.
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    // Its own changes, and windows another client makes or puts inside it.
    const uint32_t values[] = {screen.black, 1,
                               XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen.root, int16_t(rect.x), int16_t(rect.y),
                      uint16_t(rect.width), uint16_t(rect.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.visual, mask, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(name)), name);
    WatchShape(c, w);
    return w;
}

void Destroy(Connection* c, Window window) {
    xcb_destroy_window(c, window);
}

// An unmapped 1x1 input-only override-redirect window just off the top-left corner of the screen;
// nothing here maps it.
Window CreateMessageWindow(Connection* c, Window root) {
    const Window w = xcb_generate_id(c);
    const uint32_t values[] = {1};
    xcb_create_window(c, 0, w, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    return w;
}

void WatchRoot(Connection* c, Window root) {
    const Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    // Windows come, go and move; the focus changes and grabs end (reported as
    // focus and crossing events in the "ungrab" mode).
    const uint32_t wanted = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                            XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_LEAVE_WINDOW;
    // Adds our bits to the mask this client already selected, and sends a change only when a bit
    // is missing; if the query fails, only the wanted bits are selected.
    const uint32_t mask = (a ? a->your_event_mask : 0) | wanted;
    if (!a || mask != a->your_event_mask)
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
}

void WatchInside(Connection* c, Window window) {
    const Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!a) return;
    const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (mask != a->your_event_mask)
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

void WatchShape(Connection* c, Window window) {
    if (ShapeEventBase(c)) xcb_shape_select_input(c, window, 1);
}

void Map(Connection* c, Window window) {
    xcb_map_window(c, window);
}

void Unmap(Connection* c, Window window) {
    xcb_unmap_window(c, window);
}

void Place(Connection* c, Window window, const Rect& rect) {
    const uint32_t values[] = {u32(rect.x), u32(rect.y), u32(rect.width), u32(rect.height)};
    xcb_configure_window(c, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

void Reparent(Connection* c, Window window, Window parent, int x, int y) {
    xcb_reparent_window(c, window, parent, int16_t(x), int16_t(y));
}

void MakeWhole(Connection* c, Window window) {
    // A None mask on both the bounding and the input shape removes any shape, so the window covers
    // and takes input over its whole rectangle.
    if (!ShapeEventBase(c)) return;
    for (const xcb_shape_kind_t kind : {XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_INPUT})
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_NONE);
}

void PaintBlack(Connection* c, Window window, uint32_t black) {
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &black);
    // A clear with zero width and height covers the whole window and repaints it in the new
    // background at once.
    xcb_clear_area(c, 0, window, 0, 0, 0, 0);
}

// For [a, b, c], c is raised above everything, then b is put directly below c, and a directly
// below b.
void RaiseToTop(Connection* c, const std::vector<Window>& bottomToTop) {
    if (bottomToTop.empty()) return;
    // The top one first, then each right beneath the one above it: a window
    // that already stands where it belongs is never uncovered for a moment.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, bottomToTop.back(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    PlaceBeneath(c, std::vector<Window>(bottomToTop.begin(), bottomToTop.end() - 1),
                 bottomToTop.back());
}

void PlaceBeneath(Connection* c, const std::vector<Window>& bottomToTop, Window above) {
    // Works down the list from its top, stacking each window right below the previous one,
    // starting below `above`.
    for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it) {
        const uint32_t values[] = {above, XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, *it, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
        above = *it;
    }
}

void Focus(Connection* c, Window window) {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
}

bool QueryStack(Connection* c, Window root, Stack* stack) {
    const auto treeCookie = xcb_query_tree(c, root);
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> asked; // all at once: one round trip
    for (int i = 0; i < count; ++i)
        asked.push_back(xcb_get_window_attributes(c, children[i]));
    // The tree reply lists the children from bottom to top, the order the model keeps.
    stack->bottomToTop.assign(children, children + count);
    stack->mapped.assign(size_t(count), false);
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, asked[size_t(i)], nullptr));
        // Viewable and unviewable windows both count as mapped; a failed attributes reply counts
        // as unmapped.
        stack->mapped[size_t(i)] = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
    }
    // The snapshot carries the sequence number of the tree request it was taken from.
    stack->sequence = treeCookie.sequence;
    return true;
}

// --- pictures kept by the X server

uint32_t StorePicture(Connection* c, Window drawable, const Screen& screen, int width, int height,
                      const uint8_t* pixels, int pictureWidth, int pictureHeight,
                      int bytesPerLine) {
    // Only a 24-bit screen is handled, with four bytes per pixel. Otherwise, or when the server
    // refuses the pixmap, the result is 0, meaning no picture.
    if (width <= 0 || height <= 0 || screen.depth != 24) return 0;
    const uint32_t pixmap = xcb_generate_id(c);
    const xcb_void_cookie_t made = xcb_create_pixmap_checked(c, screen.depth, pixmap, drawable,
                                                             uint16_t(width), uint16_t(height));
    if (xcb_generic_error_t* e = xcb_request_check(c, made)) {
        std::free(e);
        return 0;
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black[] = {screen.black};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, black);
    const xcb_rectangle_t all{0, 0, uint16_t(width), uint16_t(height)};
    // The pixmap is filled black first, so any part the picture does not cover stays black.
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    // In bands well under the largest request the server takes.
    const int w = std::min(width, pictureWidth);
    const int h = std::min(height, pictureHeight);
    // The largest request is given in four-byte units, capped here at 1 MiB, with 64 bytes left
    // for the request header. At 1920 pixels wide a row is 7680 bytes, and a band takes (1048576 -
    // 64) / 7680 = 136 rows.
    const uint32_t limit = std::min<uint32_t>(xcb_get_maximum_request_length(c) * 4, 1u << 20);
    const int rows = std::max(1, int((limit - 64) / uint32_t(w * 4)));
    // Rows that lie side by side go as they are; others are copied together.
    const size_t row = size_t(w) * 4;
    // When source rows are exactly w*4 bytes apart, each band is sent straight from the source;
    // otherwise, as with a wider stride or a clipped picture, its rows are first copied into
    // `band`.
    const bool packed = size_t(bytesPerLine) == row;
    std::vector<uint8_t> band;
    for (int y = 0; y < h; y += rows) {
        const int n = std::min(rows, h - y);
        const uint8_t* first = pixels + size_t(y) * size_t(bytesPerLine);
        if (!packed) {
            band.resize(row * size_t(n));
            for (int i = 0; i < n; ++i)
                std::memcpy(&band[size_t(i) * row], first + size_t(i) * size_t(bytesPerLine), row);
            first = band.data();
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(w), uint16_t(n), 0,
                      int16_t(y), 0, screen.depth, uint32_t(row * size_t(n)), first);
    }
    xcb_free_gc(c, gc);
    return pixmap;
}

void ShowBackground(Connection* c, Window window, uint32_t pixmap) {
    // The window keeps the pixmap as its background, so the server repaints it without us.
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, window, 0, 0, 0, 0);
}

void FreePixmap(Connection* c, uint32_t pixmap) {
    if (pixmap) xcb_free_pixmap(c, pixmap);
}

// --- the claim on the display, and messages

Atom Intern(Connection* c, const char* name) {
    // only_if_exists 0 makes the atom if it does not exist yet; a failed reply gives XCB_NONE.
    const Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}

bool Claim(Connection* c, Atom selection, Window owner, const std::function<bool(Window)>& keep,
           Window* holder) {
    // The server stays grabbed across the first read, the set and the second read, so no other
    // client can take the selection in between.
    xcb_grab_server(c);
    const Reply<xcb_get_selection_owner_reply_t> before(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    // The owner is replaced when there is none, or when `keep` rejects the current one; an owner
    // that `keep` accepts stays, and so does this window if it already holds the selection.
    if (before && before->owner != owner && (before->owner == XCB_NONE || !keep(before->owner)))
        xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
    const Reply<xcb_get_selection_owner_reply_t> after(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    xcb_ungrab_server(c);
    xcb_flush(c);
    *holder = after ? after->owner : XCB_NONE;
    // `holder` has received the owner found after the attempt, which may be another client's
    // window.
    return after && after->owner == owner;
}

// A 32-bit client message carrying two values, flushed at once so that it goes out without waiting
// for other requests.
void SendMessage(Connection* c, Window to, Atom type, uint32_t value, uint32_t value2) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = to;
    e.type = type;
    e.data.data32[0] = value;
    e.data.data32[1] = value2;
    // No event mask: only the window's maker hears it.
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

} // namespace xcb
