// The chart menu of the window kit: Copy picture leaves what Print leaves,
// Save picture as writes PNG or SVG (shapes and text, not pixels), the menu
// opens by mouse and keyboard, and the main window's chart has it.

#include "../monitor/GeigerFixture.h"
#include "platform/fakes/FakePlatform.h"
#include "widgets/ChartMenu.h"
#include "widgets/WindowKit.h"
#include "widgets/chart/Chart.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

using namespace halvik;
using halvik::testing::Control;

namespace {

// A window with a chart of a few points and a button beside it.
struct ChartWindow {
    ChartWindow()
    {
        window.setObjectName(QStringLiteral("window"));
        window.resize(560, 400);
        chart = new Chart(&window);
        chart->setGeometry(10, 10, 520, 330);
        chart->SetTitleText(QStringLiteral("Halvik - Radiation Monitor"));
        chart->SetAxisTitle(Chart::Axis::Primary, QStringLiteral("Counts Per Second"), true);
        chart->SetColor(Chart::ColorPart::Backdrop, 200, 220, 240);
        chart->SetRowCount(12);
        for (int row = 1; row <= 12; ++row) {
            chart->SetRow(row);
            chart->SetData(QString::number(row % 5 * 7 + 3));
        }
        button = new QPushButton(QStringLiteral("Button"), &window);
        button->setGeometry(10, 350, 100, 30);
        menu = InstallChartMenu(platform, *chart, &window);
    }
    QString PathOf(const QString& name) const { return QDir(platform.ProgramDirectory()).filePath(name); }

    FakePlatform platform;
    QWidget window;
    Chart* chart = nullptr;
    QPushButton* button = nullptr;
    ChartMenu* menu = nullptr;
};

QMenu* ShownMenu(const ChartMenu& chartMenu)
{
    return chartMenu.Menu()->isVisible() ? chartMenu.Menu() : nullptr;
}

// Share of pixels whose channels all lie within `tolerance` of the other's.
double Alike(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return 0;
    qint64 alike = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            alike += std::abs(p.red() - q.red()) <= tolerance && std::abs(p.green() - q.green()) <= tolerance
                     && std::abs(p.blue() - q.blue()) <= tolerance;
        }
    return double(alike) / (double(a.width()) * a.height());
}

} // namespace

class tst_ChartMenu : public QObject {
    Q_OBJECT

private slots:
    // What Print copies, with the backdrop fill back as it was.
    void copyPictureIsWhatPrintCopies()
    {
        ChartWindow w;
        w.window.show();
        w.platform.printerAnswers = {std::nullopt};
        PrintChart(w.platform, *w.chart, &w.window, QStringLiteral("no"));
        const QImage printed = w.platform.ClipboardImage();
        w.platform.SetClipboardImage(QImage());
        w.menu->CopyPictureAction()->trigger();
        QCOMPARE(w.platform.ClipboardImage(), printed);
        QCOMPARE(printed.size(), w.chart->size());
        QVERIFY(w.chart->BackdropFill());
        QCOMPARE(printed.pixelColor(2, 2), QColor(Qt::white));
        // A chart drawn without its fill keeps it off.
        w.chart->SetBackdropFill(false);
        w.menu->CopyPicture();
        QVERIFY(!w.chart->BackdropFill());
    }

