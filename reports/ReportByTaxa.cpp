/*
 * Sets the query parameters of the report by taxa and runs its template. The station bounds go to
 * dtsReport10, while the taxon and the months go to dtsReport21. chooseTaxon() positions the taxa
 * list dtsReport20 on the chosen taxon, which the report reads from that list.
 */
#include "ReportByTaxa.h"

#include "ReportTemplates.h"

#include <MainDataModule.h>
#include <report/Report.h>

void ReportByTaxa::setParameters(TMainDataModule& module, int stationFrom, int stationTo, qint32 taxonId,
                                 int month1, int month2)
{
    module.dtsReport10->setParamValue(QStringLiteral("ST_1"), stationFrom);
    module.dtsReport10->setParamValue(QStringLiteral("ST_2"), stationTo);
    module.dtsReport21->setParamValue(QStringLiteral("TAXON"), taxonId);
    module.dtsReport21->setParamValue(QStringLiteral("MONTH1"), month1);
    module.dtsReport21->setParamValue(QStringLiteral("MONTH2"), month2);
}

// The list is opened if it was closed, then moved to the row whose ID is `taxonId`. When no row
// matches, the list is closed and false is returned, so the report finds no current taxon.
bool ReportByTaxa::chooseTaxon(TMainDataModule& module, qint32 taxonId)
{
    db::DataSet* taxa = module.dtsReport20;
    if (!taxa->isActive())
        taxa->open();
    if (taxa->locate(QStringLiteral("ID"), taxonId))
        return true;
    taxa->close();
    return false;
}

void ReportByTaxa::show(TMainDataModule& module, QWidget* parent)
{
    ReportTemplates::use();
    module.frxReport2->showReport(parent);
}

std::shared_ptr<const report::PreparedReport>
ReportByTaxa::prepare(TMainDataModule& module, const report::Report::BuildProgress& progress)
{
    ReportTemplates::use();
    return module.frxReport2->prepareReport(progress);
}
