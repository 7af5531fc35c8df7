#pragma once
// A time field that takes typed digits where the user clicks, as time fields do: a click on the
// hours or the minutes selects them, so that the digits typed next replace them and go on into
// the following part ("0745" gives 07:45). Qt's own field leaves a bare caret there, and refuses
// a digit typed into a part that is already full, so only the arrows would change it. A ':'
// typed just after a full part moved on by itself is taken as that move ("07:45" gives 07:45,
// not 07:00:45).

#include <QTimeEdit>

class TimeField : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_movedOn = false;   // the last digit filled a part and the next one is selected
};
