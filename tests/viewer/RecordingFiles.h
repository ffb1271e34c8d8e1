#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>

namespace halvik::testing {

// Writes `text` as the whole file; false when it cannot.
inline bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// A recording as the main window writes it: the header, then "value,dose"
// lines with CR LF. The dose is always .052: the viewer never reads it.
inline QByteArray RecordingText(int timeMode, const QList<double>& values)
{
    QByteArray text = QByteArray::number(timeMode) + "\r\n";
    for (const double value : values)
        text += QByteArray::number(value, 'g', 17) + ",.052\r\n";
    return text;
}

// A Second-mode recording of about `megabytes` MB of sevens: enough for
// many blocks of the reader, so a load or an export can be caught midway.
inline QByteArray LargeRecordingText(int megabytes)
{
    QByteArray text = "1\r\n";
    text.reserve(qsizetype(megabytes) << 20);
    while (text.size() < (qsizetype(megabytes) << 20))
        text += "7,.052\r\n";
    return text;
}

// Records 1..n with value f(record number).
inline QList<double> Values(int n, const std::function<double(int)>& f)
{
    QList<double> values;
    values.reserve(n);
    for (int i = 1; i <= n; ++i)
        values.push_back(f(i));
    return values;
}

// Records 1..n whose value is their own number, so a page shows which
// records it holds.
inline QList<double> Numbered(int n)
{
    return Values(n, [](int i) { return double(i); });
}

} // namespace halvik::testing
