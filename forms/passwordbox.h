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

// Empties the box, its own copy of the text overwritten first (as far as the
// toolkit lets us reach it: a box that masks its text keeps no other).
void ClearWiped(QLineEdit* box);

} // namespace forms