    void savePicture_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("svg");
        QTest::newRow("PNG") << "chart.png" << "chart.png" << false;
        QTest::newRow("SVG") << "chart.svg" << "chart.svg" << true;
        QTest::newRow("SVG in capitals") << "CHART.SVG" << "CHART.SVG" << true;
        QTest::newRow("no extension") << "chart" << "chart.png" << false;
        QTest::newRow("another extension") << "chart.jpg" << "chart.jpg.png" << false;
    }
    void savePicture()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, svg);
        ChartWindow w;
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.platform.saveFileAnswers = {w.PathOf(answer)};
        w.menu->SavePictureAction()->trigger();
        QCOMPARE(w.platform.saveFileRequests.size(), std::size_t(1));
        const SaveFileRequest& asked = w.platform.saveFileRequests.front();
        QCOMPARE(asked.title, QStringLiteral("Save Picture As"));
        QCOMPARE(asked.filter, QStringLiteral("PNG Image (*.png);;SVG Drawing (*.svg)"));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("png"));
        QCOMPARE(asked.initialFileName, QDir(DocumentsFolder()).filePath(QStringLiteral("Chart.png")));
        QVERIFY(w.platform.messages.empty());
        QFile file(w.PathOf(written));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written));
        const QByteArray bytes = file.readAll();
        const QImage picture = ChartPicture(*w.chart);
        if (!svg) {
            QVERIFY(bytes.startsWith("\x89PNG"));
            QCOMPARE(QImage::fromData(bytes).convertToFormat(picture.format()), picture);
        } else {
            QVERIFY(bytes.contains("<svg"));
            // Drawn as shapes and text: no picture of the backdrop inside,
            // and the titles are there as words.
            QVERIFY(!bytes.contains("<image"));
            QVERIFY(bytes.contains("Counts Per Second"));
            QVERIFY(bytes.contains("Halvik - Radiation Monitor"));
            QSvgRenderer renderer(bytes);
            QVERIFY(renderer.isValid());
            QCOMPARE(renderer.viewBox().size(), w.chart->size() * 2);
            QImage rendered(picture.size(), picture.format());
            rendered.fill(Qt::white);
            {
                QPainter painter(&rendered);
                renderer.render(&painter);
            }
            // The same drawing, but for the smoothing of edges and text.
            const double alike = Alike(rendered, picture, 48);
            QVERIFY2(alike > 0.97, qPrintable(QString::number(alike)));
        }
        QVERIFY(w.chart->BackdropFill());
        // The next save offers the name chosen last.
        w.menu->SavePictureAs();
        QCOMPARE(w.platform.saveFileRequests.back().initialFileName, w.PathOf(written));
    }

    void saveCancelledOrFailed()
    {
        ChartWindow w;
        w.menu->SavePictureAs();
        QCOMPARE(w.platform.saveFileRequests.size(), std::size_t(1));
        QVERIFY(w.platform.messages.empty());
        QCOMPARE(QDir(w.platform.ProgramDirectory()).entryList(QDir::Files).size(), 0);
        const QString target = w.PathOf(QStringLiteral("no such folder/chart.png"));
        w.platform.saveFileAnswers = {target};
        w.menu->SavePictureAs();
        QCOMPARE(w.platform.messages.size(), std::size_t(1));
        QCOMPARE(w.platform.messages[0].text,
                 QStringLiteral("The picture could not be saved: cannot open %1: No such file or directory").arg(target));
        QCOMPARE(w.platform.messages[0].title, QStringLiteral("Error"));
        QCOMPARE(w.platform.messages[0].icon, MessageIcon::Critical);
    }

    // A right click on the chart, or the Menu key or Shift+F10 wherever the
    // focus is; a window's own commands come after a line.
    void opensByMouseAndKeyboard()
    {
        ChartWindow w;
        int ran = 0;
        QAction* own = w.menu->AddCommand(QStringLiteral("Own command"));
        connect(own, &QAction::triggered, this, [&] { ++ran; });
        QSignalSpy asked(w.menu, &ChartMenu::AboutToShow);
        w.window.show();
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        emit w.chart->customContextMenuRequested(QPoint(40, 50));
        QMenu* menu = ShownMenu(*w.menu);
        QVERIFY(menu);
        QCOMPARE(menu->pos(), w.chart->mapToGlobal(QPoint(40, 50)));
        QCOMPARE(asked.count(), 1);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[0]->text(), QStringLiteral("&Copy picture"));
        QCOMPARE(actions[1]->text(), QStringLiteral("&Save picture as…"));
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3], own);
        own->trigger();
        QCOMPARE(ran, 1);
        menu->hide();
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            w.button->setFocus();
            QTest::keySequence(&w.window, keys);
            menu = ShownMenu(*w.menu);
            QVERIFY2(menu, qPrintable(keys.toString()));
            QCOMPARE(menu->activeAction(), w.menu->CopyPictureAction());
            menu->hide();
        }
        // A hidden or disabled chart offers nothing from the keyboard.
        w.chart->setEnabled(false);
        QTest::keyClick(&w.window, Qt::Key_Menu);
        QVERIFY(!ShownMenu(*w.menu));
    }

    // The main window's chart has the menu too.
    void mainWindowHasIt()
    {
        testing::GeigerFixture f;
        f.w().show();
        const auto* chartMenu = Control<Chart>(f.w(), u"MSChart")->findChild<ChartMenu*>();
        QVERIFY(chartMenu);
        emit Control<Chart>(f.w(), u"MSChart")->customContextMenuRequested(QPoint(20, 20));
        QMenu* menu = ShownMenu(*chartMenu);
        QVERIFY(menu);
        // A window of its own, not one the main window holds.
        QVERIFY(!f.w().findChild<QMenu*>());
        // Copy, Save, and the window's own: its Events.
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.last(), QStringLiteral("E&vents…"));
        f.platform.SetClipboardImage(QImage());
        menu->actions().first()->trigger();
        QCOMPARE(f.platform.ClipboardImage().size(), Control<Chart>(f.w(), u"MSChart")->size());
        menu->hide();
    }
};

QTEST_MAIN(tst_ChartMenu)
#include "tst_chartmenu.moc"
