/*
 * Tests the settings panel that the lock window shows after a successful login. It covers saving
 * the password and picture path, refusing passwords that would not read back exactly, reporting
 * failed saves, and restoring stored values on lock again. It also covers choosing a picture
 * through the file dialog, the common dialog's flags and what it remembers, the file-name display,
 * and quitting. unlocked() brings up the lock and enters whatever password the file holds, so each
 * panel case starts unlocked. ModalAnswerer records message boxes and, through its other hook,
 * answers file dialogs. cleanup unloads the forms and empties the program directory between cases.
 */
#include "helpers.h"

#include "forms/commondialog.h"
#include "forms/desktop.h"
#include "forms/imagebox.h"
#include "forms/qttexts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "diskfull.h"

namespace {
const QString kSaved = "セットして保存したぽむ！";
const QString kSaveFailed = "保存できなかったぽむ･･･(´ε｀)";

// Uses the same rounding as the lock's placement: a 120x80 picture on a 1920x1080 screen gives
// (900, 500).
QPoint centredAt(QSize picture) {
    const QSize s = screenSize();
    return {qRound((s.width() - picture.width()) / 2.0),
            qRound((s.height() - picture.height()) / 2.0)};
}

// Locks, then lets the user in with the stored password.
LockWindowForm& unlocked() {
    LockWindowForm& lock = LockWindow();
    QTest::mouseDClick(&lock, Qt::LeftButton, {}, QPoint(2, screenSize().height() - 2));
    // A missing file reads as empty, and an empty entry unlocks when no file exists, so this works
    // with or without stored settings.
    frmLogin().txtPassword->setText(ini::ReadIni("Pass", "Word"));
    QTest::keyClick(frmLogin().txtPassword, Qt::Key_Return);
    return lock;
}

// Types the path into the open dialog's file name box and presses Open
// (selectFile leaves a focused box alone).
void chooseFile(QFileDialog* dialog, const QString& path) {
    // The lookup relies on a child of that name, which only Qt's own widget-based file dialog has.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    // accept is virtual, so QFileDialog's own accept runs and judges the typed name, which is how
    // the flag rules in fileDialogFlags take effect.
    static_cast<QDialog*>(dialog)->accept(); // public in QDialog
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // An absent file reads as the bytes "<missing>", which differ from the empty array an empty
    // file gives.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestPanel : public QObject {
    Q_OBJECT
    ProgramDir dir;

private slots:
    // Later compares need Qt's own strings in Japanese, and a failure here stops the whole test
    // case.
    void initTestCase() { QVERIFY(forms::UseJapaneseQtTexts()); }
    void cleanup() {
        unloadAllForms();
        dir.clear();
    }

    void saveWritesBothAndConfirms() {
        ModalAnswerer answerer;
        // A message box's OK: a plain button, centred in the box under the
        // prompt (twice the offsets from the centre, in pixels).
        int okOffCentre = -1, promptOffCentre = -1;
        bool plain = false;
        answerer.onBox = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            const QAbstractButton* ok = box->button(QMessageBox::Ok);
            // For a button at x with width w in a box of width W, 2x + w - W is 0 when centred: W
            // 300, w 80 and x 110 give 0, and an odd gap gives 1.
            okOffCentre = std::abs(2 * ok->mapTo(box, QPoint()).x() + ok->width() - box->width());
            plain = ok->icon().isNull();
            const auto* prompt = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            const int drawn = prompt->fontMetrics().horizontalAdvance(prompt->text());
            // The prompt is measured by the width of its drawn text from fontMetrics, since the
            // label itself can be wider than its text.
            promptOffCentre = std::abs(2 * prompt->mapTo(box, QPoint()).x() + drawn - box->width());
        };
        LockWindowForm& lock = unlocked();
        QVERIFY(lock.Frame3->isVisible());
        lock.Text1->setText("ねこ");
        lock.Text2->setText("/home/pom/ねこ.jpg");
        // Command2 saves both fields in one step, and then exactly one confirmation box must
        // appear.
        lock.Command2->click();
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].text, kSaved);
        QCOMPARE(answerer.boxes[0].title, QString("ぽむ"));
        QVERIFY(plain);
        QVERIFY(okOffCentre >= 0 && okOffCentre <= 1);
        QVERIFY(promptOffCentre >= 0 && promptOffCentre <= 2);
        QCOMPARE(ini::ReadIni("Pass", "Word"), QString("ねこ"));
        QCOMPARE(ini::ReadIni("Pic", "Back"), QString("/home/pom/ねこ.jpg"));
    }

    // What is saved must unlock: odd passwords round-trip exactly, or the save
    // is refused and nothing is written.
    void savedPasswordUnlocks_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("storable");
        QTest::newRow("empty") << "" << true;
        // Blanks at both ends and quotes must come back unchanged, because the entered password is
        // compared exactly.
        QTest::newRow("blanks at both ends") << "  pw\t" << true;
        QTest::newRow("in quotes") << "\"pw\"" << true;
        // 254 ASCII characters are 254 bytes, the longest accepted; one more is refused.
        QTest::newRow("254 bytes") << QString(254, 'x') << true;
        QTest::newRow("255 bytes") << QString(255, 'x') << false;
        // Each kana is three bytes in UTF-8, so 100 of them make 300 bytes and are refused
        // although only 100 characters long.
        QTest::newRow("100 kana, 300 bytes") << QString("ぽ").repeated(100) << false;
    }
    void savedPasswordUnlocks() {
        QFETCH(QString, password);
        QFETCH(bool, storable);
        dir.store("old", "");
        const QByteArray before = fileBytes(dir.path("ぽむ.ini"));
        ModalAnswerer answerer;
        LockWindowForm& lock = unlocked();
        lock.Text1->setText(password);
        lock.Command2->click();
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].text, storable ? kSaved : kSaveFailed);
        if (!storable) {
            // A refused save leaves the file byte for byte as dir.store wrote it.
            QCOMPARE(fileBytes(dir.path("ぽむ.ini")), before);
            return;
        }
        // Command4 locks again and hides the panel.
        lock.Command4->click(); // lock again, then the saved password must let us in
        QVERIFY(!lock.Frame3->isVisible());
        frmLogin().txtPassword->setText(password);
        QTest::mouseDClick(&lock, Qt::LeftButton, {}, QPoint(2, screenSize().height() - 2));
        // Set after the double-click has opened the dialog, so the text submitted is exactly the
        // password saved above.
        frmLogin().txtPassword->setText(password);
        QTest::keyClick(frmLogin().txtPassword, Qt::Key_Return);
        QVERIFY(lock.Frame3->isVisible());
    }

    // A full disk: the failure is reported and the file keeps both old values.
    void saveFailureIsReported() {
        dir.store("old", "/old.jpg");
        const QByteArray before = fileBytes(dir.path("ぽむ.ini"));
        ModalAnswerer answerer;
        LockWindowForm& lock = unlocked();
        lock.Text1->setText("new");
        lock.Text2->setText("/new.jpg");
        {
            // DiskFull is in force only for the click inside this block, so the compares after it
            // run normally.
            DiskFull full;
            lock.Command2->click();
        }
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].text, kSaveFailed);
        // Both old values remain, so a failed save writes neither half.
        QCOMPARE(fileBytes(dir.path("ぽむ.ini")), before);
    }

    // Neither the program's directory (nobody may write in /proc/self) nor a
    // configuration directory of the user's own can take the file.
    void saveFailureInAnUnwritableDirectory() {
        forms::SetAppPathForTesting("/proc/self");
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        // XDG_CONFIG_HOME also points under /proc/self, so the per-user fallback has nowhere to go
        // either.
        qputenv("XDG_CONFIG_HOME", "/proc/self/config");
        ModalAnswerer answerer;
        LockWindowForm& lock = unlocked();
        lock.Text1->setText("new");
        lock.Command2->click();
        // Restored right after the click and before any compare, since a failing QCOMPARE returns
        // at once and would leave them changed for later cases.
        qputenv("XDG_CONFIG_HOME", configHome);
        forms::SetAppPathForTesting(dir.path(""));
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].text, kSaveFailed);
    }

    void lockAgainRestoresStoredValues() {
        const QString pic = dir.picture("a.png", 40, 30);
        dir.store("pw", pic);
        LockWindowForm& lock = unlocked();
        QVERIFY(lock.Frame3->isVisible());
        lock.Text1->setText("unsaved");
        lock.Text2->setText("/unsaved.png");
        // Lock again discards unsaved edits: Text1, Text2 and the shown file name go back to the
        // stored values.
        lock.Command4->click();
        QCOMPARE(lock.Text1->text(), QString("pw"));
        QCOMPARE(lock.Text2->text(), pic);
        QCOMPARE(lock.Text3->text(), QString("a.png"));
        // The password box is cleared, so the next login starts empty.
        QVERIFY(frmLogin().txtPassword->text().isEmpty());
        QVERIFY(lock.Frame3->isHidden());
        QVERIFY(lock.Picture1->isHidden());
        QVERIFY(isTopMost(lock));
        QVERIFY(!isTopMost(frmLogin()));
        QVERIFY(forms::desktop().screenSaverRunning());
    }

    void changePicture_data() {
        QTest::addColumn<QString>("answer"); // a file name, or "<cancel>"
        QTest::addColumn<bool>("changes");
        QTest::newRow("a picture") << "b.bmp" << true;
        QTest::newRow("cancel") << "<cancel>" << false;
        // For a refused file the dialog still returns it, but the panel must keep the stored
        // picture and raise no box.
        QTest::newRow("not a picture") << "text.jpg" << false;
        QTest::newRow("a GIF whose screen is 16000x16000") << "screen.gif" << false;
        QTest::newRow("a progressive JPEG of 30000x30000") << "progressive.jpg" << false;
        QTest::newRow("a progressive JPEG of 12000x12000") << "coefficients.jpg" << false;
    }
    void changePicture() {
        QFETCH(QString, answer);
        QFETCH(bool, changes);
        const QString stored = dir.picture("a.png", 40, 30);
        dir.picture("b.bmp", 120, 80);
        QFile text(dir.path("text.jpg"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("plain text\n");
        text.close();
        dir.bombs();
        dir.store("", stored);

        ModalAnswerer answerer;
        QStringList filters;
        QString title;
        QWidget* owner = nullptr;
        // The title, filters and parent are recorded inside the hook, while the dialog still
        // exists.
        answerer.other = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return;
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            owner = dialog->parentWidget();
            if (answer == "<cancel>") {
                dialog->reject();
            } else {
                chooseFile(dialog, dir.path(answer));
            }
        };
        LockWindowForm& lock = unlocked();
        lock.Command3->click();

        QCOMPARE(title, QString("open backpicture"));
        // Each "name|pattern" pair of the filter becomes the name followed by its pattern in
        // brackets, and *.* becomes * so that names without a dot match.
        QCOMPARE(filters, QStringList({"BMP(*.bmp) (*.bmp)", "JPG(*.jpg) (*.jpg)",
                                       "GIF(*.gif) (*.gif)", "all file (*.*) (*)"}));
        QCOMPARE(owner, &lock);
        QVERIFY(answerer.boxes.isEmpty());
        if (changes) {
            QCOMPARE(lock.Text2->text(), dir.path(answer));
            QCOMPARE(lock.Text3->text(), answer);
            QCOMPARE(lock.Image1->picture().size(), QSize(120, 80));
            QCOMPARE(lock.Image1->pos(), centredAt({120, 80}));
            // Choosing a picture changes the panel and the shown picture only; the file keeps the
            // stored path until Command2 saves.
            QCOMPARE(ini::ReadIni("Pic", "Back"), stored); // not saved yet
        } else {
            QCOMPARE(lock.Text2->text(), stored);
            QCOMPARE(lock.Text3->text(), QString("a.png"));
            // A cancelled or refused choice leaves the path, the name and the picture as they
            // were.
            QCOMPARE(lock.Image1->picture().size(), QSize(40, 30));
        }
    }

    // Lock again brings back the stored picture centred, not where the
    // unsaved one of another size was.
    void lockAgainCentresTheStoredPicture() {
        dir.store("", dir.picture("a.png", 40, 30));
        dir.picture("big.png", 300, 200);
        ModalAnswerer answerer;
        answerer.other = [&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                chooseFile(dialog, dir.path("big.png"));
            }
        };
        LockWindowForm& lock = unlocked();
        lock.Command3->click();
        // The unsaved 300x200 picture is centred on its own size, so Lock again must move the
        // stored one to its own centre.
        QCOMPARE(lock.Image1->pos(), centredAt({300, 200}));
        lock.Command4->click();
        QCOMPARE(lock.Image1->picture().size(), QSize(40, 30));
        QCOMPARE(lock.Image1->pos(), centredAt({40, 30}));
    }

    // Each Flags bit as the common dialog has it: "path must exist" (with
    // "hide read-only": the program's 2052) lets a name that names no file
    // come back, silently, but not one in a folder that does not exist.
    void fileDialogFlags_data() {
        QTest::addColumn<long>("flags");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("returned");
        QTest::newRow("2052, no such file") << 2052L << "none.bmp" << true;
        QTest::newRow("2052, no such folder") << 2052L << "nowhere/none.bmp" << false;
        QTest::newRow("file must exist, no such file") << 0x1000L << "none.bmp" << false;
        QTest::newRow("no flags, no such folder") << 0L << "nowhere/none.bmp" << true;
    }
    void fileDialogFlags() {
        QFETCH(long, flags);
        QFETCH(QString, typed);
        QFETCH(bool, returned);
        forms::CommonDialog common;
        common.Flags = flags;
        // With CancelError set, a dialog closed without a taken name makes ShowOpen return false,
        // which the rows with returned false expect.
        common.CancelError = true;
        common.Filter = "all file (*.*)|*.*|";
        ModalAnswerer answerer;
        bool answered = false;
        answerer.other = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // The flag makes the hook act only on the first file dialog it sees.
            if (!dialog || answered) return;
            answered = true;
            chooseFile(dialog, dir.path(typed));
            // Still open: the name was not taken.
            QTimer::singleShot(300, dialog, [dialog] { dialog->reject(); });
        };
        QWidget owner;
        QCOMPARE(common.ShowOpen(&owner), returned);
        if (returned) QCOMPARE(common.FileName, dir.path(typed));
        // Only the must-exist row expects Qt's warning box; a path-must-exist refusal leaves the
        // dialog open without one.
        if (flags & forms::CommonDialog::kFileMustExist) {
            QCOMPARE(answerer.boxes.size(), 1); // Qt's own warning, in Japanese
            QVERIFY(answerer.boxes[0].text.contains("ファイルが見つかりません"));
        } else {
            QVERIFY(answerer.boxes.isEmpty());
        }
    }

    // The folder, the file and the filter of the last use come back, and
    // "all file (*.*)" lists files without a dot in their names too.
    void fileDialogRemembers() {
        dir.picture("a.bmp", 4, 4);
        QFile plain(dir.path("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        forms::CommonDialog common;
        common.CancelError = true;
        // The first opening switches to the second filter, so the second opening must start on it.
        common.Filter = "BMP(*.bmp)|*.bmp|all file (*.*)|*.*|";
        ModalAnswerer answerer;
        QString filterShown, folderShown, openText;
        QStringList listed;
        answerer.other = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return;
            filterShown = dialog->selectedNameFilter();
            folderShown = dialog->directory().absolutePath();
            openText =
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text();
            // An empty FileName marks the first opening, which chooses a.bmp; the second lists the
            // folder and cancels.
            if (common.FileName.isEmpty()) {
                dialog->selectNameFilter("all file (*.*) (*)");
                chooseFile(dialog, dir.path("a.bmp"));
                return;
            }
            auto* model = dialog->findChild<QFileSystemModel*>();
            // The file system model fills in asynchronously, so the check is retried until at
            // least the two files are listed.
            QTRY_VERIFY(model && model->rowCount(model->index(dir.path(""))) >= 2);
            const QModelIndex folder = model->index(dir.path(""));
            for (int row = 0; row < model->rowCount(folder); ++row)
                listed << model->index(row, 0, folder).data().toString();
            dialog->reject();
        };
        QWidget owner;
        QVERIFY(common.ShowOpen(&owner));
        QCOMPARE(openText, QString("開く(&O)")); // Qt's own buttons speak Japanese
        QVERIFY(!common.ShowOpen(&owner));       // cancelled, the second time
        // The second opening starts with the filter and folder used the first time.
        QCOMPARE(filterShown, QString("all file (*.*)"));
        QCOMPARE(QDir(folderShown), QDir(dir.path("")));
        QVERIFY2(listed.contains("plain") && listed.contains("a.bmp"),
                 qPrintable(listed.join(',')));
    }

    void showFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full path") << "/home/pom/写真/ねこ.jpg"
                                   << "ねこ.jpg";
        QTest::newRow("ends in a separator") << "/home/pom/"
                                             << "";
        QTest::newRow("root file") << "/a.bmp"
                                   << "a.bmp";
        // An empty path shows "error!" instead of a name.
        QTest::newRow("empty") << ""
                               << "error!";
        // A path with no separator leaves the name from the previous path in place.
        QTest::newRow("no separator keeps the old text") << "ねこ.jpg"
                                                         << "before.jpg";
    }
    void showFileName() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        LockWindowForm& lock = LockWindow();
        // Text3 first gets a name from an earlier path, so the no-separator row has text to keep.
        lock.Text2->setText("/x/before.jpg");
        lock.Text2->setText(path);
        QCOMPARE(lock.Text3->text(), shown);
    }

    void quitEndsTheProgram() {
        QSignalSpy ended(&forms::FormRuntime::instance(), &forms::FormRuntime::allUnloaded);
        LockWindowForm& lock = unlocked();
        QVERIFY(forms::desktop().screenSaverRunning());
        // Command1 ends the program: both forms unload, the screen-saver flag clears, and
        // allUnloaded fires once.
        lock.Command1->click();
        QVERIFY(!LockWindowIfLoaded());
        QVERIFY(!frmLoginIfLoaded());
        QVERIFY(!forms::desktop().screenSaverRunning());
        QCOMPARE(ended.count(), 1);
    }

    // While the dialog is open again after an unlock, the panel's buttons work.
    void quitWhileTheDialogIsOpenAgain() {
        LockWindowForm& lock = unlocked();
        // The dialog is open again after the unlock, yet the panel's Command1 still ends the
        // program.
        QTest::mouseDClick(&lock, Qt::LeftButton, {}, QPoint(2, screenSize().height() - 2));
        QVERIFY(frmLogin().isVisible());
        lock.Command1->click();
        QVERIFY(!LockWindowIfLoaded());
        QVERIFY(!frmLoginIfLoaded());
    }
};

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
