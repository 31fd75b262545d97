#pragma once

#include <QStringList>

namespace exchange {

// The data exchange commands of velmar-db: export dwca, export matrix, import plankton, backup
// and restore. Each parses its own arguments and answers --help.
class ExchangeCommands
{
public:
    static constexpr int exitSuccess = 0;
    static constexpr int exitFailure = 1;
    static constexpr int exitUsage = 2;
    static constexpr int exitRejected = 3;

    static bool handles(const QString& command);
    // `arguments` starts with the command ("export", "import", "backup", "restore").
    static int run(const QStringList& arguments);
    // Ends the process after an exchange command, with the engine shut down in order.
    [[noreturn]] static void exit(int status);

private:
    static int dispatch(const QStringList& arguments);
};

} // namespace exchange
