#pragma once
// The text of a printed PDF as pdftotext lays it out (poppler-utils), "fi" ligatures undone.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

inline QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << pdf.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
}
