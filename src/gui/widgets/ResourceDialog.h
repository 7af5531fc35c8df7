#pragma once
// A dialog built from a dialog template of the current resource module.
// Window classes derive from it and find their controls by id.

#include "gui/widgets/DialogBuilder.h"

#include <QDialog>

#include <optional>

class ResourceDialog : public QDialog {
    Q_OBJECT
public:
    // An empty dialog when the module has no such template (hasTemplate() false).
    explicit ResourceDialog(int templateId, QWidget* parent = nullptr);
    ResourceDialog(const DialogTemplate& dialog, QWidget* parent = nullptr,
                   std::optional<DialogBaseUnits> base = std::nullopt);

    bool hasTemplate() const { return m_hasTemplate; }
    int templateId() const { return m_builder.dialogTemplate().id; }
    const DialogBuilder& builder() const { return m_builder; }
    const DialogControls& controls() const { return m_controls; }

    QWidget* control(int id) const { return m_controls.control(id); }
    template <class T>
    T* control(int id) const
    {
        return m_controls.control<T>(id);
    }

protected:
    // A template with the style "center" opens in the middle of the screen.
    void showEvent(QShowEvent* event) override;

private:
    void build();

    DialogBuilder m_builder;
    DialogControls m_controls;
    bool m_hasTemplate = false;
};
