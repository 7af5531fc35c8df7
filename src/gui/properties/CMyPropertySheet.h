#pragma once
// The property sheet: every settings page in tabs, with OK, Cancel and Apply, and the
// live preview of the tray icon beside the pages.
//
// OK and Apply run the OK operation of every page shown at least once (first checking the
// current page's fields: a field that fails keeps the sheet open on that page); Apply is
// available once a page marks itself modified; Cancel runs nothing; Help (and F1) opens
// the help page at its part on the properties. Applied() follows every OK and Apply, so
// that the running program takes up the new settings.

#include <QDialog>

#include <functional>
#include <vector>

class CAbout;
class CAgenda;
class CFetes;
class CPreviewWnd;
class CPropInternet;
class CPropertyPage;
class CProprietes;
class CTempsPartiel;
class Platform;
class QPushButton;
class QTabWidget;

class CMyPropertySheet : public QDialog {
    Q_OBJECT
public:
    enum { IDS_CAPTION = 105, IDC_PREVIEW = 4096, IDS_CANCEL = 32880, IDS_APPLY = 32881, IDS_HELP = 32882 };
    // The anchor of the help page's part on the properties.
    enum { HELP_CONTEXT = 105 };

    explicit CMyPropertySheet(Platform& platform, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* helpButton() const { return m_help; }
    CPreviewWnd* preview() const { return m_preview; }
    CProprietes* general() const { return m_general; }
    CPropInternet* internet() const { return m_internet; }
    CTempsPartiel* partTime() const { return m_partTime; }
    CAbout* about() const { return m_about; }
    CAgenda* agenda() const { return m_agenda; }
    CFetes* nameDays() const { return m_fetes; }   // null under a locale that is not French

signals:
    void Applied();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool CheckCurrentPage();
    bool ApplyPages();
    void OnOk();
    void OnApplyNow();
    void OnTabChanged(int index);

    Platform& m_platform;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_help = nullptr;
    CProprietes* m_general = nullptr;
    CAbout* m_about = nullptr;
    CPreviewWnd* m_preview = nullptr;
    CPropInternet* m_internet = nullptr;
    CTempsPartiel* m_partTime = nullptr;
    CFetes* m_fetes = nullptr;
    CAgenda* m_agenda = nullptr;
    std::vector<CPropertyPage*> m_pages;
    int m_current = 0;
    bool m_reverting = false;
    bool m_placed = false;
};

// The menu command: the sheet, modally, with the tray clicks ignored meanwhile; applied()
// runs after every OK and Apply.
void RunPropertySheet(Platform& platform, QWidget* owner, const std::function<void()>& applied);
