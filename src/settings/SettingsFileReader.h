#pragma once

#include "common/ColorValue.h"

#include <QFile>
#include <QString>

#include <optional>

namespace halvik {

// Hands out the fields of a settings file one at a time (the field rules are
// in SettingsFile.h), so that a window can apply each value as soon as it is
// read and stop at the first failure with what it applied so far in effect.
//
// The file is opened by the constructor and closed by Close() or the
// destructor. Once a read has failed (the file could not be opened, or it
// ended) every later read fails too.
//
// The window's groups read the marker line before their value where the file
// has one; a main window's load is, in order:
//   ReadChartTitle, ReadUnitSystem, ReadAlarmOn, ReadAlarmUnit,
//   ReadAlarmThreshold, ReadColor (chart), ReadColor (plot), ReadColor (grid);
// a viewer's is SkipFields(8), then the three ReadColor.
class SettingsFileReader {
public:
    explicit SettingsFileReader(const QString& path);

    [[nodiscard]] bool IsOpen() const { return m_file.isOpen(); }
    void Close() { m_file.close(); }

    // The next field, as written (Latin-1); nullopt past the end.
    [[nodiscard]] std::optional<QString> ReadField();
    // Reads past `count` fields; false when the file ended first.
    [[nodiscard]] bool SkipFields(int count);
    // The fields handed out or skipped so far.
    [[nodiscard]] int FieldsRead() const { return m_fieldsRead; }

    // Marker and title: the title as read.
    [[nodiscard]] std::optional<QString> ReadChartTitle();
    // Marker and unit system, trimmed ("StandardUS" selects the roentgen
    // units, anything else the sievert ones).
    [[nodiscard]] std::optional<QString> ReadUnitSystem();
    // Marker and alarm state: true exactly when it is "On", trimmed.
    [[nodiscard]] std::optional<bool> ReadAlarmOn();
    // The alarm unit, trimmed ("CPS" or "mRh").
    [[nodiscard]] std::optional<QString> ReadAlarmUnit();
    // The threshold by its leading number (NumericValue): "" and "abc" are 0.
    [[nodiscard]] std::optional<double> ReadAlarmThreshold();
    // Marker and colour, split by SplitColor: -1, -1, -1 when the colour
    // field is not a number.
    [[nodiscard]] std::optional<Rgb> ReadColor();

private:
    // The next byte, or -1 at the end of the file.
    int Peek();
    void Take() { m_hasPeeked = false; }

    QFile m_file;
    bool m_failed = false;
    int m_fieldsRead = 0;
    char m_peeked = 0;
    bool m_hasPeeked = false;
};

} // namespace halvik
