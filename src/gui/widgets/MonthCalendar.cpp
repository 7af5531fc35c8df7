/*
 * A QCalendarWidget that adds a flat today button under its grid and bolds the days a handler
 * marks. refreshDayStates clears every date format and asks the handler for three months starting
 * with the one before the shown month. It then bolds each grid day whose bit is set in its own
 * month's mask. It runs on each page change and whenever a handler is set. Qt's unnamed navigation
 * parts get names for screen readers.
 */
#include "gui/widgets/MonthCalendar.h"

#include "res/Strings.h"

#include <QLayout>
#include <QPushButton>
#include <QTextCharFormat>

MonthCalendar::MonthCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_today = new QPushButton(this);
    m_today->setFlat(true);
    m_today->setObjectName(QStringLiteral("todayLine"));
    m_today->setFocusPolicy(Qt::NoFocus);
    // Without a layout the button stays an unplaced child.
    if (layout())
        layout()->addWidget(m_today);
    connect(m_today, &QPushButton::clicked, this, [this] {
        setSelectedDate(m_todayDate);
        showSelectedDate();
    });
    connect(this, &QCalendarWidget::currentPageChanged, this, [this] { refreshDayStates(); });
    // Must follow the creation of m_today, whose text it sets.
    setToday(QDate::currentDate());
    // Qt draws its arrows and the year field without a name: a screen reader would say
    // "button" and nothing more.
    const bool english = IsEnglishResources();
    const std::pair<const char*, QString> names[] = {
        {"qt_calendar_prevmonth", english ? QStringLiteral("Previous month") : QStringLiteral("Mois précédent")},
        {"qt_calendar_nextmonth", english ? QStringLiteral("Next month") : QStringLiteral("Mois suivant")},
        {"qt_calendar_yearedit", english ? QStringLiteral("Year") : QStringLiteral("Année")},
    };
    for (const auto& [object, name] : names)
        if (auto* part = findChild<QWidget*>(QLatin1String(object)))
            part->setAccessibleName(name);
}

void MonthCalendar::setToday(QDate today)
{
    m_todayDate = today;
    const QString word = IsEnglishResources() ? QStringLiteral("Today:") : QStringLiteral("Aujourd'hui :");
    m_today->setText(word + u' ' + locale().toString(today, QLocale::ShortFormat));
}

void MonthCalendar::setDayStateHandler(DayStateHandler handler)
{
    m_handler = std::move(handler);
    refreshDayStates();
}

QDate MonthCalendar::firstShownDate() const
{
    const QDate first(yearShown(), monthShown(), 1);
    // offset is the number of days from the week's first day to the 1st. A Wednesday 1st with
    // Monday weeks gives (3 - 1 + 7) % 7 = 2. A Monday 1st gives 0, which becomes 7, so the grid
    // always opens with previous-month days.
    int offset = (first.dayOfWeek() - int(firstDayOfWeek()) + 7) % 7;
    if (offset < 1)
        offset += 7;
    return first.addDays(-offset);
}

bool MonthCalendar::isBold(QDate date) const
{
    return dateTextFormat(date).fontWeight() >= QFont::Bold;
}

void MonthCalendar::refreshDayStates()
{
    // A null date clears the formats of all dates, so days bolded for an earlier page do not
    // linger.
    setDateTextFormat(QDate(), QTextCharFormat());
    if (!m_handler)
        return;
    const QDate previous = QDate(yearShown(), monthShown(), 1).addMonths(-1);
    // Mask 0 is the previous month, 1 the shown month and 2 the next month.
    const std::vector<std::uint32_t> masks = m_handler(previous.year(), previous.month(), 3);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (QDate d = firstShownDate(), last = lastShownDate(); d <= last; d = d.addDays(1)) {
        // The month offset from previous: with January 2024 shown, previous is December 2023, and
        // 5 January gives 1 * 12 + 1 - 12 = 1. Days beyond the three months, or beyond a shorter
        // vector, are skipped.
        const int index = (d.year() - previous.year()) * 12 + d.month() - previous.month();
        if (index < 0 || std::size_t(index) >= masks.size())
            continue;
        // Day d uses bit d - 1, so day 31 tests bit 30.
        if (masks[std::size_t(index)] & (std::uint32_t(1) << (d.day() - 1)))
            setDateTextFormat(d, bold);
    }
}
