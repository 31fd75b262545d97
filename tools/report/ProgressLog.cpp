/*
 * Times a run and writes progress lines at most once per PageStep pages. building() and writing()
 * hand out callbacks that report every step, and built() and written() report the totals. built()
 * restarts the clock, so the second time covers writing alone.
 */
#include "ProgressLog.h"

#include "ToolMessages.h"

#include <QDir>
#include <report/PreparedReport.h>

ProgressLog::ProgressLog()
{
    m_clock.start();
}

QString ProgressLog::seconds() const
{
    return QString::number(m_clock.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" s");
}

report::Report::BuildProgress ProgressLog::building()
{
    m_told = 0;
    // The callback holds this, so the ProgressLog must outlive the build.
    return [this](const report::PreparedReport& pages) {
        // A page is told once it is full, that is once the next one has begun.
        const int full = pages.pageCount() - 1;
        if (full >= m_told + PageStep) {
            // Rounds down to a step: 120 pages give full 119 and report "100 pages built".
            m_told = full - full % PageStep;
            ToolMessages::line(QStringLiteral("%1 pages built").arg(m_told));
        }
    };
}

void ProgressLog::built(int pages)
{
    ToolMessages::line(QStringLiteral("%1 pages built in %2").arg(pages).arg(seconds()));
    m_clock.restart();
}

report::PdfExport::Progress ProgressLog::writing()
{
    return [](int done, int total) {
        if (done % PageStep == 0 && done < total)
            ToolMessages::line(QStringLiteral("%1 of %2 pages written").arg(done).arg(total));
        return true;
    };
}

void ProgressLog::written(int pages, const QString& file)
{
    ToolMessages::line(QStringLiteral("%1 pages written to %2 in %3")
                           .arg(pages)
                           .arg(QDir::toNativeSeparators(file), seconds()));
}
