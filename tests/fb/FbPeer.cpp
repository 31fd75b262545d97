// fb_peer DATABASE insert ID TEXT   inserts a row into T and commits
// fb_peer DATABASE text ID          prints the text of row ID (read committed)
// fb_peer DATABASE root             prints the engine root this process uses
// fb_peer DATABASE hold ID TEXT     inserts a row into T without committing, prints "holding",
//                                   and ends by its own clean-up on SIGINT, SIGTERM or SIGHUP
// fb_peer - stuck MILLISECONDS      starts the shutdown deadline and never ends by itself
// Exit code 0 on success; the error text goes to stderr.
#include "fb/Attachment.h"
#include "fb/Engine.h"
#include "fb/Error.h"
#include "fb/ShutdownDeadline.h"
#include "fb/Statement.h"
#include "fb/TerminationSignals.h"
#include "fb/Transaction.h"

#include <QCoreApplication>
#include <QTextStream>
#include <poll.h>
#include <unistd.h>

namespace {

// Returns the signal that asked this process to end.
int waitForTermination()
{
    pollfd descriptor{fb::TerminationSignals::descriptor(), POLLIN, 0};
    int signalNumber = 0;
    while (!(signalNumber = fb::TerminationSignals::takePending()))
        ::poll(&descriptor, 1, -1);
    return signalNumber;
}

} // namespace

int main(int argc, char** argv)
{
    // A helper process behaves as the program does: no thread ever sees the three signals.
    fb::TerminationSignals::block();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: fb_peer DATABASE insert ID TEXT | text ID | root | hold ID TEXT | - stuck MS\n";
        return 2;
    }
    try {
        const QString command = args[2];
        if (command == u"root") {
            fb::Engine::prepare();
            out << fb::Engine::rootDirectory() << '\n';
            return 0;
        }
        if (command == u"stuck" && args.size() == 4) {
            fb::ShutdownDeadline::start(std::chrono::milliseconds(args[3].toInt()));
            for (;;)
                ::pause();
        }
        fb::ConnectionParams params;
        params.database = args[1];
        params.password = QStringLiteral("plumbline");
        fb::Attachment attachment = fb::Attachment::attach(params);
        if (command == u"insert" && args.size() == 5) {
            fb::Transaction write(attachment);
            fb::Statement insert(attachment, write, QStringLiteral("INSERT INTO T (ID, S) VALUES (?, ?)"));
            insert.execute(write, {args[3].toInt(), args[4]});
            write.commit();
        } else if (command == u"hold" && args.size() == 5) {
            fb::Transaction write(attachment);
            fb::Statement insert(attachment, write, QStringLiteral("INSERT INTO T (ID, S) VALUES (?, ?)"));
            insert.execute(write, {args[3].toInt(), args[4]});
            out << "holding" << Qt::endl;
            const int signalNumber = waitForTermination();
            err << fb::TerminationSignals::name(signalNumber) << '\n';
            write.rollback();
        } else if (command == u"text" && args.size() == 4) {
            fb::Transaction read(attachment,
                                 fb::TransactionOptions().setIsolation(fb::Isolation::ReadCommitted));
            fb::Statement select(attachment, read, QStringLiteral("SELECT S FROM T WHERE ID = ?"));
            const auto row = select.execute(read, {args[3].toInt()});
            if (!row)
                return 1;
            out << row->at(0).toString() << '\n';
        } else {
            err << "unknown command\n";
            return 2;
        }
        attachment.detach();
        return 0;
    } catch (const fb::Error& e) {
        err << e.fullMessage() << '\n';
        return 3;
    }
}
