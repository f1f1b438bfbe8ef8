/*
 * Tests the settings-file helpers in ini against a temporary program directory: where the file
 * lives, that reading a missing file gives empty strings without creating it, that written values
 * read back, and that every read goes to the file. init points the program path at the temporary
 * dir and deletes the file before each case. cleanup restores HOME and XDG_CONFIG_HOME and removes
 * the per-user trees that the unwritable-directory rows create, so no case sees another's file.
 * Those rows set the program path to /proc/self, so a save has to fall back to a per-user file.
 */
#include "forms/appinfo.h"
#include "support/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestIni : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Both variables are captured once, when the test object is built and before any row changes
    // them, so that cleanup can put them back.
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");

private slots:
    void init() {
        // init runs before every row, and the program path is reset here because iniDir and the
        // unwritable-directory rows move it elsewhere.
        forms::SetAppPathForTesting(dir.path());
        QFile::remove(dir.filePath("ぽむ.ini"));
    }
    void cleanup() {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", configHome);
        // Both trees are removed because the rows make their files under .config (XDG_CONFIG_HOME
        // unset or relative, HOME the temporary dir) or under cfg (XDG_CONFIG_HOME absolute).
        QDir(dir.filePath(".config")).removeRecursively();
        QDir(dir.filePath("cfg")).removeRecursively();
    }

    void iniDir_data() {
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QString>("expected");
        // The result always ends in exactly one separator: "/opt/pom" gains one, while "/opt/pom/"
        // and "/" are not doubled.
        QTest::newRow("plain") << "/opt/pom"
                               << "/opt/pom/";
        QTest::newRow("trailing separator") << "/opt/pom/"
                                            << "/opt/pom/";
        QTest::newRow("root") << "/"
                              << "/";
    }
    void iniDir() {
        QFETCH(QString, appPath);
        QFETCH(QString, expected);
        forms::SetAppPathForTesting(appPath);
        QCOMPARE(ini::IniDir(), expected);
    }

    void missingFileReadsEmpty() {
        QCOMPARE(ini::ReadIni("Pass", "Word"), QString());
        QCOMPARE(ini::ReadIni("Pic", "Back"), QString());
        QVERIFY(!QFile::exists(dir.filePath("ぽむ.ini"))); // reading never creates it
    }

    void writesTheFileInTheProgramDirectory() {
        QVERIFY(ini::WriteIni("Pass", "Word", "ぽむぽむ") != 0);
        QVERIFY(QFile::exists(dir.filePath("ぽむ.ini")));
        // The value is written as "Pass"/"Word" and read as "pass"/"word", so the lookup must
        // match section and key without regard to case.
        QCOMPARE(ini::ReadIni("pass", "word"), QString("ぽむぽむ"));
    }

    void emptyValueReadsBackEmpty() {
        QVERIFY(ini::WriteIni("Pass", "Word", "secret") != 0);
        // The empty write must replace "secret", and it then reads back as an empty string, which
        // the caller cannot tell apart from a missing key.
        QVERIFY(ini::WriteIni("Pass", "Word", "") != 0);
        QCOMPARE(ini::ReadIni("Pass", "Word"), QString());
    }

    // Every call goes to the file: a change made behind the program's back shows.
    void noCaching() {
        QVERIFY(ini::WriteIni("Pic", "Back", "/a.jpg") != 0);
        QCOMPARE(ini::ReadIni("Pic", "Back"), QString("/a.jpg"));
        QFile f(dir.filePath("ぽむ.ini"));
        // The file is rewritten here with QFile, outside ini, so the next ReadIni only sees /b.jpg
        // if it opens the file again rather than returning the value it read before.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Pic]\nBack=/b.jpg\n");
        f.close();
        QCOMPARE(ini::ReadIni("Pic", "Back"), QString("/b.jpg"));
    }

    // Installed for everyone: the program's directory is not the user's to
    // write (/proc/self is nobody's, root's included), so the first save makes
    // the user's own file, private, and that file is read from then on.
    void ownFileWhereTheProgramDirectoryIsNotWritable_data() {
        QTest::addColumn<QByteArray>("configHome"); // XDG_CONFIG_HOME; "-" for unset
        QTest::addColumn<QByteArray>("home");       // HOME; "-" for unset
        QTest::addColumn<QString>("expected");      // under the temporary dir; "" for no save
        // Every expected path is built under the temporary dir, so each file a save creates is
        // removed with it.
        const QByteArray abs = QFile::encodeName(dir.path());
        // An absolute XDG_CONFIG_HOME whose cfg/new does not exist yet: the save must create every
        // missing directory down to pomlock.
        QTest::newRow("XDG_CONFIG_HOME, made")
            << abs + "/cfg/new" << abs << "cfg/new/pomlock/ぽむ.ini";
        QTest::newRow("unset: ~/.config") << QByteArray("-") << abs << ".config/pomlock/ぽむ.ini";
        // A relative XDG_CONFIG_HOME is disregarded, and the file goes under HOME/.config as if
        // the variable were unset.
        QTest::newRow("relative: ignored")
            << QByteArray("cfg") << abs << ".config/pomlock/ぽむ.ini";
        // With neither variable set there is no per-user place, and a directory under /proc/self
        // cannot be made, so in both rows WriteIniPair must return 0.
        QTest::newRow("no home: not saved") << QByteArray("-") << QByteArray("-") << "";
        QTest::newRow("unwritable: not saved") << QByteArray("/proc/self/cfg") << abs << "";
    }
    void ownFileWhereTheProgramDirectoryIsNotWritable() {
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        // "-" in the data means an unset variable, so the helper unsets it instead of setting it
        // to a dash.
        const auto set = [](const char* name, const QByteArray& value) {
            if (value == "-")
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("XDG_CONFIG_HOME", configHome);
        set("HOME", home);
        forms::SetAppPathForTesting("/proc/self");
        // Before any save the fallback file does not exist, so the read from the unwritable
        // program dir comes back empty.
        QCOMPARE(ini::ReadIni("Pass", "Word"), QString());
        const long saved = ini::WriteIniPair("Pass", "Word", "pw", "Pic", "Back", "/p.gif");
        const QString file = dir.filePath(expected);
        if (expected.isEmpty()) {
            QCOMPARE(saved, 0L);
            return;
        }
        QVERIFY(saved != 0);
        // Owner, group and others (not the "user" bits, which say what we may do).
        const auto mode = [](const QString& path) {
            return QFileInfo(path).permissions() & 0x7077;
        };
        // A private file must give exactly 0x6000 (ReadOwner 0x4000 plus WriteOwner 0x2000), so
        // any group or other bit makes the compare fail.
        QCOMPARE(mode(file), QFile::ReadOwner | QFile::WriteOwner);
        // Walks up from the file's directory and stops at the temporary dir, so for
        // cfg/new/pomlock/ぽむ.ini it checks pomlock, new and cfg, each of which must be owner-only
        // (0x7000).
        for (QString d = QFileInfo(file).path(); d != dir.path(); d = QFileInfo(d).path())
            QCOMPARE(mode(d), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The program path is still /proc/self here, so these reads must find the per-user file
        // written above.
        QCOMPARE(ini::ReadIni("Pass", "Word"), QString("pw"));
        QCOMPARE(ini::ReadIni("Pic", "Back"), QString("/p.gif"));
    }

    void pairWritesBoth() {
        // As with WriteIni, a nonzero result means both pairs were stored, and each reads back on
        // its own.
        QVERIFY(ini::WriteIniPair("Pass", "Word", "pw", "Pic", "Back", "/p.gif") != 0);
        QCOMPARE(ini::ReadIni("Pass", "Word"), QString("pw"));
        QCOMPARE(ini::ReadIni("Pic", "Back"), QString("/p.gif"));
    }
};

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
