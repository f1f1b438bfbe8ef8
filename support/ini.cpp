#include "support/ini.h"

#include "forms/appinfo.h"
#include "forms/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ini {
namespace {
const QString kFileName = QStringLiteral("ぽむ.ini");

enum class Use { Read, Write };

// The user's own directory for the program's settings, as the XDG base
// directory rules name it, with a trailing '/'; empty with no home to use.
QString userDir() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base)) { // unset or relative: the rules say ignore it
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home)) return {};
        base = home + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/pomlock/");
}

// Creates what is missing of dir for its owner only, as the XDG rules ask;
// directories that already exist are left as they are.
bool makePrivateDir(const QString& dir) {
    if (QFileInfo(dir).isDir()) return true;
    for (qsizetype i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != u'/') continue;
        if (::mkdir(QFile::encodeName(dir.left(i)).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The one place that says which file is the settings file. Where the user
// may write in the program's directory (an install of their own, the build
// directory) it is the file beside the program, as it always was. Installed
// for everyone, each user has a file of their own, and until the first save
// reads the one an administrator may have put beside the program.
QString iniPath(Use use) {
    const QString beside = IniDir() + kFileName;
    if (::access(QFile::encodeName(IniDir()).constData(), W_OK) == 0) return beside;
    const QString dir = userDir();
    if (dir.isEmpty()) return use == Use::Write ? QString() : beside;
    const QString own = dir + kFileName;
    if (use == Use::Write || QFileInfo::exists(own)) return own;
    return beside;
}

// Where to write, its directory made; empty when there is nowhere to write.
QString writablePath() {
    const QString path = iniPath(Use::Write);
    if (path.isEmpty() || !makePrivateDir(QFileInfo(path).absolutePath())) return {};
    return path;
}
} // namespace

QString IniDir() {
    QString dir = forms::AppPath();
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir;
}

QString ReadIni(const QString& section, const QString& key) {
    return forms::GetPrivateProfileString(section, key, iniPath(Use::Read));
}

long WriteIni(const QString& section, const QString& key, const QString& value) {
    const QString path = writablePath();
    return path.isEmpty() ? 0 : forms::WritePrivateProfileString(section, key, value, path);
}

long WriteIniPair(const QString& section1, const QString& key1, const QString& value1,
                  const QString& section2, const QString& key2, const QString& value2) {
    const QString path = writablePath();
    if (path.isEmpty()) return 0;
    return forms::WritePrivateProfileStrings({{section1, key1, value1}, {section2, key2, value2}},
                                             path);
}

} // namespace ini
