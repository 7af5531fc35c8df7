#pragma once
// The name-day window: today's long date, the first names celebrated today,
// tomorrow and the day after (with their public-holiday remarks), and the
// search for the days of a first name. Any click on its surface, on a label or
// on a line of text closes it; so do the picture, Escape and Enter (unless the
// "?" button has the focus). A click in the name box does not.

#include "gui/widgets/ResourceDialog.h"

#include <QString>

class BitmapButton;
class Platform;
class QLineEdit;
class QPushButton;

class CAfficheFetes : public ResourceDialog {
    Q_OBJECT
public:
    enum { IDD = 266, IDC_ICON = 1107, IDC_DATE = 1096, IDC_TODAY = 1003, IDC_TOMORROW = 1004,
           IDC_AFTER_TOMORROW = 1005, IDC_FIRST_NAME = 1006, IDC_FIND = 1108 };

    explicit CAfficheFetes(Platform& platform, QWidget* parent = nullptr);

    // The "?" button: the days of the first name in the name box.
    void FindFirstName();

    QString m_Date, m_Aujourdhui, m_Demain, m_ApresDemain, m_Prenom;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    Platform& m_platform;
    BitmapButton* m_IconFete = nullptr;
    QLineEdit* m_dateEdit = nullptr;
    QLineEdit* m_todayEdit = nullptr;
    QLineEdit* m_tomorrowEdit = nullptr;
    QLineEdit* m_afterTomorrowEdit = nullptr;
    QLineEdit* m_firstNameEdit = nullptr;
    QPushButton* m_find = nullptr;
};

// The name-day window, modally, unless one is already open (g_nameDayOpen,
// which is set meanwhile). False when one was open and nothing was shown.
bool OpenNameDayWindow(Platform& platform, QWidget* owner);
