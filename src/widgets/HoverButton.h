#pragma once

#include <QColor>
#include <QKeySequence>
#include <QPushButton>
#include <QString>

namespace halvik {

// A flat push button that changes its face colour under the mouse. It has a
// normal, a pressed and a hover caption; the windows keep all three equal.
// Space and Enter press it when it has the focus, which it shows by a ring
// that stands out on any face colour.
class HoverButton : public QPushButton {
    Q_OBJECT

public:
    explicit HoverButton(const QString& caption = {}, QWidget* parent = nullptr);

    // Sets all three captions.
    void SetCaption(const QString& caption);
    void SetCaptions(const QString& normal, const QString& pressed, const QString& hover);
    [[nodiscard]] QString Caption() const { return m_caption; }
    [[nodiscard]] QString PressedCaption() const { return m_pressedCaption; }
    [[nodiscard]] QString HoverCaption() const { return m_hoverCaption; }

    // Alt+`letter` presses the button from anywhere in its window. The
    // captions do not change: the letter is not marked in them.
    void SetShortcutLetter(QChar letter);

    void SetFaceColors(QColor face, QColor hoverFace);
    [[nodiscard]] QColor FaceColor() const { return m_face; }
    [[nodiscard]] QColor HoverFaceColor() const { return m_hoverFace; }
    [[nodiscard]] bool IsHovered() const { return m_hovered; }

    [[nodiscard]] QSize sizeHint() const override;

    // The outer ring of the focus mark.
    [[nodiscard]] static QColor FocusRingColor();

signals:
    void Pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowCaption();

    QString m_caption;
    QString m_pressedCaption;
    QString m_hoverCaption;
    QKeySequence m_shortcut;
    QColor m_face{173, 173, 173};
    QColor m_hoverFace{138, 145, 166};
    bool m_hovered = false;
};

} // namespace halvik
