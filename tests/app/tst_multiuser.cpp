// Two copies of the program on one collection, as real processes: on one file through the
// embedded engine, and through a Firebird server of the suite's own. One user's edit holds the
// sample card's row, the other's edit is refused at once with the database's message and loses
// nothing; one user's stored change is kept and seen by the other. Through the server also: the
// database tool, refused logins and unknown hosts, and a server that goes away meanwhile. On
// one file also: the database tool and the report tool beside a running program.

#include "FirebirdServer.h"
#include "OneSample.h"
#include "PdfText.h"
#include "ProgramPeer.h"
#include "SqlProbe.h"
#include "VelmarDatabase.h"

#include <QtTest>
#include <memory>

namespace {

// A count in the sample, so that the report by stations lists its layer.
const QString Counted =
    OneSample + QStringLiteral("INSERT INTO PLANKTON (ID, SAMPLE, TAXON, ABUNDANCE, BIOMASS) "
                               "SELECT 1, 1101, MIN(ID), 120, 6.5 FROM TAXONS_P;\n");
const QString HeldMessage = QStringLiteral("Another user is editing this record.");
const QString LostMessage = QStringLiteral("The connection to the database was lost.");

} // namespace

class TestMultiUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void twoUsersOnOneSample_data();
    void twoUsersOnOneSample();
    void databaseToolWorksBesideTheProgram();
    void databaseToolWorksThroughTheServer_data();
    void databaseToolWorksThroughTheServer();
    void exchangeCommandsWorkThroughTheServer_data();
    void exchangeCommandsWorkThroughTheServer();
#ifdef VELMAR_REPORT_TOOL
    void reportToolWorksThroughTheServer_data();
    void reportToolWorksThroughTheServer();
#endif
    void refusedConnectionShowsTheDatabasesMessage_data();
    void refusedConnectionShowsTheDatabasesMessage();
    void serverGoingAwayLosesNothing();

private:
    // A database on the suite's server, with the sample the tests edit; its connection string.
    QString serverDatabase(const QString& name, const QString& script = OneSample);
#ifdef VELMAR_REPORT_TOOL
    // Runs the report by stations of the spring season on `database` into `file`.
    int runReport(const QString& database, const QString& file, QString* output,
                  const QString& password = FirebirdServer::password());
#endif
    fb::ConnectionParams serverParams(const QString& connection) const;
    // The program on `database`, in edit mode, showing the sample; nullptr after a failed check.
    ProgramPeer* startEditing(const QString& database, const QString& workingDir);
    // Waits until a command answers `expected`.
    static bool answers(ProgramPeer* peer, const QStringList& command, const QString& expected);
    // Runs a tool of ours (velmar-db by default) with this server's login; its exit status, or
    // -1 when it didn't end in time.
    int runTool(const QStringList& arguments, QString* output,
                const QString& program = QStringLiteral(VELMAR_DB_TOOL),
                const QProcessEnvironment& environment = {});

    FirebirdServer m_server;
    QString m_serverError;
    std::unique_ptr<VelmarDatabase> m_file;
    std::vector<std::unique_ptr<ProgramPeer>> m_peers;
};

void TestMultiUser::initTestCase()
{
    // The server of this suite; without it only the embedded cases run, and its tests fail
    // with the reason.
    if (!m_server.start(&m_serverError))
        qWarning("%s", qPrintable(m_serverError));
}

void TestMultiUser::cleanupTestCase()
{
    m_server.kill();
}

void TestMultiUser::cleanup()
{
    for (auto& peer : m_peers)
        if (peer->isRunning() && peer->quit() != 0)
            peer->kill();
    m_peers.clear();
    m_file.reset();
}

bool TestMultiUser::answers(ProgramPeer* peer, const QStringList& command, const QString& expected)
{
    return QTest::qWaitFor([&] { return peer->run(command).text == expected; }, 10000);
}

