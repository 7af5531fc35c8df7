#pragma once
// The preview pane of the property sheet: the tray icon animation and a chime indicator,
// drawn from the settings in force, so that the user sees what the settings do.

#include <QWidget>

class Platform;

class CPreviewWnd : public QWidget {
    Q_OBJECT
public:
    enum { IDC_PREVIEW = 4096, kTickMs = 750, kIconSize = 32 };

    // The animation runs on the platform's timers.
    explicit CPreviewWnd(Platform& platform, QWidget* parent = nullptr);
    ~CPreviewWnd() override;

    int currentIcon() const { return m_icon; }
    int frameCounter() const { return m_frame; }
    bool ticking() const { return m_timer != 0; }

    // One step of the animation (what the timer does every 750 ms).
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stopTimer();

    Platform& m_platform;
    int m_timer = 0; // platform timer id, 0 while stopped
    int m_frame = 2;
    int m_icon;
};
