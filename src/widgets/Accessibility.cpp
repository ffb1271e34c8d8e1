#include "Accessibility.h"

#include "widgets/modGUIFix.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace halvik {

namespace {

constexpr const char* kHiddenProperty = "halvikAccessibleHidden";
constexpr const char* kRoleProperty = "halvikAccessibleRole";
constexpr const char* kListBoxProperty = "halvikAccessibleListBox";

// The children a listener meets: Qt's own rule (no windows, no focus frames
// or menus, which are Qt's helpers) less the ones hidden by the window.
QList<QWidget*> ShownChildren(const QWidget* widget)
{
    QList<QWidget*> shown;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || qobject_cast<QFocusFrame*>(child) || qobject_cast<QMenu*>(child)
            || IsHiddenFromAccessibility(child))
            continue;
        shown.append(child);
    }
    return shown;
}

// A window, a panel or a chart: Qt's interface for a plain widget, with the
// role it plays and without its hidden children.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    int childCount() const override { return int(ShownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = ShownChildren(widget());
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(ShownChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

// A drop-down list. Qt names a list by its current text on Linux (and leaves
// the label to a relation); here the list keeps the name it was given and
// tells its value apart, which may say more than the item shows.
class ListBoxAccessible : public QAccessibleWidget {
public:
    explicit ListBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        const int index = Box()->currentIndex();
        if (index < 0)
            return {};
        const QString spoken = Box()->itemData(index, Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? Box()->currentText() : spoken;
    }

    // The list of items that drops down, as Qt's own list box has it.
    int childCount() const override { return Box()->view() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && Box()->view() ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && Box()->view() && child->object() == Box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        const bool open = Box()->view() && Box()->view()->isVisible();
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName == showMenuAction() || actionName == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* KitInterfaces(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->property(kListBoxProperty).toBool())
        return new ListBoxAccessible(box);
    if (const QVariant role = widget->property(kRoleProperty); role.isValid())
        return new ContainerAccessible(widget, QAccessible::Role(role.toInt()));
    // A window with a background picture lays its controls over a picture
    // that a listener need not meet.
    if (widget->isWindow() && !modGUIFix::BackgroundPicture(widget).isNull())
        return new ContainerAccessible(widget,
                                       widget->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
    return nullptr;
}

// Qt keeps the first interface it makes for a widget, and setting an
// accessible name makes one at once while a screen reader listens: a role or
// a list name given after that would come too late. Qt's interface then goes,
// and the next one asked for is the kit's. With no screen reader, nothing was
// made ahead of time.
void ForgetQtInterface(QWidget* widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<ContainerAccessible*>(made) && !dynamic_cast<ListBoxAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&KitInterfaces);
        return true;
    }();
    (void)installed;
}

void HideFromAccessibility(QWidget* widget)
{
    if (widget)
        widget->setProperty(kHiddenProperty, true);
}

bool IsHiddenFromAccessibility(const QWidget* widget)
{
    return widget && widget->property(kHiddenProperty).toBool();
}

void SetAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    if (!widget)
        return;
    InstallAccessibility();
    widget->setProperty(kRoleProperty, int(role));
    ForgetQtInterface(widget);
}

void NameByLabel(QLabel* label, QWidget* control)
{
    if (!label || !control)
        return;
    label->setBuddy(control);
    control->setAccessibleName(label->text().simplified());
    HideFromAccessibility(label);
}

void NameListBox(QComboBox* box, const QString& name)
{
    if (!box)
        return;
    InstallAccessibility();
    box->setProperty(kListBoxProperty, true);
    ForgetQtInterface(box);
    box->setAccessibleName(name);
}

} // namespace halvik
