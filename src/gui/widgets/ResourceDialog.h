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

    // A window whose place is kept (a note, the notes list) is given back the rectangle of the
    // whole window, frame included, that savedPlace() gave when it last closed. The place is
    // taken at the next show, and again once the window manager has framed the window (the
    // frame's borders are known only then), so that saving and reopening never moves or grows
    // the window. A rectangle off every screen there is now moves onto the nearest one; an
    // empty rectangle leaves the window where its template puts it.
    void setSavedPlace(const QRect& frame);
    // The rectangle to keep: the whole window, frame included, in screen pixels.
    QRect savedPlace() const { return frameGeometry(); }

protected:
    // A template with the style "center" opens in the middle of the screen, unless the
    // window has a saved place.
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    // Widens a dialog too narrow for its title.
    void fitTitle();
    void applySavedPlace();

    DialogBuilder m_builder;
    DialogControls m_controls;
    bool m_hasTemplate = false;
    QRect m_place;       // saved place still to give: at the first show, again once framed
    bool m_placing = false;
};
