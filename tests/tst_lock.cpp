/*
 * Tests the lock window and the password dialog from the user's side. It covers what the lock
 * shows with and without stored settings, how a picture is sized, centred and cut, which pictures
 * are refused at once, and how double-clicks bring up the dialog. It also covers how an entered
 * password is judged and when a close request may end the program. Settings are written through
 * ProgramDir, message boxes are answered and recorded by ModalAnswerer, and the forms are reached
 * through the helpers' LockWindow and frmLogin accessors. cleanup unloads all forms and empties
 * the program directory, so the next LockWindow() call starts without a settings file.
 */
#include "helpers.h"

#include "forms/desktop.h"
#include "forms/imagebox.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <sys/stat.h>

namespace {
// Accepted by passwordCheck whatever is stored, even with no file, always with the reminder box,
// and only when matched exactly.
const QString kMaster = "mogumogu-pakupaku!?";
const QString kRefusal = "ﾊﾟｽﾜｰﾄﾞがちがうぽむ･･･(´ε｀)";
const QString kReminder = "わすれないでね （T_T) ";

// The point lies near the bottom-left corner of the full-screen lock, clear of the panel, which
// layoutInPixels places along the top edge (Frame3 at y 0).
void doubleClickLockWindow() {
    QTest::mouseDClick(&LockWindow(), Qt::LeftButton, {}, QPoint(2, screenSize().height() - 2));
}

void enterPassword(const QString& password) {
    // The text is set directly rather than typed, and Return in the password box submits it.
    frmLogin().txtPassword->setText(password);
    QTest::keyClick(frmLogin().txtPassword, Qt::Key_Return);
}
} // namespace

class TestLock : public QObject {
    Q_OBJECT
    ProgramDir dir;

private slots:
    // After this, the next case's LockWindow() call finds no settings file, which
    // lockedWithoutSettingsFile relies on.
    void cleanup() {
        unloadAllForms();
        dir.clear();
    }

