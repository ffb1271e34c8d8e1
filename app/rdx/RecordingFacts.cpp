/*
 * Gathers what halvik-rdx info reports about a recording into one RecordingFacts, then renders it
 * either as aligned "name: value" lines or as one compact JSON object. FactsOf must run first; it
 * reads the loaded ViewerData and its timeline, and it switches the data to the 1X scale.
 * FactsText and FactsJson read only the struct, so the text and the JSON always agree. A missing
 * time prints as "unknown" in the text and as null in the JSON.
 */
#include "RecordingFacts.h"

#include "common/NumberText.h"
#include "plotfile/Journal.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace halvik {

namespace {

QString TimeOrUnknown(const std::optional<std::int64_t>& timeMs)
{
    return timeMs ? JournalTimeText(*timeMs) : QStringLiteral("unknown");
}

QJsonValue TimeOrNull(const std::optional<std::int64_t>& timeMs)
{
    return timeMs ? QJsonValue(JournalTimeText(*timeMs)) : QJsonValue(QJsonValue::Null);
}

QJsonValue NumberOrNull(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Counts are whole as a counter gives them; a file may still hold fractions.
QString CountsText(double counts)
{
    // 9.0e15 is below 2^53, so the whole double converts to int64 exactly: 4213.0 prints through
    // IntegerText, while 12.5 prints through NumberText with 3 digits. NaN and infinity fail a
    // test and also take NumberText.
    return counts == std::trunc(counts) && std::fabs(counts) < 9.0e15 ? IntegerText(std::int64_t(counts))
                                                                       : NumberText(counts, 3);
}

} // namespace

RecordingFacts FactsOf(const QString& file, ViewerData& data, const TimeMode& mode, const QString& unitSystem)
{
    RecordingFacts facts;
    facts.file = file;
    facts.mode = mode;
    facts.records = data.NumPoints();
    // The journal path is kept only when that file exists beside the plot file.
    if (const QString journal = JournalPath(file); QFileInfo::exists(journal))
        facts.journal = journal;

    const Timeline& times = data.Times();
    // The cases are tested in order: no journal outranks no records, and that outranks unknown, so
    // an empty recording with no journal says "no journal".
    if (facts.journal.isEmpty())
        facts.times = QStringLiteral("no journal");
    else if (facts.records == 0)
        facts.times = QStringLiteral("no records");
    else if (!times.Known())
        facts.times = QStringLiteral("unknown");
    else
        facts.times = times.PartlyUnknown() ? QStringLiteral("partly unknown") : QStringLiteral("known");
    // The first and last times are set only for a Known timeline; otherwise they stay nullopt.
    if (times.Known()) {
        facts.firstStartMs = times.StartOf(times.Segments().front().firstRecord);
        facts.lastEndMs = times.EndMs();
    }
    facts.segments = std::int64_t(times.Segments().size());
    facts.gaps.assign(times.Gaps().begin(), times.Gaps().end());

    (void)data.SetUpScale(ViewerData::Scale::X1);
    facts.dose = ViewerDose::Of(data, unitSystem);
    facts.statistics = RecordingStatistics(data, facts.dose);
    // Without statistics (no records), counts stays at 0.
    if (facts.statistics)
        facts.counts = facts.statistics->totalCounts;
    return facts;
}

QString FactsText(const RecordingFacts& facts)
{
    QStringList lines;
    const auto add = [&](const char* name, const QString& value) {
        // Padding to 13 characters lines the values up: "first start:" is 12 characters, so every
        // value starts at column 14.
        lines << (QLatin1String(name) + QLatin1Char(':')).leftJustified(13) + value;
    };
    add("file", facts.file);
    add("mode", JournalModeName(facts.mode));
    add("records", IntegerText(facts.records));
    add("journal", facts.journal.isEmpty() ? QStringLiteral("none") : facts.journal);
    add("times", facts.times);
    add("first start", TimeOrUnknown(facts.firstStartMs));
    add("last end", TimeOrUnknown(facts.lastEndMs));
    add("segments", IntegerText(facts.segments));
    add("gaps", IntegerText(std::int64_t(facts.gaps.size())));
    // The index is the CSV's: the first record after the gap.
    for (const Timeline::Gap& gap : facts.gaps)
        add("gap", QStringLiteral("%1 to %2, %3, before index %4")
                       .arg(JournalTimeText(gap.fromMs), JournalTimeText(gap.toMs), GapLengthText(gap.LengthMs()),
                            IntegerText(gap.beforeRecord)));
    add("counts", CountsText(facts.counts));
    add("statistics", StatisticsText(facts.statistics, facts.dose, JournalModeName(facts.mode)));
    // The final newline ends the last line as well.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray FactsJson(const RecordingFacts& facts)
{
    QJsonArray gaps;
    for (const Timeline::Gap& gap : facts.gaps) {
        // length_s is the gap in seconds as a double: 90500 ms gives 90.5.
        gaps.append(QJsonObject{
            {QStringLiteral("before_index"), qint64(gap.beforeRecord)},
            {QStringLiteral("from"), JournalTimeText(gap.fromMs)},
            {QStringLiteral("to"), JournalTimeText(gap.toMs)},
            {QStringLiteral("length_s"), double(gap.LengthMs()) / 1000},
            {QStringLiteral("length"), GapLengthText(gap.LengthMs())},
        });
    }
    QJsonValue statistics(QJsonValue::Null);
    if (facts.statistics) {
        const SeriesStatistics& s = *facts.statistics;
        // Without points there is no mean, minimum or maximum to give.
        const bool any = s.points > 0;
        // A default QJsonValue is null, so an empty series gives null for mean, minimum and
        // maximum instead of meaningless numbers.
        statistics = QJsonObject{
            {QStringLiteral("points"), qint64(s.points)},
            {QStringLiteral("mean"), any ? QJsonValue(s.mean) : QJsonValue()},
            {QStringLiteral("mean_uncertainty"), NumberOrNull(s.meanUncertainty)},
            {QStringLiteral("mean_uncertainty_percent"), NumberOrNull(s.meanUncertaintyPercent)},
            {QStringLiteral("standard_deviation"), NumberOrNull(s.standardDeviation)},
            {QStringLiteral("minimum"), any ? QJsonValue(s.minimum) : QJsonValue()},
            {QStringLiteral("maximum"), any ? QJsonValue(s.maximum) : QJsonValue()},
            {QStringLiteral("counts"), s.totalCounts},
            {QStringLiteral("mean_dose_rate"), NumberOrNull(s.meanDose)},
            {QStringLiteral("dose_unit"), facts.dose.Unit()},
        };
    }
    const QJsonObject object{
        {QStringLiteral("file"), facts.file},
        {QStringLiteral("mode"), JournalModeName(facts.mode)},
        {QStringLiteral("period_s"), facts.mode.periodLength},
        {QStringLiteral("records"), qint64(facts.records)},
        {QStringLiteral("journal"), facts.journal.isEmpty() ? QJsonValue() : QJsonValue(facts.journal)},
        {QStringLiteral("times"), facts.times},
        {QStringLiteral("first_start"), TimeOrNull(facts.firstStartMs)},
        {QStringLiteral("last_end"), TimeOrNull(facts.lastEndMs)},
        {QStringLiteral("segments"), qint64(facts.segments)},
        {QStringLiteral("gaps"), gaps},
        {QStringLiteral("counts"), facts.counts},
        {QStringLiteral("statistics"), statistics},
    };
    // Compact output plus '\n' puts the whole object on a single line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace halvik
