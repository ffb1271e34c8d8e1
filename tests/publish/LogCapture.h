/*
 * Captures Qt log messages into a static list while an instance lives, by installing its own
 * message handler and restoring the previous one on destruction. Reads copy the list under a
 * mutex, so lines logged from other threads arrive whole. Because the list and the mutex are
 * static, each new instance clears what earlier ones recorded, and nested instances share a single
 * list.
 */
#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// Records every log line while it lives (and passes none on), so that a test
// can count what was logged and check what it says.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::Record);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] static QList<Line> Lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    [[nodiscard]] static QList<Line> Warnings(const QString& holding = QString())
    {
        QList<Line> found;
        for (const Line& line : Lines())
            if (line.type == QtWarningMsg && line.text.contains(holding))
                found.append(line);
        return found;
    }
    [[nodiscard]] static bool AnyHolds(const QString& text)
    {
        for (const Line& line : Lines())
            if (line.text.contains(text))
                return true;
        return false;
    }

private:
    static void Record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QMutexLocker lock(&s_mutex);
        // A message whose category is null is recorded with an empty category.
        s_lines.append(Line{type, QString::fromLatin1(context.category ? context.category : ""), text});
    }

    QtMessageHandler m_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QList<Line> s_lines;
};
