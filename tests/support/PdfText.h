#pragma once
// The text of a printed PDF as poppler's pdftotext reads it (one page, or
// all with page 0): an independent reader of what a print wrote.

#include <QProcess>
#include <QStringList>

#include <string>

namespace qbtest {

inline std::string PdfText(const std::string& path, int page = 0)
{
    QStringList args;
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << QString::fromStdString(path) << "-";
    QProcess tool;
    tool.start("pdftotext", args);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return "<pdftotext failed>";
    return tool.readAllStandardOutput().toStdString();
}

} // namespace qbtest
