#pragma once

#include <QChar>

class QLineEdit;

namespace forms {

// Masks the text box's entry with the given character (the style's default
// is a bullet).
void SetPasswordChar(QLineEdit* box, QChar mask);

// The box takes typed keys only: nothing pasted (by a shortcut, the middle
// button or a drop) and no context menu, so what another program put on a
// selection never reaches it.
void TakeKeysOnly(QLineEdit* box);

// The box never gives its text away: no copying or cutting it, no dragging
// it out (the password of the settings panel stands there in clear text).
void KeepText(QLineEdit* box);

// Empties the box, its text overwritten first, with whatever was cut off
// either end of it. The toolkit gives no way to the rest: the box's undo
// history, which keeps every character typed or deleted in it, masked or
// not (emptied with the text, its memory stays as it was until the box is
// typed in again), and what the box let go of while its text was edited.
void ClearWiped(QLineEdit* box);

} // namespace forms
