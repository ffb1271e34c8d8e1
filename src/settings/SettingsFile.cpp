/*
 * Turns a SettingsRecord into the fourteen CR LF lines of the settings file, writes them as a
 * durable replacement, and reads a file back as a list of fields through SettingsFileReader.
 * Writing and reading agree by position only: SettingsFileBytes puts each marker and value at a
 * fixed place, and ReadSettingsFields takes fields in that same order until it has fourteen or the
 * reader fails.
 */
#include "SettingsFile.h"

#include "common/DurableFile.h"
#include "settings/SettingsFileReader.h"

#include <QDir>

namespace halvik {

namespace {

// The text as one field that reads back whole (see the header).
QByteArray TextLine(const QString& text)
{
    // Leading blanks are passed over only to find the first real character, because the reader
    // skips them too, so a quote after them would start a quoted field.
    qsizetype first = 0;
    while (first < text.size() && (text[first] == u' ' || text[first] == u'\t'))
        ++first;
    const bool quoteFirst = first < text.size() && text[first] == u'"';
    // A comma or line end inside the text would end the field early and push every later field out
    // of its place.
    const bool splits = text.contains(u',') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoteFirst && !splits)
        return text.toLatin1();
    // Quotes are removed because a quoted field ends at the next quote; e.g. a"b,c is written as
    // "ab,c".
    QString inner = text;
    inner.remove(u'"');
    return '"' + inner.toLatin1() + '"';
}

QByteArray ColorLine(std::int32_t value)
{
    // Print form: the sign's place is a blank for a value of zero or more.
    QByteArray line = QByteArray::number(value);
    // The blank before a non-negative value takes the minus sign's place, e.g. 7 gives " 7 ", -5
    // gives "-5 " and 0 gives " 0 ".
    if (value >= 0)
        line.prepend(' ');
    line.append(' ');
    return line;
}

} // namespace

QString SettingsFilePath(const QString& programDirectory)
{
    return QDir(programDirectory).filePath(QStringLiteral("Halvik.INI"));
}

QByteArray SettingsFileBytes(const SettingsRecord& record)
{
    // kSettingsFieldCount sizes the array, so a fifteenth entry would not compile; the order of
    // the entries is the file's line order.
    const QByteArray lines[kSettingsFieldCount] = {
        "[ChartTitle]",
        TextLine(record.chartTitle),
        "[UnitOptions]",
        TextLine(record.unitSystem),
        "[Alarm]",
        TextLine(record.alarmState),
        TextLine(record.alarmUnit),
        TextLine(record.alarmThreshold),
        "[ChartColor]",
        ColorLine(record.chartColor),
        "[PlotColor]",
        ColorLine(record.plotColor),
        "[GridColor]",
        ColorLine(record.gridColor),
    };
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

Outcome WriteSettingsFile(const QString& path, const SettingsRecord& record)
{
    return DurableFile::Replace(path, SettingsFileBytes(record));
}

QStringList ReadSettingsFields(const QString& path)
{
    QStringList fields;
    SettingsFileReader reader(path);
    // The count caps the reading at fourteen even when the file holds more; a failed read (file
    // ended or never opened) stops it early.
    while (fields.size() < kSettingsFieldCount) {
        std::optional<QString> field = reader.ReadField();
        if (!field)
            break;
        fields.append(std::move(*field));
    }
    return fields;
}

} // namespace halvik