    void lockedWithoutSettingsFile() {
        LockWindowForm& lock = LockWindow();
        QVERIFY(lock.isVisible());
        QVERIFY(isTopMost(lock));
        QVERIFY(lock.windowState().testFlag(Qt::WindowFullScreen));
        QVERIFY(lock.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(lock.palette().color(QPalette::Window), QColor(Qt::black));
        // With no settings file, both fields are empty, no picture is loaded, and the panel and
        // title box stay hidden.
        QVERIFY(lock.Text1->text().isEmpty());
        QVERIFY(lock.Text2->text().isEmpty());
        QVERIFY(lock.Image1->picture().isNull());
        QVERIFY(lock.Frame3->isHidden());
        QVERIFY(lock.Picture1->isHidden());
        // The screen-saver flag is set while locked, and other cases check that it is cleared only
        // when the forms unload.
        QVERIFY(forms::desktop().screenSaverRunning());
        // The dialog is loaded and sits behind, outside the topmost band.
        QVERIFY(frmLoginIfLoaded());
        QVERIFY(!isTopMost(frmLogin()));
        QVERIFY(frmLogin().isVisible());
    }

    void storedValuesAndCentredPicture() {
        const QString pic = dir.picture("bild.png", 101, 61);
        dir.store("pw", pic);
        LockWindowForm& lock = LockWindow();
        QCOMPARE(lock.Text1->text(), QString("pw"));
        QCOMPARE(lock.Text2->text(), pic);
        QCOMPARE(lock.Image1->picture().size(), QSize(101, 61));
        QCOMPARE(lock.Image1->size(), QSize(101, 61));
        const QSize screen = screenSize();
        // image1Top and image1Left are kept at fifteen units per pixel and centred: on a
        // 1080-pixel-high screen with the 61-pixel picture, (16200 - 915) / 2 = 7642.5.
        QCOMPARE(lock.image1Top(), (screen.height() * 15.0 - 61 * 15.0) / 2);
        QCOMPARE(lock.image1Left(), (screen.width() * 15.0 - 101 * 15.0) / 2);
        // The pixel position is the same centring rounded with qRound: (1080 - 61) / 2 = 509.5
        // becomes 510.
        QCOMPARE(lock.Image1->pos(), QPoint(qRound((screen.width() - 101) / 2.0),
                                            qRound((screen.height() - 61) / 2.0)));
    }

    void pictureLargerThanScreenIsCutEvenly() {
        const QSize screen = screenSize();
        dir.store("", dir.picture("big.bmp", screen.width() + 200, screen.height() + 100));
        // Centring gives negative margins: (w - (w + 200)) / 2 = -100 and (h - (h + 100)) / 2 =
        // -50, so the overflow is cut equally from both sides.
        QCOMPARE(LockWindow().Image1->pos(), QPoint(-100, -50));
    }

    // A photograph larger than the screen is decoded only where it shows
    // (JPEG) or kept only there (PNG, decoded whole), yet sized, placed and
    // drawn as the whole picture.
    void largePictureDecodedOnlyWhereItShows_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpeg: only the visible part decoded") << "big.jpg";
        QTest::newRow("png: only the visible part kept") << "big.png";
    }
    void largePictureDecodedOnlyWhereItShows() {
        QFETCH(QString, name);
        const QSize screen = screenSize();
        // At three screens in each direction, centring puts the picture's origin one screen up and
        // to the left, and only the middle ninth is visible.
        const QSize big(screen.width() * 3, screen.height() * 3);
        QImage img(big, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QPoint centre(big.width() / 2, big.height() / 2);
        // A blue pixel at the picture's origin and a red 40x40 square at its centre let the grab
        // show which region of the picture ended up on screen.
        img.setPixelColor(0, 0, Qt::blue);
        for (int y = -20; y < 20; ++y)
            for (int x = -20; x < 20; ++x)
                img.setPixelColor(centre + QPoint(x, y), Qt::red);
        QVERIFY(img.save(dir.path(name)));
        dir.store("", dir.path(name));

        LockWindowForm& lock = LockWindow();
        const forms::Picture& pic = lock.Image1->picture();
        QCOMPARE(pic.size(), big);
        QCOMPARE(lock.Image1->size(), big);
        QCOMPARE(lock.Image1->pos(), QPoint(-screen.width(), -screen.height()));
        // The part held in memory must stay within the screen plus two pixels each way, far below
        // the three-screen picture, while size() still reports the whole.
        QVERIFY(pic.part().width() <= screen.width() + 2);
        QVERIFY(pic.part().height() <= screen.height() + 2);
        // The screen centre maps onto the picture centre, so the red square must be drawn there.
        const QColor shown =
            lock.grab().toImage().pixelColor(screen.width() / 2, screen.height() / 2);
        QVERIFY2(shown.red() > 200 && shown.green() < 60 && shown.blue() < 60,
                 qPrintable(shown.name()));
        // The window's corner must show the picture's white, not the blue origin pixel, which lies
        // one screen beyond the top-left edge.
        const QColor corner = lock.grab().toImage().pixelColor(0, 0);
        QVERIFY2(corner.red() > 200 && corner.green() > 200, qPrintable(corner.name()));
    }

    void unreadablePictureKeepsTheLock_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << dir.path("none.jpg");
        QTest::newRow("text with a picture suffix") << dir.path("text.gif");
        QTest::newRow("directory") << dir.path("");
        // A device reads without end, so a loader that read it through would miss the one-second
        // limit the test sets.
        QTest::newRow("device") << "/dev/zero";
        QTest::newRow("FIFO") << dir.path("fifo.jpg"); // opening one waits for a writer
        // Refused from their headers, before anything is decoded.
        QTest::newRow("a GIF whose screen is 16000x16000") << dir.path("screen.gif");
        QTest::newRow("a progressive JPEG of 30000x30000") << dir.path("progressive.jpg");
        QTest::newRow("a JPEG of 65500x65500") << dir.path("rows.jpg");
        QTest::newRow("a progressive JPEG of 12000x12000") << dir.path("coefficients.jpg");
        // The refusal must hold whatever the case or JPEG suffix of the name.
        QTest::newRow("... named .JPG") << dir.path("coefficients.JPG");
        QTest::newRow("... named .jfif") << dir.path("coefficients.jfif");
        // The body writes this file with dir.picture, yet it must still be refused like the
        // others.
        QTest::newRow("a PPM picture") << dir.path("picture.ppm");
    }
    void unreadablePictureKeepsTheLock() {
        QFETCH(QString, path);
        QFile text(dir.path("text.gif"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture\n");
        text.close();
        dir.picture("picture.ppm", 20, 10);
        // The FIFO never gets a writer, so a blocking open for reading would not return, and the
        // one-second limit below would catch that.
        mkfifo(QFile::encodeName(dir.path("fifo.jpg")).constData(), 0600);
        dir.bombs();
        dir.store("pw", path);
        // The answerer is in place before the lock loads, so any box raised while loading would be
        // recorded; none may be.
        ModalAnswerer answerer;
        QElapsedTimer clock;
        clock.start();
        LockWindowForm& lock = LockWindow();
        // Refused at once, none at the end of the loader's time.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(isTopMost(lock));
        QVERIFY(lock.isVisible());
        QCOMPARE(lock.Text1->text(), QString("pw")); // steps before the picture are done
        QCOMPARE(lock.Text2->text(), path);
        QVERIFY(lock.Image1->picture().isNull());
        QVERIFY(forms::desktop().screenSaverRunning());
        QVERIFY(answerer.boxes.isEmpty());
    }

    void doubleClickAsks() {
        LockWindow();
        doubleClickLockWindow();
        // The double-click moves the dialog into the topmost band and takes the lock out of it, so
        // the dialog is not covered by the full-screen window.
        QVERIFY(!isTopMost(LockWindow()));
        QVERIFY(isTopMost(frmLogin()));
        QVERIFY(frmLogin().isVisible());
        QVERIFY(frmLogin().txtPassword->hasFocus() ||
                frmLogin().focusWidget() == frmLogin().txtPassword);
    }

    void doubleClickOnPictureAsks() {
        dir.store("", dir.picture("p.png", 50, 50));
        // Form_Resize places the picture before the click, and (5, 5) falls inside the 50x50
        // picture.
        LockWindow().Form_Resize();
        QTest::mouseDClick(LockWindow().Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(isTopMost(frmLogin()));
        QVERIFY(!isTopMost(LockWindow()));
    }

    void passwordCheck_data() {
        // The sentinel keeps "no settings file" apart from any stored value.
        QTest::addColumn<QString>("stored"); // "<none>": no settings file
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("no file, empty entry") << "<none>"
                                              << "" << true << ""
                                              << "";
        QTest::newRow("stored password") << "ぽむぽむ"
                                         << "ぽむぽむ" << true << ""
                                         << "";
        QTest::newRow("master, other stored") << "pw" << kMaster << true << kReminder << "ぽむ";
        QTest::newRow("master, no file") << "<none>" << kMaster << true << kReminder << "ぽむ";
        QTest::newRow("master equals stored, master first")
            << kMaster << kMaster << true << kReminder << "ぽむ";
        QTest::newRow("wrong") << "pw"
                               << "px" << false << kRefusal << "ちがうぽむ";
        // Comparison is exact, with no case folding.
        QTest::newRow("case matters") << "Secret"
                                      << "secret" << false << kRefusal << "ちがうぽむ";
        QTest::newRow("empty entry, stored one") << "pw"
                                                 << "" << false << kRefusal << "ちがうぽむ";
        // Nothing is trimmed: one trailing blank turns the master word into a refusal.
        QTest::newRow("master with a blank")
            << "pw" << kMaster + " " << false << kRefusal << "ちがうぽむ";
    }
    void passwordCheck() {
        QFETCH(QString, stored);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QString, title);
        if (stored != "<none>") dir.store(stored, "");
        ModalAnswerer answerer;
        doubleClickLockWindow();
        enterPassword(entered);
        // After Return the dialog hides either way, and acceptance shows only as the panel
        // (Frame3) and title box (Picture1) becoming visible.
        QCOMPARE(frmLogin().isVisible(), false);
        QCOMPARE(LockWindow().Frame3->isVisible(), accepted);
        QCOMPARE(LockWindow().Picture1->isVisible(), accepted);
        QCOMPARE(frmLogin().LoginSucceeded, accepted);
        QCOMPARE(frmLogin().txtPassword->text(), entered); // kept either way
        // The lock stays out of the topmost band after either answer.
        QVERIFY(!isTopMost(LockWindow()));
        if (message.isEmpty()) {
            QCOMPARE(answerer.boxes.size(), 0);
        } else {
            // A refusal and the master word each raise exactly one box, checked here for text and
            // title.
            QCOMPARE(answerer.boxes.size(), 1);
            QCOMPARE(answerer.boxes[0].text, message);
            QCOMPARE(answerer.boxes[0].title, title);
            // Owned by the lock window, so it never opens hidden beneath it.
            QCOMPARE(answerer.boxes[0].owner, &LockWindow());
        }
    }

    void storedPasswordReadAnewOnEveryCheck() {
        dir.store("old", "");
        ModalAnswerer answerer;
        LockWindow();
        // The file is changed behind the already-loaded lock, so "old" being refused and "new"
        // accepted shows the check reads the file at that moment.
        ini::WriteIni("Pass", "Word", "new");
        doubleClickLockWindow();
        enterPassword("old");
        QCOMPARE(answerer.boxes.size(), 1);
        doubleClickLockWindow();
        enterPassword("new");
        QVERIFY(LockWindow().Frame3->isVisible());
    }

    void refusalAfterUnlockHidesOnlyThePanel() {
        ModalAnswerer answerer;
        doubleClickLockWindow();
        enterPassword("");
        QVERIFY(LockWindow().Frame3->isVisible());
        doubleClickLockWindow(); // Asking, entered from Unlocked
        QVERIFY(isTopMost(frmLogin()));
        enterPassword("wrong");
        // A refusal after an unlock hides the panel but leaves the title box showing.
        QVERIFY(!LockWindow().Frame3->isVisible());
        QVERIFY(LockWindow().Picture1->isVisible());
        QVERIFY(frmLogin().LoginSucceeded); // unchanged by a refusal
        // The old entry waits, selected, for the next try.
        doubleClickLockWindow();
        QCOMPARE(frmLogin().txtPassword->text(), QString("wrong"));
        QCOMPARE(frmLogin().txtPassword->selectedText(), QString("wrong"));
    }

    // A wrong password is refused after a pause in which nothing typed or
    // clicked counts; the right one is never kept waiting.
    void refusalTakesItsTime_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("refused");
        QTest::newRow("wrong") << "wrong" << true;
        QTest::newRow("right") << "pw" << false;
    }
    void refusalTakesItsTime() {
        QFETCH(QString, entered);
        QFETCH(bool, refused);
        dir.store("pw", "");
        // The 2000 ms pause applies to this case only and is set back to 0 below, so other cases
        // see no delay.
        frmLoginForm::SetRefusalPauseForTesting(2000);
        ModalAnswerer answerer;
        doubleClickLockWindow();
        QElapsedTimer clock;
        qint64 boxAt = -1;
        answerer.onBox = [&] { boxAt = clock.elapsed(); };
        QObject during; // the timer goes with the test
        // At 300 ms, inside the pause, a key and a double-click arrive, and for the wrong entry
        // both must have no effect. The timer belongs to during, so it is dropped with the scope
        // if Return has already been handled, as it must be for the right entry.
        QTimer::singleShot(300, &during, [] {
            QTest::keyClick(frmLogin().txtPassword, Qt::Key_X);
            doubleClickLockWindow();
        });
        clock.start();
        enterPassword(entered);
        const qint64 done = clock.elapsed();
        frmLoginForm::SetRefusalPauseForTesting(0);
        if (refused) {
            // boxAt is measured from just before Return, so the refusal box must come close to the
            // full 2000 ms pause.
            QVERIFY2(boxAt >= 1950, qPrintable(QString::number(boxAt)));
            QVERIFY(!frmLogin().isVisible());                  // the double-click was dropped
            QCOMPARE(frmLogin().txtPassword->text(), entered); // and so was the key
        } else {
            // The right entry must be handled in under 300 ms, before the scripted key and click
            // are due.
            QVERIFY2(done < 300, qPrintable(QString::number(done)));
            QVERIFY(LockWindow().Frame3->isVisible());
        }
    }

    void escapeCancels() {
        dir.store("pw", "");
        doubleClickLockWindow();
        frmLogin().txtPassword->setText("pw");
        // Escape hides the dialog without judging the entry, even though "pw" is the stored
        // password.
        QTest::keyClick(frmLogin().txtPassword, Qt::Key_Escape);
        QVERIFY(!frmLogin().isVisible());
        QVERIFY(!frmLogin().LoginSucceeded);
        QVERIFY(!LockWindow().Frame3->isVisible());
        QVERIFY(!isTopMost(LockWindow())); // Dismissed: stays out of the band
    }

    void enterOnTheCancelButtonCancels() {
        doubleClickLockWindow();
        // No settings file exists, so an empty entry would unlock, and the hidden panel below
        // shows that Return went to Cancel and did not submit.
        frmLogin().cmdCancel->setFocus();
        QTest::keyClick(frmLogin().cmdCancel, Qt::Key_Return);
        QVERIFY(!frmLogin().isVisible());
        QVERIFY(!LockWindow().Frame3->isVisible());
    }

    void closeBoxUnloadsTheDialog() {
        doubleClickLockWindow();
        frmLogin().txtPassword->setText("typed");
        // Closing through the close box unloads the dialog instead of hiding it, so the next
        // double-click brings up a new one with an empty password box.
        frmLogin().close();
        QVERIFY(!frmLoginIfLoaded());
        QVERIFY(LockWindowIfLoaded()); // the lock stays
        doubleClickLockWindow();
        QVERIFY(frmLogin().isVisible());
        QVERIFY(frmLogin().txtPassword->text().isEmpty());
    }

    void doubleClickOnPanelOrTitleBoxIsIgnored_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("settings panel") << "Frame3";
        QTest::newRow("title box") << "Picture1";
        QTest::newRow("label in the title box") << "Label1";
        QTest::newRow("frame inside the panel") << "Frame1";
    }
    void doubleClickOnPanelOrTitleBoxIsIgnored() {
        QFETCH(QString, target);
        doubleClickLockWindow();
        // With no file an empty entry unlocks, so the panel and title box are showing and can take
        // the click.
        enterPassword("");
        QVERIFY(!frmLogin().isVisible());
        LockWindowForm& lock = LockWindow();
        QMap<QString, QWidget*> widgets;
        widgets["Frame3"] = lock.Frame3;
        widgets["Picture1"] = lock.Picture1;
        widgets["Label1"] = lock.Label1;
        widgets["Frame1"] = lock.Frame1;
        // (3, 3) lies within each target, so the double-click lands on that widget itself.
        QTest::mouseDClick(widgets[target], Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!frmLogin().isVisible());
    }

