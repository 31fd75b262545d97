#include "InstanceRegistration.h"
#include "VelmarApplication.h"

#include <db/Separators.h>
#include <fb/ShutdownDeadline.h>
#include <fb/TerminationSignals.h>

int main(int argc, char* argv[])
{
    // Before Qt or the database client can start a thread: every thread inherits the mask.
    fb::TerminationSignals::block();
    db::useProgramSeparators();
    VelmarApplication app(argc, argv);
    const InstanceRegistration registration(QCoreApplication::applicationFilePath());
    const int status = app.run();
    // What is left of the end (the application object, the client library's exit handlers) is
    // bounded as the ordered shutdown was.
    fb::ShutdownDeadline::start();
    return status;
}
