#include "InstanceRegistration.h"
#include "VelmarApplication.h"

#include <csignal>
#include <db/Separators.h>
#include <fb/ShutdownDeadline.h>
#include <fb/TerminationSignals.h>

int main(int argc, char* argv[])
{
    // Before Qt or the database client can start a thread: every thread inherits the mask.
    fb::TerminationSignals::block();
    // A write to a display whose server has gone fails as a broken connection, which ends the run
    // by its ordered shutdown, instead of ending the process silently by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    db::useProgramSeparators();
    VelmarApplication app(argc, argv);
    const InstanceRegistration registration(QCoreApplication::applicationFilePath());
    const int status = app.run();
    // What is left of the end (the application object, the client library's exit handlers) is
    // bounded as the ordered shutdown was.
    fb::ShutdownDeadline::start();
    return status;
}
