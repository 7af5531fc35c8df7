/*
 * Splits text into paragraphs at line ends, wraps each one with QTextLayout to the rectangle width
 * and draws its lines one under another. m_used tracks the height taken on the current page.
 * newPage resets m_used and counts pages, and drawParagraph calls it whenever the next line would
 * not fit.
 */
#include "gui/print/PrintingPager.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

PrintingPager::PrintingPager(QPainter& painter, QPrinter& printer, const QRect& textRect)
    : m_painter(painter), m_printer(printer), m_rect(textRect)
{
    const QFontMetricsF fm(painter.font(), painter.device());
    // The height is rounded up and kept at least 1, so each drawn line advances m_used.
    m_lineHeight = qMax(1, qCeil(fm.height()));
    // Tab stops every eight average characters, as a text control sets them.
    m_tabStop = qMax<qreal>(1.0, 8 * fm.averageCharWidth());
}

bool PrintingPager::newPage()
{
    if (!m_printer.newPage())
        return false;
    ++m_pages;
    m_used = 0;
    return true;
}

bool PrintingPager::drawText(const QString& text)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    // The loop runs up to n inclusive so the text after the last line end is still drawn. For
    // example, "a\r\nb" gives "a" and "b", and a trailing line end gives an empty paragraph.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text[i] != u'\r' && text[i] != u'\n')
            continue;
        if (!drawParagraph(text.mid(start, i - start)))
            return false;
        // CR LF counts as one line end, so no empty paragraph appears between the two characters.
        if (i + 1 < n && text[i] == u'\r' && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return true;
}

bool PrintingPager::drawParagraph(const QString& paragraph)
{
    QTextLayout layout(paragraph, m_painter.font(), m_painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(m_tabStop);
    layout.setTextOption(option);
    const qreal width = qMax(1, m_rect.width());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Positions stay at zero here, and the vertical place is given when each line is drawn.
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();

    for (int i = 0; i < layout.lineCount(); ++i) {
        // A page always takes at least one line, so a rectangle lower than a
        // line still moves on.
        if (m_used > 0 && m_used + m_lineHeight > m_rect.height() && !newPage())
            return false;
        // Example: in a 2700-pixel rectangle with 50-pixel lines, 54 lines fit and the 55th goes
        // to a new page.
        layout.lineAt(i).draw(&m_painter, QPointF(m_rect.left(), m_rect.top() + m_used));
        m_used += m_lineHeight;
    }
    return true;
}
