#pragma once
// The preview pane of the property sheet: the tray icon animation and a chime indicator,
// drawn from the settings in force, so that the user sees what the settings do.

#include <QBasicTimer>
#include <QWidget>

class CPreviewWnd : public QWidget {
    Q_OBJECT
public:
    enum { IDC_PREVIEW = 4096, kTickMs = 750, kIconSize = 32 };

    explicit CPreviewWnd(QWidget* parent = nullptr);

    int currentIcon() const { return m_icon; }
    int frameCounter() const { return m_frame; }
    bool ticking() const { return m_timer.isActive(); }

    // One step of the animation (what the timer does every 750 ms).
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QBasicTimer m_timer;
    int m_frame = 2;
    int m_icon;
};
