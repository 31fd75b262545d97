#include "ReportTemplates.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initReportTemplates()
{
    Q_INIT_RESOURCE(report_templates);
}

void ReportTemplates::use()
{
    static const bool done = (initReportTemplates(), true);
    Q_UNUSED(done);
}
