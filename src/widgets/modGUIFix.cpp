#include "modGUIFix.h"

#include "widgets/Accessibility.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace halvik::modGUIFix {

namespace {

// The window's controls: every widget on it, however deeply placed, in the
// order they were created (each control before the ones on it); other
// windows parented to this one are not its controls.
QList<QWidget*> Controls(const QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isWindow() && widget->window() == window)
            controls.append(widget);
    }
    return controls;
}

// Panels are frames; so are picture labels such as the indicator lamps.
bool IsPictureBox(const QWidget* control)
{
    return qobject_cast<const QFrame*>(control) != nullptr;
}

// Gives an element the outer size of its container, the window's frame and
// title bar included (known only once the window has been shown; before that
// it is the inner size). A panel's picture is cut off by its inner area, so
// the panel keeps its border drawn around it.
void FitElement(QLabel* image, const QWidget* container)
{
    const QSize outer = container->isWindow() ? container->frameGeometry().size() : container->size();
    image->setGeometry(0, 0, outer.width(), outer.height());
    if (const auto* frame = qobject_cast<const QFrame*>(container); frame && !container->isWindow())
        image->setMask(QRegion(frame->contentsRect()));
}

// Keeps an element fitted to its container as the container is resized: a
// window that the user makes larger is filled again.
class FollowContainer : public QObject {
public:
    explicit FollowContainer(QLabel* image)
        : QObject(image)
        , m_image(image)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_image->parentWidget())
            FitElement(m_image, m_image->parentWidget());
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* m_image;
};

} // namespace

void SetBackgroundPicture(QWidget* container, const QPixmap& picture)
{
    if (container)
        container->setProperty(kBackgroundPictureProperty, QVariant::fromValue(picture));
}

QPixmap BackgroundPicture(const QWidget* container)
{
    if (!container)
        return {};
    return container->property(kBackgroundPictureProperty).value<QPixmap>();
}

void ApplyBackgroundImages(QWidget* window)
{
    if (!window)
        return;
    std::int16_t counter = 0;
    if (!BackgroundPicture(window).isNull()) {
        AddBackgroundImage(window, window, counter);
        ++counter;
    }
    // Taken before any element is added: the elements are not controls to visit.
    for (QWidget* control : Controls(window)) {
        if (!IsPictureBox(control))
            continue;
        if (BackgroundPicture(control).isNull())
            continue;
        if (!HasChildControls(window, control))
            continue;
        AddBackgroundImage(window, control, counter);
        ++counter;
    }
}

void AddBackgroundImage(QWidget* window, QWidget* container, std::int16_t counter)
{
    if (!window || !container)
        return;
    const QPixmap picture = BackgroundPicture(container);
    if (picture.isNull())
        return;

    auto* image = new QLabel(container);
    image->setObjectName(QStringLiteral("imgBackgroundImage") + QString::number(counter));
    FitElement(image, container);
    container->installEventFilter(new FollowContainer(image));
    image->setScaledContents(true);
    image->setPixmap(picture);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setFocusPolicy(Qt::NoFocus);
    // A picture says nothing to a listener.
    HideFromAccessibility(image);
    image->lower();
    image->show();
}

bool HasChildControls(const QWidget* window, const QWidget* panel)
{
    if (!window || !panel)
        return false;
    for (const QWidget* control : Controls(window)) {
        if (control->parentWidget() == panel)
            return true;
    }
    return false;
}

} // namespace halvik::modGUIFix