    // An outside close request while locked must not unlock the screen.
    void closeRequestWhileLockedIsRefused() {
        // allUnloaded marks the end of the program, and a count of zero below shows that neither
        // refused close ended it.
        QSignalSpy ended(&forms::FormRuntime::instance(), &forms::FormRuntime::allUnloaded);
        LockWindowForm& lock = LockWindow();
        lock.close();
        QVERIFY(LockWindowIfLoaded());
        QVERIFY(lock.isVisible());
        QVERIFY(isTopMost(lock));
        QVERIFY(forms::desktop().screenSaverRunning());
        // Asking or refused is still locked.
        doubleClickLockWindow();
        lock.close();
        QVERIFY(LockWindowIfLoaded());
        QVERIFY(forms::desktop().screenSaverRunning());
        QCOMPARE(ended.count(), 0);
    }

    void closeRequestWhenUnlockedQuits() {
        QSignalSpy ended(&forms::FormRuntime::instance(), &forms::FormRuntime::allUnloaded);
        doubleClickLockWindow();
        enterPassword("");
        // Once unlocked, the same close request goes through: both forms unload, the screen-saver
        // flag clears, and allUnloaded fires once.
        LockWindow().close();
        QVERIFY(!LockWindowIfLoaded());
        QVERIFY(!frmLoginIfLoaded());
        QVERIFY(!forms::desktop().screenSaverRunning());
        QCOMPARE(ended.count(), 1);
    }