fb::ConnectionParams TestMultiUser::serverParams(const QString& connection) const
{
    fb::ConnectionParams params;
    params.database = connection;
    params.user = FirebirdServer::user();
    params.password = FirebirdServer::password();
    return params;
}

int TestMultiUser::runTool(const QStringList& arguments, QString* output, const QString& program,
                           const QProcessEnvironment& environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment.isEmpty() ? m_server.clientEnvironment() : environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForFinished(120000)) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    *output = QString::fromLocal8Bit(tool.readAll());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

QString TestMultiUser::serverDatabase(const QString& name, const QString& script)
{
    const QString connection = m_server.connectionString(m_server.dataPath(name));
    QString output;
    if (runTool({QStringLiteral("create"), connection}, &output) != 0) {
        qWarning("%s", qPrintable(output));
        return {};
    }
    fb::Attachment db = fb::Attachment::attach(serverParams(connection));
    fb::Script(script).run(db);
    db.detach();
    return connection;
}

ProgramPeer* TestMultiUser::startEditing(const QString& database, const QString& workingDir)
{
    auto peer = std::make_unique<ProgramPeer>();
    QProcessEnvironment environment = m_server.clientEnvironment();
    environment.insert(QStringLiteral("VELMAR_DATABASE"), database);
    if (!peer->start(environment, workingDir)) {
        qWarning("The program didn't start: %s %s", qPrintable(peer->nextBox(0)),
                 qPrintable(peer->diagnostics()));
        return nullptr;
    }
    ProgramPeer* started = peer.get();
    m_peers.push_back(std::move(peer));
    if (started->run({QStringLiteral("press"), QStringLiteral("tbtnEdit")}).text != u"1" ||
        !answers(started, {QStringLiteral("field"), QStringLiteral("dtsSamples1"), QStringLiteral("ID")},
                 QStringLiteral("1101")))
        return nullptr;
    return started;
}

void TestMultiUser::twoUsersOnOneSample_data()
{
    QTest::addColumn<bool>("throughServer");
    QTest::newRow("one file") << false;
    QTest::newRow("server") << true;
}

