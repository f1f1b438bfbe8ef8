#pragma once

#include <QString>

// The settings file "ぽむ.ini", the only persistent state of the program:
// beside the program where the user may write there, otherwise the user's own
// $XDG_CONFIG_HOME/pomlock/ぽむ.ini (~/.config by default), made on the first
// save, with a file beside the program read until then.
namespace ini {

// The program's directory with exactly one trailing '/'.
QString IniDir();

// The value under [section] key, or "" when there is none.
QString ReadIni(const QString& section, const QString& key);

// Stores one value; non-zero on success, 0 when nothing was written.
long WriteIni(const QString& section, const QString& key, const QString& value);

// Stores the password and the picture path together, or neither.
long WriteIniPair(const QString& section1, const QString& key1, const QString& value1,
                  const QString& section2, const QString& key2, const QString& value2);

} // namespace ini