    // No hidden dialog may keep the process alive with nothing on screen.
    void unloadingTheLockUnloadsTheDialog() {
        QSignalSpy ended(&forms::FormRuntime::instance(), &forms::FormRuntime::allUnloaded);
        LockWindow();
        QVERIFY(frmLoginIfLoaded());
        // Unload() succeeds while locked, where close() is refused, and it takes the dialog with
        // it.
        QVERIFY(LockWindow().Unload());
        QVERIFY(!frmLoginIfLoaded());
        // A count of zero shows that no other form stays loaded.
        QCOMPARE(forms::Form::LoadedCount(), 0);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!forms::desktop().screenSaverRunning());
    }

    void layoutInPixels() {
        LockWindowForm& lock = LockWindow();
        // Geometry is given in pixels, and the panel spans 833 pixels from x 192 along the top
        // edge.
        QCOMPARE(lock.Frame3->geometry(), QRect(192, 0, 833, 73));
        QCOMPARE(lock.Command2->geometry(), QRect(192, 24, 169, 41));
        QCOMPARE(lock.Text1->parentWidget(), lock.Frame1);
        QCOMPARE(lock.Text3->parentWidget(), lock.Frame2);
        QVERIFY(lock.Text2->isHidden());
        QCOMPARE(lock.Text1->palette().color(QPalette::Text), QColor(0xFF, 0x80, 0x00));
        QCOMPARE(lock.Text3->palette().color(QPalette::Text), QColor(0x8B, 0xE8, 0xF8));
        QCOMPARE(lock.Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(lock.Label1->text(), QString("「　ぽむ !?　」"));
        QCOMPARE(lock.Command2->text(), QString("←　セットして保存するぽむ　→"));
        // Text1 is followed in the focus chain directly by Command3.
        QCOMPARE(lock.Text1->nextInFocusChain(), lock.Command3);
        // The title box is a tab stop, last after Text3 (TabIndex 10).
        const auto nextTabStop = [](QWidget* w) {
            // The focus chain is circular, so the walk stops at the next widget with Tab focus as
            // long as one exists.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            return w;
        };
        QCOMPARE(nextTabStop(lock.Text3), lock.Picture1);
        // After the title box the chain wraps back to Text1, so Picture1 closes the tab order.
        QCOMPARE(nextTabStop(lock.Picture1), lock.Text1);
        frmLoginForm& dialog = frmLogin();
        QCOMPARE(dialog.windowTitle(), QString("　パスワードを入力するぽむ 　O（^o^）。"));
        QCOMPARE(dialog.client->size(), QSize(250, 69));
        // Our own frame: no window manager decorates or stacks it.
        QVERIFY(dialog.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
        QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);
        // The mask character the style reports must be '*'.
        QCOMPARE(dialog.txtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter),
                 int(u'*'));
        QVERIFY(!dialog.txtPassword->testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(dialog.lblLabels[1]->text(), QString("パスワード："));
        QCOMPARE(dialog.cmdOK->text(), QString("おっけーぽむ"));
        QCOMPARE(dialog.cmdCancel->text(), QString("やめるぽむ"));
    }
};

// QTEST_MAIN creates a full QApplication, which these widget tests need.
QTEST_MAIN(TestLock)
#include "tst_lock.moc"