void TestMultiUser::twoUsersOnOneSample()
{
    QFETCH(bool, throughServer);
    QString database;
    fb::ConnectionParams params;
    QTemporaryDir workingDir;
    if (throughServer) {
        QVERIFY2(m_server.isRunning(), qPrintable(m_serverError));
        database = serverDatabase(QStringLiteral("two-users.fdb"));
        QVERIFY(!database.isEmpty());
        params = serverParams(database);
    } else {
        m_file = std::make_unique<VelmarDatabase>(OneSample);
        database = m_file->path();
        params = m_file->params();
    }
    ProgramPeer* first = startEditing(database, workingDir.path());
    QVERIFY(first);
    ProgramPeer* second = startEditing(database, workingDir.path());
    QVERIFY(second);

    const QString temperature = second->run({"text", "edtTemperature1"}).text;
    const QString salinity = second->run({"field", "dtsSamples1", "SALINITY"}).text;
    QVERIFY(!temperature.isEmpty() && !salinity.isEmpty());

    // The first user types a salinity: the row is held.
    QCOMPARE(first->run({"type", "edtSalinity1", "17.5"}).text, QStringLiteral("17.5"));
    QCOMPARE(first->run({"state", "dtsSamples1"}).text, QStringLiteral("Edit"));

    // The second user's first key is refused at once, while the first still edits, with the
    // plain sentence and the database's own text after it.
    const int typing = second->send({"type", "edtTemperature1", "4.25"});
    const QString box = second->nextBox();
    QVERIFY2(box.startsWith(HeldMessage), qPrintable(box));
    QVERIFY2(box.contains(QStringLiteral("concurrent transaction number")), qPrintable(box));
    QCOMPARE(first->run({"state", "dtsSamples1"}).text, QStringLiteral("Edit"));
    QCOMPARE(second->closeBox(), box);
    QCOMPARE(second->reply(typing).text, QStringLiteral("interrupted"));
    QCOMPARE(second->run({"state", "dtsSamples1"}).text, QStringLiteral("Browse"));
    QCOMPARE(second->run({"text", "edtTemperature1"}).text, temperature);
    QCOMPARE(second->run({"field", "dtsSamples1", "SALINITY"}).text, salinity);

    // The first user saves; the second now edits the row and starts from what is stored, so
    // the salinity is not put back when the temperature is saved.
    first->run({"click", "dbnSamples1", "nbPost"});
    QCOMPARE(first->run({"state", "dtsSamples1"}).text, QStringLiteral("Browse"));
    const QString storedSalinity = first->run({"field", "dtsSamples1", "SALINITY"}).text;
    QCOMPARE(second->run({"type", "edtTemperature1", "4.25"}).text, QStringLiteral("4.25"));
    QCOMPARE(second->run({"text", "edtSalinity1"}).text, storedSalinity);
    second->run({"click", "dbnSamples1", "nbPost"});
    QCOMPARE(second->run({"state", "dtsSamples1"}).text, QStringLiteral("Browse"));
    QCOMPARE(second->nextBox(0), QString());

    const QList<QVariantList> stored = sqlprobe::rows(
        params, QStringLiteral("SELECT SALINITY, TEMPERATURE FROM SAMPLES_PL WHERE ID = 1101"));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().at(0).toDouble(), 17.5);
    QCOMPARE(stored.first().at(1).toDouble(), 4.25);

    // The first user's next read shows the second user's change.
    first->run({"click", "dbnSamples1", "nbRefresh"});
    QCOMPARE(first->run({"text", "edtTemperature1"}).text,
             second->run({"field", "dtsSamples1", "TEMPERATURE"}).text);
    QVERIFY(first->run({"text", "edtTemperature1"}).text != temperature);
}

void TestMultiUser::databaseToolWorksBesideTheProgram()
{
    m_file = std::make_unique<VelmarDatabase>(Counted);
    QTemporaryDir workingDir;
    ProgramPeer* user = startEditing(m_file->path(), workingDir.path());
    QVERIFY(user);
    // One change stored, another still in edit: the row is held while the tool works.
    QCOMPARE(user->run({"type", "edtSalinity1", "17.5"}).text, QStringLiteral("17.5"));
    user->run({"click", "dbnSamples1", "nbPost"});
    QCOMPARE(user->run({"type", "edtTemperature1", "4.25"}).text, QStringLiteral("4.25"));
    QCOMPARE(user->run({"state", "dtsSamples1"}).text, QStringLiteral("Edit"));

    // A backup taken meanwhile holds what was stored, and not the edit in progress.
    QTemporaryDir out;
    QString output;
    QCOMPARE(runTool({"backup", m_file->path(), out.filePath("collection.fbk")}, &output), 0);
    QCOMPARE(runTool({"restore", out.filePath("collection.fbk"), out.filePath("restored.fdb")}, &output), 0);
    fb::ConnectionParams restored = m_file->params();
    restored.database = out.filePath(QStringLiteral("restored.fdb"));
    const QList<QVariantList> kept = sqlprobe::rows(
        restored, QStringLiteral("SELECT SALINITY, TEMPERATURE FROM SAMPLES_PL WHERE ID = 1101"));
    QCOMPARE(kept, (QList<QVariantList>{{17.5, 3.0}}));
    QCOMPARE(runTool({"export", "dwca", m_file->path(), out.filePath("archive.zip")}, &output), 0);
    QVERIFY2(QFileInfo(out.filePath("archive.zip")).size() > 0, qPrintable(output));
#ifdef VELMAR_REPORT_TOOL
    QCOMPARE(runReport(m_file->path(), out.filePath("stations.pdf"), &output), 0);
    QVERIFY2(pdftext::pages(out.filePath("stations.pdf")).join(u'\n').contains(QStringLiteral("10.04.2010")),
             qPrintable(output));
#endif

    // The program goes on as before: its edit is stored.
    user->run({"click", "dbnSamples1", "nbPost"});
    QCOMPARE(user->nextBox(0), QString());
    QCOMPARE(user->run({"state", "dtsSamples1"}).text, QStringLiteral("Browse"));
    QCOMPARE(sqlprobe::rows(m_file->params(),
                            QStringLiteral("SELECT SALINITY, TEMPERATURE FROM SAMPLES_PL WHERE ID = 1101")),
             (QList<QVariantList>{{17.5, 4.25}}));
}

