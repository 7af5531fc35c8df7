#pragma once
// Up and down arrows that step the whole number in a buddy edit, within a
// range, optionally wrapping from one end to the other and answering the
// buddy's arrow keys.

#include <QPointer>
#include <QWidget>

#include <QLineEdit>
class QToolButton;

class UpDownControl : public QWidget {
    Q_OBJECT
public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy);
    QLineEdit* buddy() const { return m_buddy; }
    void setRange(int lowest, int highest);
    int lowest() const { return m_lowest; }
    int highest() const { return m_highest; }
    void setWrap(bool wrap) { m_wrap = wrap; }
    bool wraps() const { return m_wrap; }
    void setArrowKeys(bool on) { m_arrowKeys = on; }

    // The buddy's number when it holds one in range, else the last position.
    int position() const;
    void setPosition(int value);
    // One step up (+1) or down (-1), wrapping or stopping at the ends.
    void step(int delta);

signals:
    void positionChanged(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    QPointer<QLineEdit> m_buddy;
    int m_lowest = 0;
    int m_highest = 100;
    int m_position = 0;
    bool m_wrap = false;
    bool m_arrowKeys = false;
};
