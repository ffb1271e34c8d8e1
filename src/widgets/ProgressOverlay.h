#pragma once

#include "widgets/WindowKit.h"

#include <QFrame>
#include <QString>

#include <cstdint>

class QLabel;
class QProgressBar;

namespace halvik {

class HoverButton;

// A panel over the middle of a chart while long work runs (a load, an
// export) long enough to be watched: a line saying what is done, a bar
// showing how far it got, and Cancel. It stays hidden until the work first
// reports, and keeps to the middle of the widget it is over as that moves
// and grows. The window decides what Cancel does.
class ProgressOverlay : public QFrame {
    Q_OBJECT

public:
    // Its parts' object names, and what a screen reader calls the panel and
    // the bar.
    struct Names {
        const char* panel;
        QString panelAccessible;
        const char* label;
        const char* bar;
        QString barAccessible;
        const char* cancel;
    };
    // Over `over`, a child of the same window, hidden.
    ProgressOverlay(QWidget* over, const Names& names, ButtonColors colors);

    // For the work about to run: says `text`, and the bar starts again. A
    // panel on show stays, hidden stays hidden.
    void Begin(const QString& text);
    // On show, on top, over the middle of the widget it is over.
    void Open();
    // Shows how far the work got, opening if need be: `done` of `total`; a
    // total of 0 or less is not known, and the bar then runs without an end.
    void Report(std::int64_t done, std::int64_t total);

    [[nodiscard]] QLabel* Label() const { return m_label; }
    [[nodiscard]] QProgressBar* Bar() const { return m_bar; }
    [[nodiscard]] HoverButton* CancelButton() const { return m_cancel; }

signals:
    void CancelPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Centre();

    QWidget* m_over;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    HoverButton* m_cancel = nullptr;
};

} // namespace halvik