void TestMultiUser::databaseToolWorksThroughTheServer_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("address") << QStringLiteral("127.0.0.1");
    QTest::newRow("localhost") << QStringLiteral("localhost");
}

void TestMultiUser::databaseToolWorksThroughTheServer()
{
    QFETCH(QString, host);
    QVERIFY2(m_server.isRunning(), qPrintable(m_serverError));
    const QString path = m_server.dataPath(QStringLiteral("tool-%1.fdb").arg(host));
    const QString connection = m_server.connectionString(path, host);
    QString output;
    QCOMPARE(runTool({QStringLiteral("create"), connection}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("TAXONS_P")), qPrintable(output));
    // Made by the server: the file is in its folder and holds the reference lists.
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(
        sqlprobe::value(serverParams(connection), QStringLiteral("SELECT COUNT(*) FROM TAXONS_P")).toInt() >
        0);

    // An existing database is never overwritten, on a server either.
    QCOMPARE(runTool({QStringLiteral("create"), connection}, &output), 1);
}

void TestMultiUser::exchangeCommandsWorkThroughTheServer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("written");
    QTest::newRow("export dwca") << QStringList{"export", "dwca", "%db", "%out/archive.zip"} << "archive.zip";
    QTest::newRow("export matrix") << QStringList{"export",    "matrix",    "%db", "--plankton",
                                                  "--measure", "abundance", "-o",  "%out/matrix.csv"}
                                   << "matrix.csv";
    QTest::newRow("backup") << QStringList{"backup", "%db", "%out/collection.fbk"} << "collection.fbk";
}

void TestMultiUser::exchangeCommandsWorkThroughTheServer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, written);
    QVERIFY2(m_server.isRunning(), qPrintable(m_serverError));
    const QString database = serverDatabase(QStringLiteral("exchange-%1.fdb").arg(QTest::currentDataTag()));
    QVERIFY(!database.isEmpty());
    QTemporaryDir out;
    arguments.replaceInStrings(QStringLiteral("%db"), database);
    arguments.replaceInStrings(QStringLiteral("%out"), out.path());
    QString output;
    QCOMPARE(runTool(arguments, &output), 0);
    QVERIFY2(QFileInfo(out.filePath(written)).size() > 0, qPrintable(output));
}

#ifdef VELMAR_REPORT_TOOL
void TestMultiUser::reportToolWorksThroughTheServer_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("report by stations")
        << FirebirdServer::password() << 0 << QStringLiteral("pages written to");
    QTest::newRow("wrong password") << QStringLiteral("not-the-password") << 1
                                    << QStringLiteral("user name and password are not defined");
}

int TestMultiUser::runReport(const QString& database, const QString& file, QString* output,
                             const QString& password)
{
    QProcessEnvironment environment = m_server.clientEnvironment();
    environment.insert(QStringLiteral("VELMAR_DATABASE"), database);
    environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    return runTool({"by-stations", "--season", "1", "--from", "0", "--to", "114", "-o", file}, output,
                   QStringLiteral(VELMAR_REPORT_TOOL), environment);
}

