#include "print/PrintingText.h"

#include "notes/NextAlarm.h"

#include <QDate>
#include <QString>
#include <QTime>

std::string NoteTitle(const std::string& text)
{
    // All the stop characters are ASCII, so a byte search never splits a
    // UTF-8 sequence.
    const std::size_t cut = text.find_first_of("\\/?:*\"<>|\r");
    return cut == std::string::npos ? text : text.substr(0, cut);
}

std::string PrintDateLine(const DateTime& alarm, bool englishResources, const QLocale& locale)
{
    if (alarm.isZero())
        return {};
    const CalendarFields f = SplitDateTime(alarm.m_dt);
    const QDate date(f.year, f.month, f.day);
    QString line = locale.toString(date, QLocale::LongFormat);
    line += QLatin1Char(' ');
    if (englishResources) {
        const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
        line += QStringLiteral("%1:%2 %3")
                    .arg(hour12, 2, 10, QLatin1Char('0'))
                    .arg(f.minute, 2, 10, QLatin1Char('0'))
                    .arg(f.hour < 12 ? locale.amText() : locale.pmText());
    } else {
        line += QStringLiteral("%1:%2")
                    .arg(f.hour, 2, 10, QLatin1Char('0'))
                    .arg(f.minute, 2, 10, QLatin1Char('0'));
    }
    return line.toStdString();
}

std::string PrintNoteBlock(const CAlarm& note, bool englishResources, const QLocale& locale)
{
    // What the note window shows: no music or warning block, the real alarm.
    const ShownNote shown = ShowNote(note.m_text, note.m_alarm);
    const QString separator = QStringLiteral("\r\n\r\n") + QString(27, QLatin1Char('_'))
        + QString::fromStdString(PrintDateLine(shown.alarm, englishResources, locale))
        + QString(39, QLatin1Char('_'));
    // Ninety characters, not UTF-16 units: a character outside the BMP is never split.
    QList<uint> chars = separator.toUcs4();
    if (chars.size() > 90)
        chars.resize(90);
    std::string block = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()),
                                          chars.size()).toStdString();
    block += "\r\n\r\n";
    block += shown.text;
    return block;
}
