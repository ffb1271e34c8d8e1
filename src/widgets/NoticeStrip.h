#pragma once

#include <QLabel>
#include <QString>

#include <map>

namespace halvik {

// A strip over a chart that tells what goes wrong without stopping the user
// with a modal box. Several sources may speak at once; each keeps one line
// until it clears it.
class NoticeStrip : public QLabel {
    Q_OBJECT

public:
    explicit NoticeStrip(QWidget* parent = nullptr);

    // An empty text clears the source's line.
    void SetNotice(const QString& source, const QString& text);
    [[nodiscard]] QString Notice() const;
    [[nodiscard]] QString Notice(const QString& source) const;

signals:
    // The lines changed (shown, cleared or reworded): a window that gives
    // the strip room of its own lays itself out again.
    void NoticesChanged();

private:
    std::map<QString, QString> m_notices;
};

} // namespace halvik
