#include "widgets/WindowPlace.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace halvik;

namespace {

const QString kKey = QStringLiteral("MainWindow");

// A window as the store sees one: it has a minimum size, as the main window does.
struct Window : QWidget {
    Window()
    {
        setMinimumSize(400, 300);
        resize(400, 300);
    }
};

// Saves a window of `geometry` that has no minimum, the way an older or
// edited configuration could hold it.
void SaveGeometry(const WindowPlace& place, QRect geometry)
{
    QWidget saved;
    saved.setGeometry(geometry);
    place.Save(&saved);
}

} // namespace

class tst_WindowPlace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void nothingKeptLeavesTheWindowAlone_data()
    {
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<QByteArray>("stored"); // empty: nothing stored
        QTest::newRow("no store") << false << QByteArray();
        QTest::newRow("nothing saved yet") << true << QByteArray();
        QTest::newRow("unreadable") << true << QByteArray("not a window's geometry");
    }
    void nothingKeptLeavesTheWindowAlone()
    {
        QFETCH(bool, withPath);
        QFETCH(QByteArray, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("place.conf"));
        if (!stored.isEmpty())
            QSettings(path, QSettings::IniFormat).setValue(kKey + QStringLiteral("/geometry"), stored);
        const WindowPlace place = withPath ? WindowPlace(path, kKey) : WindowPlace();
        QCOMPARE(place.Keeps(), withPath);
        Window window;
        window.move(20, 30);
        QVERIFY(!place.Restore(&window));
        QCOMPARE(window.geometry(), QRect(20, 30, 400, 300));
        // A store that keeps nothing writes nothing.
        place.Save(&window);
        QCOMPARE(QFile::exists(path), withPath);
    }

    // What comes back is sane: on a screen that is there, at least the
    // window's minimum size, no larger than the screen.
    void restoredPlaceIsSane_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QSize>("size");
        QTest::newRow("as it was") << QRect(40, 50, 500, 350) << QSize(500, 350);
        QTest::newRow("too small") << QRect(40, 50, 120, 80) << QSize(400, 300);
        QTest::newRow("off every screen") << QRect(9000, 7000, 500, 350) << QSize(500, 350);
        QTest::newRow("left of every screen") << QRect(-6000, 50, 500, 350) << QSize(500, 350);
    }
    void restoredPlaceIsSane()
    {
        QFETCH(QRect, saved);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const WindowPlace place(dir.filePath(QStringLiteral("place.conf")), kKey);
        SaveGeometry(place, saved);
        Window window;
        QVERIFY(place.Restore(&window));
        QCOMPARE(window.size(), size);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(window.geometry()),
                 qPrintable(QStringLiteral("%1,%2 outside the screen").arg(window.x()).arg(window.y())));
        if (screen.contains(saved))
            QCOMPARE(window.pos(), saved.topLeft());
    }

    // By default the program's own settings, under its organisation and
    // application names: here the test location, never the user's own.
    void programsOwnSettings()
    {
        QVERIFY(!WindowPlace::OfApplication(kKey).Keeps());
        QCoreApplication::setOrganizationName(QStringLiteral("Halvik"));
        QCoreApplication::setApplicationName(QStringLiteral("Halvik"));
        const QString file = QSettings().fileName();
        QVERIFY(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
        const WindowPlace place = WindowPlace::OfApplication(kKey);
        QVERIFY(place.Keeps());
        Window window;
        window.setGeometry(60, 70, 450, 320);
        place.Save(&window);
        Window again;
        QVERIFY(place.Restore(&again));
        QCOMPARE(again.geometry(), QRect(60, 70, 450, 320));
        QVERIFY(QSettings().contains(kKey + QStringLiteral("/geometry")));
        QVERIFY(QFile::remove(file));
        QCoreApplication::setOrganizationName(QString());
    }
};

QTEST_MAIN(tst_WindowPlace)
#include "tst_windowplace.moc"
