// The web server's parts, without a socket: what /metrics and /api/live say,
// how /api/history reads its query and picks its points, the CSV made from
// the history, how a request head is read and an address to listen on.

#include "JournalFiles.h"
#include "publish/ReadingMessage.h"
#include "viewer/CsvExport.h"
#include "viewer/ViewerData.h"
#include "web/CsvStream.h"
#include "web/HttpRequest.h"
#include "web/ListenAddress.h"
#include "web/LiveState.h"
#include "web/WebHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QBuffer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace halvik;

namespace {

// Every record time in the history tests is counted from this instant, and PointsText prints
// points as whole seconds after it.
constexpr std::int64_t kT0 = 1797148802000; // 2026-12-13T08:40:02.000Z

// A state with units and a version but no reading and no broker. The metrics test expects zeros
// from it, and the live test expects a null seq and null counts.
LiveState Quiet()
{
    LiveState state;
    state.doseUnit = QStringLiteral("mR/hr");
    state.doseRateUnit = QStringLiteral("uR/h");
    state.version = QStringLiteral("1.2");
    state.nowMs = kT0;
    return state;
}

// The units are set on the state as well as on the reading, so the metrics label the dose rate
// mSv/hr. Counts per minute come out as 300 × 60 = 18000, and the broker's 5 shows as
// halvik_outbox_readings 5.
LiveState Busy()
{
    LiveState state = Quiet();
    PublishedReading reading;
    reading.periodStart = QDateTime::fromMSecsSinceEpoch(kT0, Qt::UTC);
    reading.counts = 300;
    reading.dose = 0.16;
    reading.doseUnit = QStringLiteral("mSv/hr");
    reading.doseRate = 160;
    reading.doseRateUnit = QStringLiteral("uSv/h");
    reading.alarm = true;
    reading.record = 4213;
    state.reading = reading;
    state.seq = 17;
    state.countsPerSecond = 300;
    state.periodTotal = 300;
    state.dose = 0.16;
    state.doseUnit = QStringLiteral("mSv/hr");
    state.doseRateUnit = QStringLiteral("uSv/h");
    state.alarm = true;
    state.counter = LiveState::Counter::Receiving;
    state.broker = LiveState::BrokerState{BrokerWhere(false, QStringLiteral("broker.local"), 1883),
                                          LiveState::Broker::Connected, 5};
    state.records = 4213;
    state.countsTotal = 158400;
    state.recordFailures = 2;
    return state;
}

// Records of one second: `runs` of (start, counts...) with gaps between.
void Fill(WebHistory& history, const std::vector<std::pair<std::int64_t, std::vector<double>>>& runs)
{
    // A period of one second. The index runs on across runs, so record numbers have no hole even
    // where the times jump.
    history.Reset(1);
    std::int64_t index = 0;
    for (const auto& [startMs, counts] : runs)
        for (std::size_t i = 0; i < counts.size(); ++i)
            history.Append(index++, startMs + std::int64_t(i) * 1000, counts[i]);
}

// A point at kT0 + 20000 with mean 10 prints as "20:10". A point without counts prints as its
// seconds and "gap".
QString PointsText(const std::vector<WebHistory::Point>& points)
{
    QStringList texts;
    for (const WebHistory::Point& point : points)
        texts << QStringLiteral("%1:%2").arg((point.timeMs - kT0) / 1000).arg(point.counts ? QString::number(*point.counts) : QStringLiteral("gap"));
    return texts.join(u' ');
}

} // namespace

