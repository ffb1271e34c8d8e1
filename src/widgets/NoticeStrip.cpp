/*
 * Keeps at most one line of text per source in a map and shows all lines joined as one wrapped
 * label in fixed warning colours, hidden while no source has a line.
 */
#include "NoticeStrip.h"

#include <QColor>
#include <QPalette>
#include <QStringList>

namespace halvik {

NoticeStrip::NoticeStrip(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setAutoFillBackground(true);
    QPalette notice = palette();
    notice.setColor(QPalette::Window, QColor(255, 244, 206));
    notice.setColor(QPalette::WindowText, QColor(120, 40, 0));
    setPalette(notice);
    setFrameShape(QFrame::Box);
    hide();
}

void NoticeStrip::SetNotice(const QString& source, const QString& text)
{
    // Clearing a source that has no line changes nothing; setting one replaces its earlier line.
    if (text.isEmpty())
        m_notices.erase(source);
    else
        m_notices[source] = text;
    const QString shown = Notice();
    setText(shown);
    setAccessibleName(shown);
    setVisible(!shown.isEmpty());
    if (!shown.isEmpty())
        raise();
    emit NoticesChanged();
}

QString NoticeStrip::Notice() const
{
    QStringList lines;
    // Lines come in order of source name, not in the order they arrived.
    for (const auto& [source, text] : m_notices)
        lines << text;
    return lines.join(QLatin1Char('\n'));
}

QString NoticeStrip::Notice(const QString& source) const
{
    const auto found = m_notices.find(source);
    return found == m_notices.end() ? QString() : found->second;
}

} // namespace halvik
