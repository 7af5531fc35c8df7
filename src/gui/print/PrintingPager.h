#pragma once
// Lays plain text out in the text rectangle of a printed page and draws it
// line by line, going on to a new page whenever the next line would cross the
// bottom of the rectangle: nothing is clipped away.

#include <QRect>
#include <QString>

class QPainter;
class QPrinter;

class PrintingPager {
public:
    // painter is active on printer and its first page is open.
    PrintingPager(QPainter& painter, QPrinter& printer, const QRect& textRect);

    // Draws text below what is already on the page, every character as it is
    // ("&" included): word wrap within the rectangle width (a word wider than
    // a line is broken), tabs expanded, CR LF, CR or LF end a line.
    // False when a new page could not be started.
    bool drawText(const QString& text);

    // Ends the page and opens the next one, empty. False when that fails.
    bool newPage();

    int usedHeight() const { return m_used; }
    int lineHeight() const { return m_lineHeight; }
    int pageCount() const { return m_pages; }

private:
    bool drawParagraph(const QString& paragraph);

    QPainter& m_painter;
    QPrinter& m_printer;
    QRect m_rect;
    int m_lineHeight;
    qreal m_tabStop;
    int m_used = 0;
    int m_pages = 1;
};
