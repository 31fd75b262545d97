// velmar-report: the program's zooplankton reports written straight to PDF files, with no window.

#include "ReportCommand.h"
#include "ReportCommandLine.h"
#include "ToolMessages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <db/Separators.h>
#include <fb/TerminationSignals.h>

int main(int argc, char* argv[])
{
    // Before Qt or the database client can start a thread, so that every thread holds them back.
    fb::TerminationSignals::block();
    ToolMessages::takeQtMessages();
    db::useProgramSeparators();
    // A wrong command line is told before Qt's platform starts.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ReportCommandLine commandLine;
    if (const std::optional<int> status = commandLine.parse(arguments))
        return *status;

    // Fonts and PDF pages need a platform of Qt's, and no display is to be used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmar-report"));
    return ReportCommand::run(commandLine.request());
}
