#pragma once

#include <QElapsedTimer>
#include <report/PdfExport.h>
#include <report/Report.h>

// The progress lines of a run on standard error: a line each time another PageStep pages have
// been built or written, and one when either is done.
class ProgressLog
{
public:
    static constexpr int PageStep = 50;

    ProgressLog();

    report::Report::BuildProgress building();
    void built(int pages);
    report::PdfExport::Progress writing();
    void written(int pages, const QString& file);

private:
    QString seconds() const;

    QElapsedTimer m_clock;
    int m_told = 0;
};
