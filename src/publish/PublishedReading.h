#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace halvik {

// One completed period as the recording wrote it, handed to the publisher.
// counts and dose are the very values passed to AppendPlotRecord, so the
// message carries the same number texts as the plot file's line.
struct PublishedReading {
    // The start of the period, the journal's time for its record; sent as UTC
    // with milliseconds, as the journal writes it.
    QDateTime periodStart;
    std::int32_t periodSeconds = 1; // 1, 60, 3600 or 86400
    double counts = 0;             // the period total
    double dose = 0;               // the dose rate, in doseUnit
    QString doseUnit;              // "mR/hr", "uR/hr", "mSv/hr" or "uSv/hr"
    bool alarm = false;            // the alarm is lit after this period
    // The dose in a unit that never changes with the mode ("uSv/h" or
    // "uR/h"); not sent when the unit is empty.
    double doseRate = 0;
    QString doseRateUnit;
    // The record of the plot file it is (1-based; 0 when it is no file's).
    std::int64_t record = 0;
    // Sent again after a restart: the broker may have had it already, or it
    // waited while the program was down.
    bool replayed = false;
};

} // namespace halvik
