/*
 * Sets the query parameters of the report by stations and runs its template. The station bounds go
 * to dtsReport10 and the month bounds to dtsReport11, so setParameters() must come before show()
 * or prepare() for a run to see them.
 */
#include "ReportByStations.h"

#include "ReportTemplates.h"

#include <MainDataModule.h>
#include <report/Report.h>

void ReportByStations::setParameters(TMainDataModule& module, int stationFrom, int stationTo, int month1,
                                     int month2)
{
    module.dtsReport10->setParamValue(QStringLiteral("ST_1"), stationFrom);
    module.dtsReport10->setParamValue(QStringLiteral("ST_2"), stationTo);
    module.dtsReport11->setParamValue(QStringLiteral("MONTH1"), month1);
    module.dtsReport11->setParamValue(QStringLiteral("MONTH2"), month2);
}

void ReportByStations::show(TMainDataModule& module, QWidget* parent)
{
    // ReportTemplates::use() runs before each build, in both show() and prepare().
    ReportTemplates::use();
    module.frxReport1->showReport(parent);
}

std::shared_ptr<const report::PreparedReport>
ReportByStations::prepare(TMainDataModule& module, const report::Report::BuildProgress& progress)
{
    ReportTemplates::use();
    return module.frxReport1->prepareReport(progress);
}