// Each test has a _data slot that builds rows and a slot that fetches one row and checks it.
class tst_WebParts : public QObject {
    Q_OBJECT

private slots:
    // Each row lists only the samples it checks. The line count in the test slot makes sure no
    // metric is missing or added.
    void metricsSayWhatIsOnShow_data()
    {
        QTest::addColumn<LiveState>("state");
        QTest::addColumn<QStringList>("samples");
        QTest::newRow("nothing recorded, no broker")
            << Quiet()
            << QStringList{"halvik_counts_total 0", "halvik_counts_per_minute 0", "halvik_dose_rate{unit=\"mR/hr\"} 0",
                           "halvik_alarm 0", "halvik_counter_receiving 0", "halvik_broker_connected 0",
                           "halvik_outbox_readings 0", "halvik_records_written_total 0", "halvik_build_info{version=\"1.2\"} 1"};
        QTest::newRow("recording, alarm, broker")
            << Busy()
            << QStringList{"halvik_counts_total 158400", "halvik_counts_per_second 300", "halvik_counts_per_minute 18000",
                           "halvik_dose_rate{unit=\"mSv/hr\"} 0.16", "halvik_alarm 1", "halvik_counter_receiving 1",
                           "halvik_broker_connected 1", "halvik_outbox_readings 5", "halvik_records_written_total 4213",
                           "halvik_record_failures_total 2"};
        LiveState odd = Quiet();
        odd.version = QStringLiteral("1.2 \"test\"\\x\n");
        QTest::newRow("a label value escaped") << odd << QStringList{"halvik_build_info{version=\"1.2 \\\"test\\\"\\\\x\\n\"} 1"};
    }
    void metricsSayWhatIsOnShow()
    {
        QFETCH(LiveState, state);
        QFETCH(QStringList, samples);
        // SkipEmptyParts drops the empty piece after the final newline, so only the text's real
        // lines are counted.
        const QStringList lines = QString::fromUtf8(MetricsText(state)).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& sample : samples)
            QVERIFY2(lines.contains(sample), qPrintable(sample));
        // Every sample follows its own HELP and TYPE lines.
        QCOMPARE(lines.size(), 11 * 3);
        for (qsizetype i = 0; i < lines.size(); i += 3) {
            // The name runs up to the first brace or space, so "halvik_dose_rate{unit=\"mSv/hr\"}
            // 0.16" gives halvik_dose_rate.
            const QString name = lines[i + 2].section(QRegularExpression(QStringLiteral("[{ ]")), 0, 0);
            QVERIFY2(lines[i].startsWith(QStringLiteral("# HELP ") + name + u' '), qPrintable(lines[i]));
            // A name ending in _total must be typed counter, and any other name gauge.
            QVERIFY2(lines[i + 1] == QStringLiteral("# TYPE ") + name + (name.endsWith(QStringLiteral("_total")) ? " counter" : " gauge"),
                     qPrintable(lines[i + 1]));
        }
    }

    void liveJsonIsTheReadingAndTheStatus_data()
    {
        QTest::addColumn<LiveState>("state");
        QTest::newRow("before the first period") << Quiet();
        QTest::newRow("recording, alarm, broker") << Busy();
    }
    void liveJsonIsTheReadingAndTheStatus()
    {
        QFETCH(LiveState, state);
        const QByteArray json = LiveJson(state);
        QJsonParseError error;
        const QJsonObject live = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // The MQTT reading's keys and texts, in its order, then the rest.
        if (state.reading) {
            // Without its last byte, the MQTT payload with the same seq must be a prefix of the
            // live body. The live body therefore keeps the reading's keys in their order and adds
            // its own after them.
            QByteArray reading = ReadingPayload(*state.reading, state.seq);
            reading.chop(1);
            QVERIFY(json.startsWith(reading));
        } else {
            // With no reading yet, the reading's keys are still present but hold null, which is
            // why the contains loop below passes for both rows.
            QVERIFY(live.value(QStringLiteral("seq")).isNull());
            QVERIFY(live.value(QStringLiteral("counts")).isNull());
        }
        for (const char* key : {"seq", "time", "mode", "period_s", "counts", "cpm", "dose", "dose_unit", "dose_rate",
                                "dose_rate_unit", "alarm", "record"})
            QVERIFY2(live.contains(QLatin1String(key)), key);
        // The status object is there for both rows, and its counter text is "receiving" or
        // "stopped".
        const QJsonObject status = live.value(QStringLiteral("status")).toObject();
        QCOMPARE(status.value(QStringLiteral("cps")).toInt(), state.countsPerSecond);
        QCOMPARE(status.value(QStringLiteral("alarm")).toBool(), state.alarm);
        QCOMPARE(status.value(QStringLiteral("records")).toInteger(), state.records);
        QCOMPARE(status.value(QStringLiteral("counter")).toString(),
                 state.counter == LiveState::Counter::Receiving ? QStringLiteral("receiving") : QStringLiteral("stopped"));
        // Only Busy has a broker. Its where text is the one BrokerWhere builds from the host and
        // port.
        if (state.broker) {
            const QJsonObject broker = status.value(QStringLiteral("broker")).toObject();
            QCOMPARE(broker.value(QStringLiteral("where")).toString(), QStringLiteral("mqtt://broker.local:1883"));
            QCOMPARE(broker.value(QStringLiteral("state")).toString(), QStringLiteral("connected"));
        } else {
            QVERIFY(status.value(QStringLiteral("broker")).isNull());
        }
    }

    void theBrokerIsShownWithoutItsUser()
    {
        // The first argument picks mqtts over mqtt, and an IPv6 host gets brackets so its colons
        // stay apart from the port.
        QCOMPARE(BrokerWhere(true, QStringLiteral("::1"), 8883), QStringLiteral("mqtts://[::1]:8883"));
        QCOMPARE(BrokerWhere(false, QStringLiteral("broker.local"), 1883), QStringLiteral("mqtt://broker.local:1883"));
    }

    // Times are given in Unix seconds and come back in milliseconds. Scale comes back unchanged. A
    // key that is not given stays empty.
    void historyQueries_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("fromMs"); // -1: not given
        QTest::addColumn<qint64>("toMs");
        QTest::addColumn<qint64>("scale");
        QTest::newRow("nothing") << QByteArray() << true << -1LL << -1LL << -1LL;
        QTest::newRow("a day at minutes") << QByteArray("from=1797120000&to=1797206400&scale=60") << true
                                          << 1797120000000LL << 1797206400000LL << 60LL;
        // A fraction is kept to the millisecond: .25 s becomes 250 ms.
        QTest::newRow("fractions of a second") << QByteArray("from=1797120000.25") << true << 1797120000250LL << -1LL << -1LL;
        // Unknown keys such as span are ignored, and to=5 becomes 5000 ms.
        QTest::newRow("others passed over") << QByteArray("span=day&to=5") << true << -1LL << 5000LL << -1LL;
        // The remaining rows are refusals. Their time and scale columns are never fetched, because
        // the test returns before reading them.
        QTest::newRow("from after to") << QByteArray("from=10&to=9") << false << 0LL << 0LL << 0LL;
        QTest::newRow("scale not a number") << QByteArray("scale=minute") << false << 0LL << 0LL << 0LL;
        QTest::newRow("scale zero") << QByteArray("scale=0") << false << 0LL << 0LL << 0LL;
        QTest::newRow("scale negative") << QByteArray("scale=-60") << false << 0LL << 0LL << 0LL;
        // A scale that overflows is refused, the same as zero or a negative scale.
        QTest::newRow("scale huge") << QByteArray("scale=99999999999999999999999") << false << 0LL << 0LL << 0LL;
        QTest::newRow("time after 9999") << QByteArray("to=253402300800") << false << 0LL << 0LL << 0LL;
        QTest::newRow("time huge") << QByteArray("from=1e300") << false << 0LL << 0LL << 0LL;
        QTest::newRow("time negative") << QByteArray("from=-1") << false << 0LL << 0LL << 0LL;
        QTest::newRow("time empty") << QByteArray("from=") << false << 0LL << 0LL << 0LL;
        // A key given twice is refused, rather than one of its values being taken.
        QTest::newRow("given twice") << QByteArray("from=1&from=2") << false << 0LL << 0LL << 0LL;
    }
    void historyQueries()
    {
        QFETCH(QByteArray, query);
        QFETCH(bool, ok);
        HistoryQuery parsed;
        const Outcome outcome = ParseHistoryQuery(query, parsed);
        QCOMPARE(!outcome.Failed(), ok);
        if (!ok) {
            // Each refusal must carry a reason text, not only the failed flag.
            QVERIFY(!outcome.Reason().isEmpty());
            return;
        }
        QFETCH(qint64, fromMs);
        QFETCH(qint64, toMs);
        QFETCH(qint64, scale);
        QCOMPARE(parsed.fromMs.value_or(-1), fromMs);
        QCOMPARE(parsed.toMs.value_or(-1), toMs);
        QCOMPARE(parsed.scale.value_or(-1), scale);
    }

    void historyPoints_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("points"); // seconds after the first record: mean counts, or gap
        QTest::addColumn<qint64>("scale");
        // Six records, a gap of 14 s, four records; one at 16 s is 2 s after
        // the last but only a clock's correction of a period away is no gap.
        const auto at = [](int seconds) { return QByteArray::number((kT0 + seconds * 1000LL) / 1000); };
        // At scale 1 each record is its own point. The gap point at 6 s, one period after the
        // first run's last record, marks the break before the record at 20 s.
        QTest::newRow("all, a record a point") << QByteArray("scale=1") << "0:1 1:2 2:3 3:4 4:5 5:6 6:gap 20:10 21:20 22:30 23:40" << 1LL;
        // Means of three: 1,2,3 gives 2; 4,5,6 gives 5; 10,20,30 gives 20; the lone 40 stays 40.
        // Buckets start again at 20 s, the second run's start, rather than at a multiple of three
        // from 0.
        QTest::newRow("three a point, from each run's start") << QByteArray("scale=3") << "0:2 3:5 6:gap 20:20 23:40" << 3LL;
        // The record at 23 s is left out, so the to bound is excluded. The window across the gap
        // also stops before 21 s.
        QTest::newRow("a window within the second run") << "from=" + at(21) + "&to=" + at(23) << "21:20 22:30" << 1LL;
        QTest::newRow("a window across the gap") << "from=" + at(4) + "&to=" + at(21) << "4:5 5:6 6:gap 20:10" << 1LL;
        // A window that holds no records yields no points at all, not even a gap point.
        QTest::newRow("a window in the gap") << "from=" + at(8) + "&to=" + at(12) << "" << 1LL;
        QTest::newRow("after the end") << "from=" + at(100) + "&to=" + at(200) << "" << 1LL;
    }
    void historyPoints()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, points);
        QFETCH(qint64, scale);
        WebHistory history;
        Fill(history, {{kT0, {1, 2, 3, 4, 5, 6}}, {kT0 + 20000, {10, 20, 30, 40}}});
        HistoryQuery parsed;
        QVERIFY(!ParseHistoryQuery(query, parsed).Failed());
        WebHistory::Selection selection;
        // The now given to Select is 30 s, which is after the last record at 23 s.
        QVERIFY(!history.Select(parsed, kT0 + 30000, selection).Failed());
        QCOMPARE(PointsText(selection.points), points);
        QCOMPARE(selection.scale, scale);
    }

    // A mean is given to three decimals as the viewer gives it: a half goes
    // to the even digit (0.0625 is exact in binary, so it is a true half).
    void historyMeansRoundAsTheViewers()
    {
        WebHistory::Selection selection;
        // The points are 16 s apart. The third has no counts and must come out as JSON null. Each
        // point is an array whose second element is the mean.
        selection.points = {{kT0, 0.0625}, {kT0 + 16000, 0.1875}, {kT0 + 32000, std::nullopt}};
        const QJsonArray points = QJsonDocument::fromJson(HistoryJson(selection, 1)).object()[u"points"].toArray();
        QCOMPARE(points.size(), 3);
        // 0.0625 rounds down to 0.062 because 2 is even, while 0.1875 rounds up to 0.188.
        QCOMPARE(points[0].toArray()[1].toDouble(), 0.062);
        QCOMPARE(points[1].toArray()[1].toDouble(), 0.188);
        QVERIFY(points[2].toArray()[1].isNull());
    }

    // With no scale given, a scale is chosen so the points fit. A day at 10 makes 8640 points, and
    // a week at 120 makes 5040. A week at 60 would make 10080, which is too many.
    void aLongRecordingFitsInTenThousandPoints_data()
    {
        QTest::addColumn<qint64>("records");
        QTest::addColumn<qint64>("scale"); // -1: chosen
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("chosen");
        QTest::newRow("ten thousand, chosen") << 10000LL << -1LL << true << 1LL;
        QTest::newRow("a day, chosen") << 86400LL << -1LL << true << 10LL;
        QTest::newRow("a week, chosen") << 604800LL << -1LL << true << 120LL;
        // A scale that is asked for is not raised. A day at seconds is 86400 points, over the
        // limit, so the query is refused.
        QTest::newRow("a day at seconds") << 86400LL << 1LL << false << 0LL;
        QTest::newRow("a day at minutes") << 86400LL << 60LL << true << 60LL;
    }
    void aLongRecordingFitsInTenThousandPoints()
    {
        QFETCH(qint64, records);
        QFETCH(qint64, scale);
        QFETCH(bool, ok);
        QFETCH(qint64, chosen);
        WebHistory history;
        history.Reset(1);
        for (qint64 i = 0; i < records; ++i)
            history.Append(i, kT0 + i * 1000, double(i % 7));
        HistoryQuery query;
        if (scale > 0)
            query.scale = scale;
        WebHistory::Selection selection;
        // Now is one period after the last record.
        const Outcome selected = history.Select(query, kT0 + records * 1000, selection);
        QCOMPARE(!selected.Failed(), ok);
        if (!ok)
            return;
        QCOMPARE(selection.scale, chosen);
        QVERIFY(qint64(selection.points.size()) <= WebHistory::kMaxPoints);
        QCOMPARE(selection.records, records);
        // Each full cycle of seven adds 21, and a remainder r adds 0+…+(r−1). For 10000 records:
        // 1428 × 21 + 4 × 3 / 2 = 29994.
        QCOMPARE(history.CountsTotal(), double(records / 7 * 21 + (records % 7) * (records % 7 - 1) / 2));
    }

    // A record is taken only when its index is the next one expected. Record 2 comes too early,
    // and record 0 comes a second time.
    void aRecordOutOfTurnIsPassedOver()
    {
        WebHistory history;
        // The period is 60 s, so record 1 starts one minute after record 0.
        history.Reset(60);
        history.Append(0, kT0, 5);
        history.Append(2, kT0 + 120000, 7); // record 1 failed to be written
        history.Append(0, kT0, 9);
        history.Append(1, kT0 + 60000, 6);
        QCOMPARE(history.Records(), 2);
        // Only 5 and 6 are counted. The 7 of the early record and the 9 of the repeated one are
        // not.
        QCOMPARE(history.CountsTotal(), 11.0);
        QCOMPARE(history.StartOf(1), std::optional<std::int64_t>(kT0 + 60000));
    }

    // The page's download is the viewer's export at 1X, byte for byte,
    // though it is made from the records the logger holds, not from the file.
    void theCsvIsTheViewersExport_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QByteArray>("journal"); // none when empty
        QTest::addColumn<QString>("unitSystem");

        using namespace halvik::testing;
        QTest::newRow("journal with gaps and an anchor") << morning::Recording() << morning::Journal()
                                                         << QStringLiteral("StandardUS");
        QTest::newRow("no journal: no time column") << morning::Recording() << QByteArray() << QStringLiteral("SI");
        // Mode 1 gives times per second and mode 4 per day. A journal whose first line continues
        // at record 101 leaves the times of earlier records unknown.
        const TimeMode second = *TimeModeByNumber(1);
        QTest::newRow("journal begun late: the first times unknown")
            << morning::Recording()
            << JournalHeaderText(second) + JournalLineText(morning::Line(JournalEvent::kContinue, 101, morning::T0()))
            << QStringLiteral("StandardUS");
        const TimeMode day = *TimeModeByNumber(4);
        QTest::newRow("days, counts past 16 bits")
            << RecordingText(4, Values(40, [](int i) { return i % 3 == 0 ? 70000.0 * i : double(i * 997 % 65536); }))
            << JournalHeaderText(day) + JournalLineText(morning::Line(JournalEvent::kStart, 1, morning::T0()))
            << QStringLiteral("SI");
    }

    void theCsvIsTheViewersExport()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QByteArray, journal);
        QFETCH(QString, unitSystem);
        QTemporaryDir dir;
        // The journal is written beside the recording, under the recording's name with .jsonl
        // appended.
        const QString path = dir.filePath(QStringLiteral("run.Rdx"));
        QVERIFY(halvik::testing::WriteText(path, recording));
        if (!journal.isEmpty())
            QVERIFY(halvik::testing::WriteText(path + QStringLiteral(".jsonl"), journal));

        ViewerData data;
        // The viewer's side: prepare, take, and set the 1X scale. What it exports is the expected
        // bytes.
        QVERIFY(data.Take(ViewerData::Prepare(path, {}, nullptr)).read);
        (void)data.SetUpScale(ViewerData::Scale::X1);
        QBuffer exported;
        exported.open(QIODevice::WriteOnly);
        QVERIFY(!WriteCsv(data, ViewerDose::Of(data, unitSystem), exported).outcome.Failed());

        WebHistory history;
        // Loading from the file makes the history the whole recording. A Reset clears that again,
        // as the next test shows.
        QVERIFY(history.Load(path));
        QVERIFY(history.WholeRecording());
        CsvStream csv(history, unitSystem);
        QByteArray served;
        int parts = 0;
        while (!csv.AtEnd()) {
            // With 500, the body must come out in more than one part. Each part must end on a
            // row's end.
            const QByteArray part = csv.Next(500);
            QVERIFY(!part.isEmpty());
            QVERIFY(part.endsWith("\r\n")); // whole rows only
            served += part;
            ++parts;
        }
        QVERIFY(!csv.Failed());
        QVERIFY(parts > 1);
        // The served parts joined together must equal the viewer's export exactly.
        QCOMPARE(served, exported.data());
    }

    // Rows are those held when the download began; a history read afresh
    // under it (another recording) ends it as a failure, not with rows of
    // the other recording.
    void theCsvKeepsToTheRecordsItBeganWith()
    {
        WebHistory history;
        // 3000 records of seven counts, one second apart, all in a single run.
        Fill(history, {{kT0, std::vector<double>(3000, 7.0)}});
        CsvStream grown(history, QStringLiteral("StandardUS"));
        // This record is appended after the stream began, so it must not be served.
        history.Append(3000, kT0 + 3000000, 9);
        QByteArray served;
        while (!grown.AtEnd())
            served += grown.Next(4096);
        // 3000 rows plus one more line. The appended record is left out.
        QCOMPARE(served.count('\n'), 3001);

        CsvStream replaced(history, QStringLiteral("StandardUS"));
        QVERIFY(!replaced.Next(100).isEmpty());
        // Resetting the history under an open stream makes its next part empty and marks the
        // stream failed, instead of serving rows of the new history.
        history.Reset(1);
        QVERIFY(replaced.Next(100).isEmpty());
        QVERIFY(replaced.Failed());
        QVERIFY(!history.WholeRecording());
    }

    void requestHeads_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("keepAlive");
        using S = HttpRequest::State;
        // The target splits at '?' into path and query. HTTP/1.1 keeps the connection alive unless
        // it is told otherwise.
        QTest::newRow("a GET") << QByteArray("GET /api/history?scale=60 HTTP/1.1\r\nHost: x\r\n\r\n") << int(S::Complete)
                               << QByteArray("/api/history") << QByteArray("scale=60") << true;
        QTest::newRow("1.0 closes") << QByteArray("GET / HTTP/1.0\r\n\r\n") << int(S::Complete) << QByteArray("/") << QByteArray() << false;
        QTest::newRow("1.1 told to close") << QByteArray("GET / HTTP/1.1\r\nConnection: Close\r\n\r\n") << int(S::Complete)
                                           << QByteArray("/") << QByteArray() << false;
        // For rows that are not Complete, the path, query and keep-alive columns are never
        // checked.
        QTest::newRow("not yet whole") << QByteArray("GET / HTTP/1.1\r\nHost:") << int(S::Incomplete) << QByteArray() << QByteArray() << true;
        QTest::newRow("a head too large") << "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n" << int(S::TooLarge)
                                          << QByteArray() << QByteArray() << true;
        // The size is checked before the end of the head arrives, so an oversized head is refused
        // without waiting for it to finish.
        QTest::newRow("too large, unfinished") << "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') << int(S::TooLarge)
                                               << QByteArray() << QByteArray() << true;
        // Either a Content-Length or chunked encoding counts as a body, even on GET.
        QTest::newRow("a body") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << int(S::HasBody)
                                << QByteArray() << QByteArray() << true;
        QTest::newRow("chunked body") << QByteArray("GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << int(S::HasBody)
                                      << QByteArray() << QByteArray() << true;
        // Refused: a missing version, HTTP/2 text, an absolute-form target, a header line that
        // begins with a space, and a negative length.
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << int(S::Malformed) << QByteArray() << QByteArray() << true;
        QTest::newRow("HTTP/2 text") << QByteArray("GET / HTTP/2.0\r\n\r\n") << int(S::Malformed) << QByteArray() << QByteArray() << true;
        QTest::newRow("absolute target") << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << int(S::Malformed) << QByteArray() << QByteArray() << true;
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\n folded\r\n\r\n") << int(S::Malformed) << QByteArray() << QByteArray() << true;
        QTest::newRow("bad length") << QByteArray("GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << int(S::Malformed) << QByteArray() << QByteArray() << true;
    }
    void requestHeads()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, state);
        const HttpRequest request = ReadHttpRequest(received);
        QCOMPARE(int(request.state), state);
        if (request.state != HttpRequest::State::Complete)
            return;
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(bool, keepAlive);
        QCOMPARE(request.path, path);
        QCOMPARE(request.query, query);
        QCOMPARE(request.keepAlive, keepAlive);
        // headBytes covers the whole head up to the blank line. None of these rows has anything
        // after it, so it equals the received size.
        QCOMPARE(request.headBytes, received.size());
    }

    void listenAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("listen"); // empty: refused
        // A bare port listens on the loopback address only. Listening on every network must be
        // asked for with 0.0.0.0.
        QTest::newRow("a bare port is this machine only") << "8080" << "127.0.0.1:8080";
        QTest::newRow("every network, named") << "0.0.0.0:8080" << "0.0.0.0:8080";
        QTest::newRow("an address") << "192.168.1.5:9100" << "192.168.1.5:9100";
        QTest::newRow("IPv6") << "[::1]:8080" << "[::1]:8080";
        // Refused: port 0 or one above 65535, a sign, a host name instead of an address, an empty
        // port, and an IPv6 address without brackets.
        QTest::newRow("port zero") << "0" << "";
        QTest::newRow("port too large") << "65536" << "";
        QTest::newRow("signed port") << "+80" << "";
        QTest::newRow("a host name") << "localhost:8080" << "";
        QTest::newRow("no port") << "127.0.0.1:" << "";
        QTest::newRow("IPv6 without brackets") << "::1:8080" << "";
    }
    void listenAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, listen);
        ListenAddress parsed;
        const Outcome outcome = ParseListenAddress(text, parsed);
        QCOMPARE(outcome.Failed(), listen.isEmpty());
        if (!listen.isEmpty())
            QCOMPARE(parsed.Text(), listen);
        else
            QVERIFY(outcome.Reason().contains(QStringLiteral("--http")));
    }
};

// No GUI application is needed. The .moc include is required because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(tst_WebParts)
#include "tst_webparts.moc"
