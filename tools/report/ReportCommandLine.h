#pragma once

#include "ReportRequest.h"

#include <QStringList>
#include <optional>

// velmar-report's command line:
//   velmar-report by-stations --season 1|2|3 --from N --to N -o FILE.pdf
//   velmar-report by-taxa --taxon ID|NAME --season 1|2|3 --from N --to N -o FILE.pdf
// Seasons are numbered from 1 in the dialogs' order; station numbers go from 0 to 114.
class ReportCommandLine
{
public:
    static constexpr int ExitUsage = 2;

    // Parses `arguments` (the program's name first). Returns the exit status when the run must end
    // here (the usage shown, or a wrong command line told in one line on stderr).
    std::optional<int> parse(const QStringList& arguments);

    const ReportRequest& request() const { return m_request; }

    static QString usage();

private:
    ReportRequest m_request;
};
