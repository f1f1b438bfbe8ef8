/*
 * Tells the forms about the running program: its directory (which tests may replace), its title,
 * and the primary screen's size in twips and in device pixels.
 */
#include "forms/appinfo.h"

#include "forms/reach.h"
#include "forms/twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace forms {
namespace {
QString& overriddenPath() {
    static QString path;
    return path;
}
} // namespace

QString AppPath() {
    QString path = overriddenPath();
    if (path.isEmpty()) path = QCoreApplication::applicationDirPath();
    // Trailing slashes are chopped but the root is kept, so "/opt/app/" gives "/opt/app" and "/"
    // stays "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

void SetAppPathForTesting(const QString& dir) {
    overriddenPath() = dir;
}

QString AppTitle() {
    return QStringLiteral("ぽむ");
}

double ScreenWidthTwips() {
    return PixelsToTwips(PrimaryMonitor().width());
}
double ScreenHeightTwips() {
    return PixelsToTwips(PrimaryMonitor().height());
}

QSize ScreenPixels() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Geometry is in the toolkit's scaled pixels, so 1280 by 720 at a ratio of 1.5 gives 1920 by
    // 1080.
    return s ? (QSizeF(s->geometry().size()) * s->devicePixelRatio()).toSize() : QSize();
}

} // namespace forms
