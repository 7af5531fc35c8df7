#pragma once
// A page of the property sheet, built from a dialog template of the resource module.
// The page is initialised the first time it is shown; the sheet runs OnApply (on OK and
// Apply) only for pages shown at least once, and asks OnKillActive before it leaves the
// current page or confirms, so that a field that fails its check keeps the page open.

#include "gui/widgets/DialogBuilder.h"

#include <QWidget>

class Platform;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    CPropertyPage(Platform& platform, int templateId, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool wasShown() const { return m_shown; }
    bool hasTemplate() const { return m_hasTemplate; }
    QWidget* control(int id) const { return m_controls.control(id); }
    template <class T>
    T* control(int id) const
    {
        return m_controls.control<T>(id);
    }

    // Reads and checks the fields; false (after a message, with the focus in the field)
    // when one fails its check.
    virtual bool OnKillActive() { return true; }
    // The page's OK operation: the settings it holds go to memory and file.
    virtual bool OnApply() { return true; }

signals:
    void SetModified(bool changed = true);

protected:
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

    Platform& m_platform;

private:
    QString m_title;
    DialogControls m_controls;
    bool m_hasTemplate = false;
    bool m_shown = false;
};
