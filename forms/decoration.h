#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

// Our own frame for the windows of ours that have one (the password dialog,
// the message boxes, the file dialog): no window manager frames or stacks
// our windows, so we draw it, as a fixed dialog's: a raised frame and a title
// bar with the whole caption on one line and a close box, no icon. Dragging
// the title bar moves the window, and keeps the title bar on a monitor; the
// close box closes it. A dialog opens centred on the primary monitor, and a
// window whose title bar is out of reach (its monitor unplugged) comes back
// there.
namespace forms {

// Frames a top-level window: nobody's to manage from now on, its contents
// kept clear of the title bar and the border by its contents margins.
void Decorate(QWidget& window);

// Frames a window whose controls stand at fixed places: returns the client
// area they belong on, of `size`, and fixes the window's size around it.
QWidget* ClientArea(QWidget& window, QSize size);

// The title bar's caption, where it is drawn and in which font (for tests),
// or an empty rectangle for a window without our frame.
QRect CaptionRect(const QWidget& window);
QFont CaptionFont(const QWidget& window);

// Frame included, on the primary monitor.
void CentreOnPrimary(QWidget& window);

// Frames every other dialog as it is first shown (one the toolkit opens by
// itself, such as the file dialog's warnings). Once, by the program.
void DecorateEveryDialog();

} // namespace forms
