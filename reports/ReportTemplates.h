#pragma once

// The report templates are files of this folder compiled into the program as resources
// (":/reports/frxReport1.xml"). A static library's resources are registered by a call from
// code that is linked in: every road to a report goes through this first.
class ReportTemplates
{
public:
    static void use();
};
