#pragma once
// A month calendar that asks its owner which days to show in bold, the way the
// original platform's month calendar control asks for day states: for the month
// on show it requests three months, starting with the partly shown previous
// month, and receives one mask per month (bit d - 1 for day d). The days of the
// neighbouring months that the grid shows take the bits of their own month.
// A line under the grid names today's date; a click on it shows today's month.

#include <QCalendarWidget>
#include <QDate>

#include <cstdint>
#include <functional>
#include <vector>

class QPushButton;

class MonthCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    // The masks of n months from month m0 (1 to 12) of year y0; missing masks count as 0.
    using DayStateHandler = std::function<std::vector<std::uint32_t>(int y0, int m0, int n)>;

    explicit MonthCalendar(QWidget* parent = nullptr);

    // Asks the handler at once and whenever another month is shown.
    void setDayStateHandler(DayStateHandler handler);
    // Asks the handler again for the month on show.
    void refreshDayStates();

    // First and last day the grid shows (six weeks; at least one day of the previous month).
    QDate firstShownDate() const;
    QDate lastShownDate() const { return firstShownDate().addDays(41); }
    // Days shown in bold now.
    bool isBold(QDate date) const;

    QPushButton* todayLine() const { return m_today; }
    void setToday(QDate today);

private:
    DayStateHandler m_handler;
    QPushButton* m_today = nullptr;
    QDate m_todayDate;
};
