#pragma once
// The "Fêtes" page of the property sheet: the daily name-day popup on or off,
// its time of day, and a button that shows the name-day window at once.
//
// For the sheet: the page is a plain widget built from dialog template 265;
// title() is its tab caption. It emits SetModified(true) when the user changes
// the option or the time (the sheet's Apply button becomes available). When the
// sheet is confirmed with OK or Apply, the sheet calls OnApply() on every page;
// this page writes its two keys only when it was shown at least once while the
// sheet was open (wasShown()). Cancel calls nothing.
//
// The page starts from g_fetesActives and g_heureFete, read at program start,
// and writes only the settings file: a change takes effect at the next start.

#include <QDate>
#include <QWidget>

#include <ctime>

class Platform;
class QCheckBox;
class QPushButton;
class QTimeEdit;

class CFetes : public QWidget {
    Q_OBJECT
public:
    enum { IDD = 265, IDC_OPTION = 1104, IDC_TIME = 1105, IDC_SHOW = 1103 };

    explicit CFetes(Platform& platform, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool wasShown() const { return m_shown; }

    // The page's apply step: the OK step, then the standard apply step, which
    // runs the OK step once more (both keys are written twice, with the same
    // values). Nothing when the page was never shown. Returns true.
    bool OnApply();
    // The OK step: "fetesActives" from the check box, "heureFete" as the popup
    // time in decimal, to section "Fêtes" of Sablo.ini.
    void OnOK();

    int option() const { return m_option; }
    std::time_t popupTime() const { return m_time; }
    QWidget* control(int id) const;

signals:
    void SetModified(bool changed = true);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateData();
    void OnShowNameDay();

    Platform& m_platform;
    QString m_title;
    int m_option = 0;
    std::time_t m_time = 0;
    QDate m_date;          // local date of the loaded time, kept by the time-only picker
    bool m_shown = false;
    QCheckBox* m_check = nullptr;
    QTimeEdit* m_picker = nullptr;
    QPushButton* m_show = nullptr;
};
