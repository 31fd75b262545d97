#pragma once

#include <QtGlobal>
#include <memory>
#include <report/Report.h>

class QWidget;
class TMainDataModule;

// The report by taxa: its parameters and its runs, on the data module's datasets and its template
// frxReport2. The title names the current taxon of the list dtsReport20, which dialog 2 leaves
// open on the chosen taxon (chooseTaxon() does the same without the dialog); the report's data
// links close the list once it has been built.
class ReportByTaxa
{
public:
    // The station numbers From and To, the taxon's ID, and the first and last month of the season.
    static void setParameters(TMainDataModule& module, int stationFrom, int stationTo, qint32 taxonId,
                              int month1, int month2);
    // Opens the taxon list on `taxonId`; false, with the list closed, when the list doesn't hold it.
    static bool chooseTaxon(TMainDataModule& module, qint32 taxonId);
    // Builds the report in the modal preview; returns when the preview has been closed.
    static void show(TMainDataModule& module, QWidget* parent);
    // Builds the report's pages at once, as the preview would show them; `progress` follows the
    // build and may give it up by throwing.
    static std::shared_ptr<const report::PreparedReport>
    prepare(TMainDataModule& module, const report::Report::BuildProgress& progress = {});
};
