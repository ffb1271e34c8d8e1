#pragma once

#include "common/Outcome.h"
#include "settings/SettingsRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace halvik {

// The settings file Halvik.INI: fourteen lines, each ended by CR LF, read by
// position, never by the marker lines' text:
//
//   [ChartTitle]   title   [UnitOptions]   unit system   [Alarm]   alarm state
//   alarm unit   threshold   [ChartColor]   " 14737632 "   [PlotColor]
//   " 11954481 "   [GridColor]   " 0 "
//
// Texts are written as they are, in Latin-1; a colour is written with a blank
// (or its minus sign) before the digits and a blank after them.
//
// Reading splits the file into fields as a plot file splits (SplitField in
// common/FieldSplitter.h): blanks before a field are skipped; a field that
// begins with a double quote runs to the next double quote (line ends
// included) and whatever follows that quote up to the comma or line end is
// dropped; otherwise a comma or a line end ends the field, and blanks at its
// end stay. An empty line is one empty field. Reading past the last field
// fails.
//
// A text value that could not be read back as one field that way (one that
// holds a comma or a line end, or whose first character after its leading
// blanks is a double quote) is written as one quoted field with its double
// quotes removed, so it reads back whole and the fields after it keep their
// places. Every other text is written exactly.

inline constexpr int kSettingsFieldCount = 14;

// The settings file of a program directory.
[[nodiscard]] QString SettingsFilePath(const QString& programDirectory);

// The file's bytes for a record.
[[nodiscard]] QByteArray SettingsFileBytes(const SettingsRecord& record);

// Creates or replaces the file as a durable replacement (a temporary file
// synced and renamed over it), so a failed write leaves the previous file
// whole.
[[nodiscard]] Outcome WriteSettingsFile(const QString& path, const SettingsRecord& record);

// The fields of the file in order, at most fourteen: fewer when the file ends
// early, none when it cannot be opened.
[[nodiscard]] QStringList ReadSettingsFields(const QString& path);

} // namespace halvik
