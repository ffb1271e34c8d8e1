/*
 * Keeps the delivery state file beside a recording and rebuilds published readings from the plot
 * file for sending again. Reading the state is lenient: a missing file or content that makes no
 * sense yields nullopt. Writing replaces the whole file through DurableFile. ReplayedReadings
 * reads a window of plot records, looks up each record's period start in the journal's timeline,
 * and recomputes units, dose rate and alarm from the settings passed in.
 */
#include "ReadingReplay.h"

#include "acquisition/DoseRate.h"
#include "common/DurableFile.h"
#include "plotfile/Journal.h"
#include "plotfile/PlotFile.h"
#include "plotfile/Timeline.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace halvik {

namespace {

const QString kDeliveredKey = QStringLiteral("delivered_through_record");

} // namespace

QString DeliveryStatePath(const QString& recording)
{
    return recording + QStringLiteral(".mqtt");
}

std::optional<std::int64_t> ReadDeliveredThrough(const QString& recording)
{
    QFile file(DeliveryStatePath(recording));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first 4096 bytes are parsed; text that is not a JSON object yields an empty object,
    // so the key is undefined and rejected below.
    const QJsonValue value = QJsonDocument::fromJson(file.read(4096)).object().value(kDeliveredKey);
    const double record = value.toDouble(-1);
    // Non-numbers, negatives and fractions are rejected; e.g. 12.5 fails because it truncates to
    // 12.
    if (!value.isDouble() || record < 0 || record != double(std::int64_t(record)))
        return std::nullopt;
    return std::int64_t(record);
}

Outcome WriteDeliveredThrough(const QString& recording, std::int64_t record)
{
    return DurableFile::Replace(DeliveryStatePath(recording),
                                "{\"" + kDeliveredKey.toLatin1() + "\":" + QByteArray::number(record) + "}\n");
}

std::optional<std::vector<PublishedReading>>
ReplayedReadings(const QString& recording, const TimeMode& mode, std::int64_t first, std::int64_t records,
                 const QString& unitSystem, const AlarmSettings& alarm, std::int64_t maxCount)
{
    // This keeps only the newest maxCount records: with 1000 records and maxCount 100, first
    // becomes at least 901 and records 901 to 1000 are read, while a first of 950 stays as it is.
    first = std::max(first, records - maxCount + 1);
    std::optional<std::vector<PlotRecord>> read = ReadPlotRecordsFrom(recording, first, records - first + 1);
    if (!read)
        return std::nullopt;
    const Timeline times = ReadTimeline(JournalPath(recording), mode.number, records);
    std::vector<PublishedReading> readings;
    readings.reserve(read->size());
    for (std::size_t i = 0; i < read->size(); ++i) {
        const PlotRecord& r = (*read)[i];
        PublishedReading reading;
        reading.record = first + std::int64_t(i);
        // Records are numbered from 1, so the timeline is asked for record - 1; where it has no
        // start, periodStart stays invalid and the message's time is empty.
        if (const std::optional<std::int64_t> start = times.StartOf(reading.record - 1))
            reading.periodStart = QDateTime::fromMSecsSinceEpoch(*start, Qt::UTC);
        reading.periodSeconds = mode.periodLength;
        reading.counts = r.value;
        reading.dose = r.dose;
        reading.doseUnit = DoseUnitCaption(mode.periodLength == 1, unitSystem);
        reading.doseRate = FixedUnitDoseRate(r.dose, mode.periodLength);
        reading.doseRateUnit = FixedDoseRateUnit(unitSystem);
        // The counts-per-second threshold applies only to 1-second periods, where the record's
        // value is a count per second.
        reading.alarm = DoseAlarmReached(alarm, r.dose) || (mode.periodLength == 1 && CpsAlarmReached(alarm, r.value));
        reading.replayed = true;
        readings.push_back(std::move(reading));
    }
    return readings;
}

} // namespace halvik
