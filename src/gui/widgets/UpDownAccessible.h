#pragma once
// What a screen reader is told of an up-down control: one spin button holding the number, named
// like the field it steps (its buddy), whose arrows are its increase and decrease actions rather
// than two buttons without a name. The arrows take no focus; the buddy's arrow keys step it too.

#include <QAccessibleWidget>

class UpDownControl;

class UpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UpDownAccessible(UpDownControl* control);

    // Makes every up-down control of the process answer through this class (done once).
    static void Install();

    QString text(QAccessible::Text t) const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void* interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    UpDownControl* control() const;
};
