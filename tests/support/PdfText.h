#pragma once
// What a test print put on paper: the pages of a PDF as pdftotext lays them out.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// One string per page, "fi" ligatures undone; empty when the file cannot be read.
inline std::vector<QString> PdfPages(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << pdf.toStdString();
    QString all = QString::fromUtf8(p.readAllStandardOutput());
    all.replace(QChar(0xFB01), "fi");
    std::vector<QString> pages;
    for (const QString& page : all.split(u'\f'))
        pages.push_back(page);
    if (!pages.empty() && pages.back().trimmed().isEmpty())
        pages.pop_back(); // after the last form feed
    return pages;
}

// The whole text of a PDF, its pages one after another.
inline QString PdfText(const QString& pdf)
{
    QString all;
    for (const QString& page : PdfPages(pdf))
        all += page;
    return all;
}
