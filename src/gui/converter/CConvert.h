#pragma once
// The Franc/Euro converter: an always-on-top window with a franc field and a euro field;
// typing in one rewrites the other with the converted amount.

#include "gui/widgets/ResourceDialog.h"

class Platform;
class QLineEdit;

class CConvert : public ResourceDialog {
    Q_OBJECT
public:
    enum { IDD = 264, IDC_EURO = 1001, IDC_FRANC = 1102 };

    explicit CConvert(Platform& platform, QWidget* parent = nullptr);

    QLineEdit* francField() const { return m_franc; }
    QLineEdit* euroField() const { return m_euro; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One change of the edited field: the other field receives the converted amount.
    void OnChange(QLineEdit* edited, QLineEdit* other, bool editedIsFranc);

    Platform& m_platform;
    QLineEdit* m_franc = nullptr;
    QLineEdit* m_euro = nullptr;
};

// The menu command: the converter, modally, with the tray clicks ignored meanwhile.
void RunConverter(Platform& platform, QWidget* owner);