void TestMultiUser::reportToolWorksThroughTheServer()
{
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, message);
    QVERIFY2(m_server.isRunning(), qPrintable(m_serverError));
    const QString database = serverDatabase(QStringLiteral("report-%1.fdb").arg(status), Counted);
    QVERIFY(!database.isEmpty());
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("stations.pdf"));
    QString output;
    QCOMPARE(runReport(database, file, &output, password), status);
    QVERIFY2(output.contains(message), qPrintable(output));
    // The sample's visit is on the report; a refused run leaves no file.
    const QString pages = pdftext::pages(file).join(QLatin1Char('\n'));
    QVERIFY2(pages.contains(QStringLiteral("10.04.2010")) == (status == 0), qPrintable(pages));
}
#endif

void TestMultiUser::refusedConnectionShowsTheDatabasesMessage_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << QStringLiteral("127.0.0.1") << QStringLiteral("not-the-password")
                                    << QStringLiteral("user name and password are not defined");
    QTest::newRow("unknown host") << QStringLiteral("no-such-host.invalid") << FirebirdServer::password()
                                  << QStringLiteral("no-such-host.invalid");
}

void TestMultiUser::refusedConnectionShowsTheDatabasesMessage()
{
    QFETCH(QString, host);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QVERIFY2(m_server.isRunning(), qPrintable(m_serverError));
    const QString path = m_server.dataPath(QStringLiteral("refused.fdb"));
    QString output;
    if (!QFileInfo::exists(path))
        QCOMPARE(runTool({QStringLiteral("create"), m_server.connectionString(path)}, &output), 0);
    const QString database = m_server.connectionString(path, host);

    auto peer = std::make_unique<ProgramPeer>();
    QProcessEnvironment environment = m_server.clientEnvironment();
    environment.insert(QStringLiteral("VELMAR_DATABASE"), database);
    environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    QTemporaryDir workingDir;
    QVERIFY(!peer->start(environment, workingDir.path()));
    const QString box = peer->nextBox(0);
    QVERIFY2(box.contains(message), qPrintable(box + peer->diagnostics()));
    QCOMPARE(peer->closeBox(), box);
    QCOMPARE(peer->waitForExit(), 1);
}

void TestMultiUser::serverGoingAwayLosesNothing()
{
    QVERIFY2(m_server.isRunning(), qPrintable(m_serverError));
    const QString database = serverDatabase(QStringLiteral("going-away.fdb"));
    QVERIFY(!database.isEmpty());
    QTemporaryDir workingDir;
    ProgramPeer* user = startEditing(database, workingDir.path());
    QVERIFY(user);
    QCOMPARE(user->run({"type", "edtSalinity1", "17.5"}).text, QStringLiteral("17.5"));

    m_server.kill();
    const int saving = user->send({"click", "dbnSamples1", "nbPost"});
    const QString box = user->nextBox();
    QVERIFY2(box.startsWith(LostMessage), qPrintable(box));
    // The database's own text follows.
    QVERIFY2(!box.section(QStringLiteral("\n\n"), 1).trimmed().isEmpty(), qPrintable(box));
    user->closeBox();
    QVERIFY(user->reply(saving).answered);
    QCOMPARE(user->run({"state", "dtsSamples1"}).text, QStringLiteral("Edit"));
    QCOMPARE(user->run({"text", "edtSalinity1"}).text, QStringLiteral("17.5"));
    QCOMPARE(user->run({"field", "dtsSamples1", "SALINITY"}).text, QStringLiteral("17.50"));

    // Back again: the same Save stores the change, with no restart of the program.
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    user->run({"click", "dbnSamples1", "nbPost"});
    QCOMPARE(user->nextBox(0), QString());
    QCOMPARE(user->run({"state", "dtsSamples1"}).text, QStringLiteral("Browse"));
    QCOMPARE(sqlprobe::value(serverParams(database),
                             QStringLiteral("SELECT SALINITY FROM SAMPLES_PL WHERE ID = 1101"))
                 .toDouble(),
             17.5);
}

QTEST_MAIN(TestMultiUser)
#include "tst_multiuser.moc"
