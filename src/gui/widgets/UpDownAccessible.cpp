/*
 * Shows UpDownControl to assistive tools as a spin box with a value interface. Install registers a
 * factory once; Qt then consults it, and it answers only for UpDownControl objects. The name falls
 * back to the buddy's name, the value is the control's position, and the increase and decrease
 * actions step it by one.
 */
#include "gui/widgets/UpDownAccessible.h"

#include "gui/widgets/UpDownControl.h"

#include <QLineEdit>

namespace {

QAccessibleInterface* UpDownFactory(const QString& className, QObject* object)
{
    // Only an exact class name match is served; null lets Qt fall back to its other factories.
    if (className == QLatin1String("UpDownControl"))
        if (auto* control = qobject_cast<UpDownControl*>(object))
            return new UpDownAccessible(control);
    return nullptr;
}

}   // namespace

UpDownAccessible::UpDownAccessible(UpDownControl* control) : QAccessibleWidget(control, QAccessible::SpinBox)
{
}

void UpDownAccessible::Install()
{
    // The function-local static runs the lambda once, so repeated Install calls register the
    // factory a single time.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(UpDownFactory);
        return true;
    }();
}

UpDownControl* UpDownAccessible::control() const
{
    // The static cast holds because the factory builds this interface only for UpDownControl.
    return static_cast<UpDownControl*>(widget());
}

QString UpDownAccessible::text(QAccessible::Text t) const
{
    // An explicit accessible name wins; otherwise the buddy's name is spoken.
    if (t == QAccessible::Name && control()->accessibleName().isEmpty() && control()->buddy()) {
        if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(control()->buddy()))
            return buddy->text(QAccessible::Name);
    }
    if (t == QAccessible::Value)
        return QString::number(control()->position());
    return QAccessibleWidget::text(t);
}

void* UpDownAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QStringList UpDownAccessible::actionNames() const
{
    return {increaseAction(), decreaseAction()};
}

void UpDownAccessible::doAction(const QString& actionName)
{
    if (actionName == increaseAction())
        control()->step(+1);
    else if (actionName == decreaseAction())
        control()->step(-1);
}

QVariant UpDownAccessible::currentValue() const
{
    return control()->position();
}

void UpDownAccessible::setCurrentValue(const QVariant& value)
{
    // A disabled control ignores values set by assistive tools.
    if (control()->isEnabled())
        control()->setPosition(value.toInt());
}

QVariant UpDownAccessible::maximumValue() const
{
    return control()->highest();
}

QVariant UpDownAccessible::minimumValue() const
{
    return control()->lowest();
}

QVariant UpDownAccessible::minimumStepSize() const
{
    // 1 matches the single steps done by doAction.
    return 1;
}
