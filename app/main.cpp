// pomlock-screen: the lock itself, started by the guardian (pomlock) or on its own.
#include "common/signals.h"
#include "forms/appinfo.h"
#include "forms/decoration.h"
#include "forms/desktop.h"
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/picture.h"
#include "forms/qttexts.h"
#include "guard/lock.h"
#include "guard/x11.h"
#include "lock/LockWindow.h"
#include "login/frmLogin.h"
#include "support/ini.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {
// The toolkit's X11 plugin, without which it cannot start at all (it would
// abort). Looked at before the display is opened: an abort after that may
// be another X client's doing (it killed our connection), this never is.
bool toolkitCanStart() {
    const QByteArray plugin =
        (QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so"))
            .toLocal8Bit();
    if (dlopen(plugin.constData(), RTLD_NOW | RTLD_LOCAL)) return true; // the toolkit's to use now
    std::fprintf(stderr, "pomlock-screen: the toolkit cannot start: %s\n", dlerror());
    return false;
}
} // namespace

int main(int argc, char** argv) {
    // It holds the stored password: no core file, and no other process of
    // the user may trace it or read its memory.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Nothing but SIGTERM and SIGINT ends the lock (common/signals.h).
    IgnoreStraySignals();
    // The lock works through X11 grabs; under Wayland it runs through XWayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // It draws nothing with OpenGL: no GL libraries to load.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (!toolkitCanStart()) {
        guard::GuardianLink::CannotStart();
        return 1;
    }
    if (!guard::x11::DisplayOpens()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "pomlock: cannot open the X display '%s'\n", display ? display : "");
        return 1;
    }
    forms::WarmUpFonts(); // while the toolkit starts
    // The keyboard and pointer are held by the lock's own grabs, always: the
    // toolkit must never take them for a popup and let them go after it.
    std::vector<char*> args(argv, argv + argc);
    char noGrab[] = "-nograb";
    args.push_back(noGrab);
    int count = int(args.size());
    args.push_back(nullptr);
    QApplication app(count, args.data());
    // Hiding windows never ends the program; unloading the last form does.
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    forms::UseJapaneseQtTexts();
    forms::DecorateEveryDialog();

    guard::Lock lock; // how the screen is kept locked: guard/lock.h
    forms::SetDesktop(&lock);
    if (lock.guardian().refusedAgoMs() >= 0)
        frmLoginForm::RefusedAgo(lock.guardian().refusedAgoMs());
    // The locks before this one died on the stored picture: not loaded.
    if (lock.guardian().skipStoredPicture()) forms::SkipNextPicture();
    // The stored picture is read while the lock window is being made; the
    // lock sequence takes it when it asks for the same file and screen.
    else
        forms::PrefetchPicture(
            [] { return ini::ReadIni(QStringLiteral("Pic"), QStringLiteral("Back")); },
            forms::ScreenPixels());
    QObject::connect(
        &forms::FormRuntime::instance(), &forms::FormRuntime::allUnloaded, &app, [&lock, &app] {
            lock.quitting();
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });

    LockWindow(); // the startup form: loading it locks the screen
    lock.settled();
    const int status = app.exec();
    forms::SetDesktop(nullptr);
    // The quit is done and the guardian told. A decode stuck for good would
    // hold the end of the toolkit, and the guardian waiting for ours.
    if (!forms::EndPictureDecodes()) {
        std::fflush(nullptr);
        _exit(status);
    }
    return status;
}
