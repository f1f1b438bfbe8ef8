#pragma once

#include <QByteArray>
#include <QString>

// Buffers that held a password are overwritten before they are given back,
// so that no freed memory keeps it. Only what nothing else shares is
// overwritten: a string shared with a text box is the box's, and goes with it.
namespace forms {

void Wipe(QString& text);
void Wipe(QByteArray& bytes);

// Overwrites the characters `text` shares with whoever else holds them, in
// place: for the one who knows they are not needed by anyone (a copy that
// reaches a text box's own characters).
void WipeShared(QString& text);

// Overwrites `slot` (as Wipe does), then gives it `value`.
void Replace(QByteArray& slot, QByteArray value);
void Replace(QString& slot, QString value);

} // namespace forms
