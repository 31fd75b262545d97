// The program, driven through standard input by a test (PeerDriver): the same start-up, windows
// and data module as the real one, run as a process of its own, usually off screen.
#include "PeerDriver.h"
#include "VelmarApplication.h"

#include <db/Separators.h>

int main(int argc, char* argv[])
{
    db::useProgramSeparators();
    VelmarApplication app(argc, argv);
    PeerDriver driver;
    driver.listen();
    return app.run();
}
