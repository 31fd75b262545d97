/*
 * Runs one report request to a PDF. The output is checked, the database is opened for reports, the
 * report by stations or by taxa is built, and the prepared pages are written through the module's
 * PDF exporter. The two progress callbacks wrap ProgressLog's and also poll for a pending
 * termination signal: while building, one throws, and while writing, one returns false. Any
 * std::exception, signals included, ends as one message line and ExitFailure.
 */
#include "ReportCommand.h"

#include "ProgressLog.h"
#include "TaxonLookup.h"
#include "ToolError.h"
#include "ToolMessages.h"

#include <DialogReportParams.h>
#include <MainDataModule.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <ReportByStations.h>
#include <ReportByTaxa.h>
#include <db/Error.h>
#include <db/Field.h>
#include <fb/TerminationSignals.h>
#include <report/PreparedReport.h>

namespace {

// Told before the report is built rather than after. A PDF written over the database would end
// the collection.
void checkOutput(const QString& output)
{
    const QFileInfo file(output);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw ToolError(
            QStringLiteral("Can't write the file %1: the folder %2 isn't there or can't be written")
                .arg(output, folder.filePath()));
    const QFileInfo database(TMainDataModule::databaseName());
    // canonicalFilePath is empty for a missing file, so both must exist before they are compared;
    // an output not yet made can't be the database.
    if (database.exists() && file.exists() && database.canonicalFilePath() == file.canonicalFilePath())
        throw ToolError(QStringLiteral("-o names the database itself: %1").arg(output));
}

QString range(const ReportRequest& request)
{
    return QStringLiteral("%1, stations %2 to %3")
        .arg(TDialogReportParams::seasonText(request.season))
        .arg(request.stationFrom)
        .arg(request.stationTo);
}

std::shared_ptr<const report::PreparedReport> buildByStations(TMainDataModule& module,
                                                              const ReportRequest& request,
                                                              const report::Report::BuildProgress& progress)
{
    // SeasonMonths.at throws std::out_of_range for a season past its end, which run() reports like
    // any other failure.
    const TSeasonMonths months = SeasonMonths.at(size_t(request.season));
    ToolMessages::line(QStringLiteral("building the report by stations: %1").arg(range(request)));
    ReportByStations::setParameters(module, request.stationFrom, request.stationTo, months.MONTH1,
                                    months.MONTH2);
    return ReportByStations::prepare(module, progress);
}

std::shared_ptr<const report::PreparedReport> buildByTaxa(TMainDataModule& module,
                                                          const ReportRequest& request,
                                                          const report::Report::BuildProgress& progress)
{
    const qint32 taxon = TaxonLookup::find(*module.dtsReport20, request.taxon);
    // The list stays on the taxon, as the dialog leaves it, for the title to name it.
    if (!ReportByTaxa::chooseTaxon(module, taxon))
        throw ToolError(QStringLiteral("the taxon %1 left the list while it was read").arg(taxon));
    // Read only now, with the list on the chosen taxon.
    const QString name = module.dtsReport20->field(QStringLiteral("TAXON"))->asString();
    const TSeasonMonths months = SeasonMonths.at(size_t(request.season));
    ToolMessages::line(QStringLiteral("building the report by taxa: %1 (ID %2), %3")
                           .arg(name)
                           .arg(taxon)
                           .arg(range(request)));
    ReportByTaxa::setParameters(module, request.stationFrom, request.stationTo, taxon, months.MONTH1,
                                months.MONTH2);
    return ReportByTaxa::prepare(module, progress);
}

} // namespace

int ReportCommand::run(const ReportRequest& request)
{
    int received = 0;
    // Latches the first signal taken, so later calls stay true and the message can name it without
    // takePending being asked again.
    const auto stopped = [&received] {
        if (received == 0)
            received = fb::TerminationSignals::takePending();
        return received != 0;
    };
    const auto stoppedError = [&received] {
        return ToolError(QStringLiteral("stopped by signal %1; nothing was written").arg(received));
    };
    try {
        checkOutput(request.output);
        ToolMessages::line(QStringLiteral("reading %1").arg(TMainDataModule::databaseName()));
        TMainDataModule module(TMainDataModule::Opening::ReportsOnly);
        ProgressLog progress;
        const report::Report::BuildProgress building =
            [&, told = progress.building()](const report::PreparedReport& pagesSoFar) {
                if (stopped())
                    throw stoppedError();
                told(pagesSoFar);
            };
        const std::shared_ptr<const report::PreparedReport> pages =
            request.kind == ReportRequest::Kind::ByTaxa ? buildByTaxa(module, request, building)
                                                        : buildByStations(module, request, building);
        progress.built(pages->pageCount());
        const report::PdfExport::Progress writing = [&, told = progress.writing()](int done, int total) {
            // Once stopped, told isn't called, and returning false makes the exporter give up.
            return !stopped() && told(done, total);
        };
        if (!module.frxPDFExport1->write(*pages, report::PageRange::all(pages->pageCount()), request.output,
                                         writing))
            throw received ? stoppedError()
                           : ToolError(QStringLiteral("the PDF file was given up; nothing was written"));
        progress.written(pages->pageCount(), request.output);
        return 0;
    } catch (const std::exception& error) {
        // Signals, ToolErrors and database errors all end here as one line and ExitFailure.
        ToolMessages::line(db::errorText(error));
        return ExitFailure;
    }
}
