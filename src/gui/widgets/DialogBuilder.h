#pragma once
// Builds the widgets of a dialog template. Dialog units become pixels from the
// dialog font's average character width and height: x = dlu * baseX / 4,
// y = dlu * baseY / 8. Each control carries its id in the property "controlId".
//
// Kinds and their widgets: pushbutton QPushButton, bitmapbutton BitmapButton,
// label QLabel, groupbox QGroupBox, edit QLineEdit, multiedit QPlainTextEdit,
// dropdown QComboBox, spin UpDownControl, datepicker DatePicker,
// timepicker QTimeEdit, radio QRadioButton, checkbox QCheckBox, monthcalendar
// MonthCalendar, listview QTreeView.

#include "res/ResourceScript.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>

#include <cstddef>
#include <vector>

class QDialog;
class QWidget;

struct DialogBaseUnits {
    int x = 0;   // average character width
    int y = 0;   // character height
};

// The font a template asks for; "MS Sans Serif" maps to the desktop's
// default sans-serif font at the same size.
QFont DialogFont(const DialogTemplate& dialog);
DialogBaseUnits MeasureBaseUnits(const QFont& font);
// A date-time picker format ("H':'mm", "h':'mm' 'tt", "dddd d MMMM yyyy") as a Qt display format.
QString PickerFormatToQt(const QString& pickerFormat);

extern const char* const kControlIdProperty;   // "controlId"

class DialogControls {
public:
    QWidget* control(int id) const { return m_controls.value(id, nullptr); }
    template <class T>
    T* control(int id) const
    {
        return qobject_cast<T*>(control(id));
    }
    void add(int id, QWidget* widget) { m_controls.insert(id, widget); }
    QList<int> ids() const { return m_controls.keys(); }

private:
    QHash<int, QWidget*> m_controls;
};

class DialogBuilder {
public:
    // Base units measured from the template's font.
    explicit DialogBuilder(const DialogTemplate& dialog);
    // Fixed base units (tests, or a font already measured).
    DialogBuilder(const DialogTemplate& dialog, DialogBaseUnits base);

    const DialogTemplate& dialogTemplate() const { return m_template; }
    QFont font() const { return m_font; }
    DialogBaseUnits baseUnits() const { return m_base; }

    int toPixelsX(int dlu) const;
    int toPixelsY(int dlu) const;
    QRect toPixels(int x, int y, int cx, int cy) const;
    QSize clientSize() const;

    // Creates every control as a child of host, in template order (so later
    // controls lie above earlier ones, except group boxes, which lie under
    // every other control, and the Tab key goes from one to the next in that
    // order), links spins to their buddies and names each control for screen
    // readers.
    // Controls without an id (-1) are built but not listed.
    DialogControls buildControls(QWidget* host) const;

    // Caption, window flags, font, client size and position of a dialog.
    void applyFrame(QDialog* dialog) const;

    // The template index of the label, check box, radio button or group box whose caption
    // names the control at index; -1 when none does.
    int captionOf(std::size_t index) const;

private:
    QWidget* buildControl(const ControlTemplate& c, QWidget* host) const;
    void nameControls(const std::vector<QWidget*>& built) const;

    DialogTemplate m_template;
    QFont m_font;
    DialogBaseUnits m_base;
};
