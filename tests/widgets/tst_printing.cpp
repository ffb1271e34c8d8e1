/*
 * Checks the printing helpers against fake platforms: PrintPicture writes an image to a QPrinter
 * and returns an outcome with a reason plus whether the printer refused, and PrintChart goes
 * through the platform's printer dialog and shows a message only for some failures. Each test row
 * builds its own FakePlatform and puts the PDF path inside that platform's program directory. The
 * checks then read back what the fake recorded (dialogs opened, messages shown) and whether a
 * readable PDF was written.
 */
#include "platform/fakes/FakePlatform.h"
#include "widgets/Printing.h"
#include "widgets/WindowKit.h"
#include "widgets/chart/Chart.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTest>

using namespace halvik;

namespace {

// A machine whose clipboard keeps no picture, as a clipboard another program
// holds on to may.
class ForgetfulClipboard : public FakePlatform {
public:
    // An empty QImage stands for a clipboard holding nothing; with this platform the chart print
    // is expected to fail and show its message.
    [[nodiscard]] QImage ClipboardImage() const override { return {}; }
};

// PrintChart is given this text and must pass it unchanged to the one message it shows.
const QString kFailureMessage = QStringLiteral("An error occured while printing the chart.");

} // namespace

class tst_Printing : public QObject {
    Q_OBJECT

private slots:
    void printPicture_data()
    {
        QTest::addColumn<bool>("withPicture");
        // The row "the printer cannot start" names a folder inside that directory which the test
        // never creates, so the printer has nowhere to write.
        QTest::addColumn<QString>("pdf"); // inside the test's directory
        QTest::addColumn<QString>("reason"); // empty: printed
        QTest::addColumn<bool>("printerRefused");
        QTest::newRow("printed") << true << QStringLiteral("chart.pdf") << QString() << false;
        QTest::newRow("no picture") << false << QStringLiteral("chart.pdf")
                                    << QStringLiteral("there is no picture to print") << false;
        // This is the only row expecting printerRefused: the picture is valid, but the output file
        // cannot be opened.
        QTest::newRow("the printer cannot start") << true << QStringLiteral("no such folder/chart.pdf")
                                                  << QStringLiteral("the printer cannot start the document") << true;
    }

    void printPicture()
    {
        QFETCH(bool, withPicture);
        QFETCH(QString, pdf);
        QFETCH(QString, reason);
        QFETCH(bool, printerRefused);
        const FakePlatform platform;
        const QString path = QDir(platform.ProgramDirectory()).filePath(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // The image stays null when withPicture is false; otherwise a plain 120x80 white image is
        // enough to print one page.
        QImage picture;
        if (withPicture) {
            picture = QImage(120, 80, QImage::Format_RGB32);
            picture.fill(Qt::white);
        }

        const PrintResult printed = PrintPicture(printer, picture);
        QCOMPARE(printed.outcome.Failed(), !reason.isEmpty());
        QCOMPARE(printed.outcome.Reason(), reason);
        QCOMPARE(printed.printerRefused, printerRefused);
        QFile output(path);
        // A failed print must leave no readable PDF, meaning the file does not open or lacks the
        // "%PDF-" header. A successful print must leave one, so this single comparison covers
        // every row.
        QCOMPARE(output.open(QIODevice::ReadOnly) && output.readAll().startsWith("%PDF-"), reason.isEmpty());
    }

    // A cancelled dialog or a printer that refuses says nothing more; any
    // other failure is shown.
    void printChartSpeaksOnlyOfItsOwnFailures_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<bool>("clipboardKeepsThePicture");
        QTest::addColumn<bool>("shown");
        QTest::newRow("printed") << false << QStringLiteral("chart.pdf") << true << false;
        QTest::newRow("cancelled") << true << QString() << true << false;
        QTest::newRow("the printer cannot start") << false << QStringLiteral("no such folder/chart.pdf") << true
                                                  << false;
        QTest::newRow("no picture to print") << false << QStringLiteral("chart.pdf") << false << true;
    }

    void printChartSpeaksOnlyOfItsOwnFailures()
    {
        QFETCH(bool, cancelled);
        QFETCH(QString, pdf);
        QFETCH(bool, clipboardKeepsThePicture);
        QFETCH(bool, shown);
        FakePlatform keeping;
        ForgetfulClipboard forgetting;
        // Both fakes live for the whole test; the reference picks the one PrintChart uses, and the
        // dialog answer is set on that same one.
        FakePlatform& platform = clipboardKeepsThePicture ? keeping : forgetting;
        // Each row queues exactly one dialog answer, matching the single dialog counted below:
        // std::nullopt is a cancel, and a path is the chosen output file.
        if (cancelled)
            platform.printerAnswers = {std::nullopt};
        else
            platform.printerAnswers = {QDir(platform.ProgramDirectory()).filePath(pdf)};
        QWidget window;
        Chart chart(&window);
        chart.resize(300, 200);

        PrintChart(platform, chart, &window, kFailureMessage);
        QCOMPARE(platform.printerDialogs, 1);
        // Only the row whose clipboard keeps no picture expects a message. A cancel or a printer
        // that cannot start stays silent.
        QCOMPARE(platform.messages.size(), std::size_t(shown ? 1 : 0));
        if (shown) {
            QCOMPARE(platform.messages[0].text, kFailureMessage);
            // The title, icon and buttons do not depend on the caller; only the text comes from
            // kFailureMessage.
            QCOMPARE(platform.messages[0].title, QStringLiteral("Error"));
            QCOMPARE(platform.messages[0].icon, MessageIcon::Critical);
            QCOMPARE(platform.messages[0].buttons, MessageButtons::Ok);
        }
    }
};

QTEST_MAIN(tst_Printing)
#include "tst_printing.moc"
