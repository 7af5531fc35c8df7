#pragma once
// A date field with an optional check box in front: a cleared box means
// "no date" and greys the date out.

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(bool withCheckBox, QWidget* parent = nullptr);

    bool hasCheckBox() const { return m_check != nullptr; }
    // Always true without a check box.
    bool hasDate() const;
    void setHasDate(bool on);
    QDate date() const;
    void setDate(QDate date);
    void setDisplayFormat(const QString& format);
    QString displayFormat() const;

    QCheckBox* checkBox() const { return m_check; }
    QDateEdit* dateEdit() const { return m_edit; }

signals:
    // The date or the check box changed.
    void changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCheckBox* m_check = nullptr;
    QDateEdit* m_edit;
};
