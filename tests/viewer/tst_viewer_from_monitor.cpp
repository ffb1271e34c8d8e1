// The main window's Viewer command: it stops acquisition, opens one viewer
// on the working recording, brings an open one to the front, and after the
// viewer is closed opens it afresh.

#include "RecordingFiles.h"
#include "monitor/Geiger.h"
#include "platform/fakes/FakePlatform.h"
#include "viewer/Reader.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace halvik;
using namespace halvik::testing;

namespace {

QList<Reader*> Viewers()
{
    QList<Reader*> viewers;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* reader = qobject_cast<Reader*>(window))
            viewers << reader;
    return viewers;
}

} // namespace

class TestViewerFromMonitor : public QObject {
    Q_OBJECT

private slots:
    void viewerCommand()
    {
        FakePlatform platform;
        platform.SetPortAvailable(1);
        Geiger main(platform);
        const QString working = platform.ProgramDirectory() + QStringLiteral("/Temp.Rdx");
        main.cmdStart_Click();
        QVERIFY(main.Session().IsRunning());

        main.cmdViewer_Click();
        QVERIFY(!main.Session().IsRunning());
        QCOMPARE(Viewers().size(), 1);
        Reader* viewer = Viewers().front();
        QVERIFY(viewer->isVisible());
        QVERIFY(!viewer->isModal());
        QCOMPARE(viewer->Data().DataFile(), working);
        QCOMPARE(viewer->Data().NumPoints(), 0);

        // Open already: brought to the front, not loaded again.
        QVERIFY(WriteText(working, RecordingText(1, Numbered(100))));
        main.cmdViewer_Click();
        QCOMPARE(Viewers(), QList<Reader*>{viewer});
        QCOMPARE(viewer->Data().NumPoints(), 0);

        // Closed: the next Viewer makes a new window on the file as it is now.
        viewer->cmdExit_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Viewers().isEmpty());
        main.cmdViewer_Click();
        QCOMPARE(Viewers().size(), 1);
        QCOMPARE(Viewers().front()->Data().NumPoints(), 100);
        QCOMPARE(Viewers().front()->txtTotalPoints->text(), QStringLiteral("100"));
    }
};

QTEST_MAIN(TestViewerFromMonitor)
#include "tst_viewer_from_monitor.moc"
