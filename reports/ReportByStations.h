#pragma once

#include <memory>
#include <report/Report.h>

class QWidget;
class TMainDataModule;

// The report by stations: its parameters and its runs, on the data module's datasets and its
// template frxReport1.
class ReportByStations
{
public:
    // The station numbers From and To, and the first and last month of the season.
    static void setParameters(TMainDataModule& module, int stationFrom, int stationTo, int month1,
                              int month2);
    // Builds the report in the modal preview; returns when the preview has been closed.
    static void show(TMainDataModule& module, QWidget* parent);
    // Builds the report's pages at once, as the preview would show them; `progress` follows the
    // build and may give it up by throwing.
    static std::shared_ptr<const report::PreparedReport>
    prepare(TMainDataModule& module, const report::Report::BuildProgress& progress = {});
};
