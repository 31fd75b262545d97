/*
 * Drives the program as a child process on the virtual display and checks how it ends. perform()
 * starts the display once and keeps it across runs, takes a fingerprint of STATIONS_P, starts the
 * program, clicks it to the chosen moment and reads /proc to see that each thread blocks the
 * signals and that SIGPIPE is ignored. endRun() then sends the signal, drops the display, or does
 * both, and judges the exit, the run's TMPDIR and the engine's lock files. checkDatabase()
 * attaches, validates and compares the fingerprint. prepare() must succeed first: it makes the
 * scratch folders and records the engine root that runTool() hands to the tools.
 */
#include "SignalTrial.h"

#include "HeldSignals.h"
#include "SqlProbe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <fb/Engine.h>
#include <fb/Error.h>
#include <fb/TerminationSignals.h>
#include <sys/stat.h>

namespace {

// waitForWindow() compares these captions exactly with the window names the display reports, so a
// run whose caption differs fails with "never showed".
const QString MainCaption = QStringLiteral("Velmar Sea - zooplankton");
const QString StationDialogCaption = QStringLiteral("Statioin");
// The splash is told apart by this size alone, since waitForWindow() is given an empty caption for
// it.
const QSize SplashSize(276, 276);

// Places in the main window's client area (748 by 566 pixels, laid out by the program).
const QPoint EditButton(95, 13);
// A season row other than the current one, so the click changes the season and the stations grid
// must follow.
const QPoint SecondSeason(100, 143);
const QPoint StationsInsertButton(107, 230); // on the stations navigator in edit mode
const QPoint StationDepthCell(190, 287);     // the depth of a station row in the grid

// StartMilliseconds bounds each wait for a window or for main() to hold the signals.
// EndMilliseconds bounds both the wait for the end after the signal and the poll for the row lock.
constexpr int StartMilliseconds = 20000;
constexpr int EndMilliseconds = 10000;
// runTool() gives gfix ValidationMilliseconds and every other tool NewProcessMilliseconds.
constexpr int NewProcessMilliseconds = 10000;
constexpr int ValidationMilliseconds = 60000;

// describe() appends this phrase after the signal's name; a value outside the enum gives an empty
// phrase.
QString momentName(SignalTrial::Moment moment)
{
    switch (moment) {
    case SignalTrial::Moment::StartUp:
        return QStringLiteral("during start-up");
    case SignalTrial::Moment::Browsing:
        return QStringLiteral("while browsing");
    case SignalTrial::Moment::DialogOpen:
        return QStringLiteral("while a dialog is open");
    case SignalTrial::Moment::RowInEdit:
        return QStringLiteral("while a row is in edit");
    }
    return {};
}

} // namespace

SignalTrial::SignalTrial(fb::ConnectionParams database) : m_database(std::move(database)) {}

// Stops the display even when the last run left it up, so its server doesn't outlive the trial.
SignalTrial::~SignalTrial()
{
    m_display.stop();
}

// A run with signal 0 reads "display lost while ..." whatever loseDisplay holds. With both a
// signal and loseDisplay, the text is the signal's name followed by " and display lost" and the
// moment.
QString SignalTrial::describe(const Run& run)
{
    QString text =
        run.signalNumber ? fb::TerminationSignals::name(run.signalNumber) : QStringLiteral("display lost");
    if (run.signalNumber && run.loseDisplay)
        text += QStringLiteral(" and display lost");
    return text + QLatin1Char(' ') + momentName(run.moment);
}

bool SignalTrial::prepare(QString* error)
{
    // All tools are gathered before returning, so a single error names every one that is missing.
    QStringList missing = VirtualDisplay::missingTools();
    for (const char* tool : {"isql-fb", "gfix"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    if (!missing.isEmpty()) {
        *error = QStringLiteral("Missing: ") + missing.join(QLatin1Char(' '));
        return false;
    }
    // Qt expects its runtime folder to belong to the user with owner-only access, hence the
    // permissions set on "runtime".
    if (!m_scratch.isValid() || !QDir(m_scratch.path()).mkpath(QStringLiteral("tmp")) ||
        !QDir(m_scratch.path()).mkpath(QStringLiteral("runtime")) ||
        !QFile::setPermissions(QDir(m_scratch.path()).filePath(QStringLiteral("runtime")),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("No scratch folder");
        return false;
    }
    // The program, isql and gfix all reach the file through the test's engine configuration.
    m_engineRoot = fb::Engine::rootDirectory();
    return true;
}

SignalTrial::Result SignalTrial::perform(const Run& run, QRandomGenerator& random)
{
    Result result;
    // Only a run that lost the display leaves m_displayUp false, so the next perform() starts a
    // new display here.
    if (!m_displayUp) {
        QString error;
        if (!m_display.start(&error)) {
            result.failures << error;
            return result;
        }
        m_displayUp = true;
    }
    // Taken before the program starts, so checkDatabase() can see whether anything typed during
    // the run reached STATIONS_P.
    const QString before = fingerprint();
    // The argument is passed only for the two moments that need edit mode.
    QProcess* program = startProgram(run.moment == Moment::DialogOpen || run.moment == Moment::RowInEdit
                                         ? QStringList{QStringLiteral("kqx")}
                                         : QStringList{});
    QString failure;
    // A missed moment is recorded, but a program that still runs is signalled anyway, so the end
    // checks still happen.
    if (!reachMoment(program, run.moment, random, &failure))
        result.failures << failure;
    // The program has ended already, so there is nothing to signal; its merged output is quoted in
    // the failure.
    if (program->state() != QProcess::Running) {
        result.failures << QStringLiteral("the program ended before the signal: ") +
                               QString::fromLocal8Bit(program->readAll());
        delete program;
        return result;
    }
    // Checked at the moment itself, so threads started by then are included.
    const QString notHolding = threadsNotHoldingSignals(program->processId());
    if (!notHolding.isEmpty())
        result.failures << QStringLiteral("threads that don't hold the signals back: ") + notHolding;
    if (!ignoresBrokenPipes(program->processId()))
        result.failures << QStringLiteral("SIGPIPE is not ignored: a write to a lost display would end it");

    endRun(program, run, random, &result);
    delete program;
    // Runs even after a hung run was killed, so the attach and the validation see the file as the
    // run left it.
    checkDatabase(before, &result.failures);
    return result;
}

QProcess* SignalTrial::startProgram(const QStringList& arguments)
{
    auto* program = new QProcess;
    QProcessEnvironment environment = m_display.environment();
    // Without the variable, the program looks for its database file in the working directory,
    // which is set below to the folder of the test's database.
    environment.remove(QStringLiteral("VELMAR_DATABASE"));
    // The single-instance registration of these runs lies apart from other suites' runs.
    environment.insert(QStringLiteral("TMPDIR"), QDir(m_scratch.path()).filePath(QStringLiteral("tmp")));
    // Qt's runtime folder lies apart, so that what the run leaves in TMPDIR is its own.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QDir(m_scratch.path()).filePath(QStringLiteral("runtime")));
    program->setProcessEnvironment(environment);
    program->setWorkingDirectory(QFileInfo(m_database.database).path());
    // Merged channels let a single readAll() return everything the program printed, which the
    // failures quote.
    program->setProcessChannelMode(QProcess::MergedChannels);
    program->start(QStringLiteral(VELMAR_PROGRAM), arguments);
    // The caller owns the returned process and deletes it.
    program->waitForStarted();
    return program;
}

// Polls every 50 ms. An empty caption or an invalid size matches any window. Returns an empty id
// at the deadline, or as soon as the program stops running.
QString SignalTrial::waitForWindow(QProcess* program, const QString& caption, QSize size)
{
    const QDeadlineTimer deadline(StartMilliseconds);
    while (!deadline.hasExpired() && program->state() == QProcess::Running) {
        for (const VirtualDisplay::Window& window : m_display.visibleWindows(program->processId()))
            if ((caption.isEmpty() || window.name == caption) && (!size.isValid() || window.size == size))
                return window.id;
        QTest::qWait(50);
    }
    return {};
}

bool SignalTrial::reachMoment(QProcess* program, Moment moment, QRandomGenerator& random, QString* failure)
{
    // The delays below place the signal at a random point of the moment: any point must end well.
    if (moment == Moment::StartUp) {
        // Half of the time before the splash, as soon as main() holds the signals back.
        if (random.bounded(2)) {
            if (!heldsignals::waitUntilHeld(*program, StartMilliseconds)) {
                *failure = QStringLiteral("main() never held the signals back");
                return false;
            }
            // A delay of 0 to 299 ms after the signals are held.
            QTest::qWait(int(random.bounded(300)));
        } else {
            if (waitForWindow(program, {}, SplashSize).isEmpty()) {
                *failure = QStringLiteral("the splash never showed");
                return false;
            }
            // A delay of 0 to 999 ms after the splash appears.
            QTest::qWait(int(random.bounded(1000)));
        }
        return true;
    }
    const QString window = waitForWindow(program, MainCaption);
    if (window.isEmpty()) {
        *failure = QStringLiteral("the main window never showed");
        return false;
    }
    if (moment == Moment::Browsing) {
        if (!m_display.click(window, SecondSeason)) {
            *failure = QStringLiteral("can't click the seasons grid");
            return false;
        }
        QTest::qWait(int(random.bounded(400)));
        return true;
    }
    // Both the dialog moment and the row moment need edit mode first.
    if (!m_display.click(window, EditButton)) {
        *failure = QStringLiteral("can't click the edit button");
        return false;
    }
    if (moment == Moment::DialogOpen) {
        if (!m_display.click(window, StationsInsertButton) ||
            waitForWindow(program, StationDialogCaption).isEmpty()) {
            *failure = QStringLiteral("the station dialog never showed");
            return false;
        }
        QTest::qWait(int(random.bounded(300)));
        return true;
    }
    // The key press alone doesn't show that editing began, so the row lock is polled in the
    // database below.
    if (!m_display.click(window, StationDepthCell) ||
        !m_display.activateAndPressKey(window, QStringLiteral("7"))) {
        *failure = QStringLiteral("can't type into the stations grid");
        return false;
    }
    // Polls every 100 ms for up to EndMilliseconds.
    const QDeadlineTimer deadline(EndMilliseconds);
    bool locked = rowLockedByAnotherAttachment();
    while (!locked && !deadline.hasExpired()) {
        QTest::qWait(100);
        locked = rowLockedByAnotherAttachment();
    }
    if (!locked) {
        *failure = QStringLiteral("the station row never entered editing");
        return false;
    }
    QTest::qWait(int(random.bounded(300)));
    return true;
}

// Counts transactions of other attachments that have updated records; CURRENT_CONNECTION leaves
// out the probe's own. A query that throws counts as "not locked", so reachMoment keeps polling
// until its deadline.
bool SignalTrial::rowLockedByAnotherAttachment() const
{
    // Editing a station first locks its row with a no-change update in the write transaction.
    try {
        return sqlprobe::value(m_database,
                               QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS t "
                                              "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$STAT_ID "
                                              "WHERE t.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                              "AND r.MON$RECORD_UPDATES > 0"))
                   .toInt() > 0;
    } catch (const fb::Error&) {
        return false;
    }
}

// Each thread's status file is checked with heldsignals::held; a thread short of All is listed as
// "tid (name)". The result is an empty string when every thread holds the signals.
QString SignalTrial::threadsNotHoldingSignals(qint64 pid) const
{
    QStringList threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        // The thread ended between the listing and the open.
        if (!status.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QByteArray text = status.readAll();
        if (heldsignals::held(text) != heldsignals::All) {
            // The +5 skips "Name:"; for example "Name:\tworker\n" yields "worker" after trimming.
            const qsizetype name = text.indexOf("Name:");
            threads << QStringLiteral("%1 (%2)").arg(
                task, QString::fromLatin1(text.mid(name + 5, text.indexOf('\n', name) - name - 5).trimmed()));
        }
    }
    return threads.join(QStringLiteral(", "));
}

// SigIgn is a hex mask with bit n-1 set for signal n. SIGPIPE is 13 on Linux, so the bit tested is
// 1 << 12, 0x1000. An unreadable file or a missing line counts as not ignored.
bool SignalTrial::ignoresBrokenPipes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16) & (quint64(1) << (SIGPIPE - 1));
    return false;
}

void SignalTrial::endRun(QProcess* program, const Run& run, QRandomGenerator& random, Result* result)
{
    // Marking the display down makes the next perform() start a new one.
    const auto loseDisplay = [this] {
        m_display.loseServer();
        m_displayUp = false;
    };
    const auto sendSignal = [&] { ::kill(pid_t(program->processId()), run.signalNumber); };
    QElapsedTimer clock;
    clock.start();
    if (run.signalNumber && run.loseDisplay) {
        // When both happen, their order is random, because either may reach the program first and
        // both orders must end well.
        if (random.bounded(2)) {
            sendSignal();
            loseDisplay();
        } else {
            loseDisplay();
            sendSignal();
        }
    } else if (run.signalNumber) {
        sendSignal();
    } else {
        loseDisplay();
    }

    // A hung process is killed so the trial can go on; the milliseconds then run up to the kill.
    if (!program->waitForFinished(EndMilliseconds)) {
        result->hung = true;
        result->failures
            << QStringLiteral("still running %1 ms after the end was asked for").arg(EndMilliseconds);
        program->kill();
        program->waitForFinished(5000);
    }
    result->milliseconds = clock.elapsed();
    if (!m_displayUp)
        m_display.stop();

    const QString output = QString::fromLocal8Bit(program->readAll());
    // A killed process says nothing about its own shutdown, so a hung run gets no further checks.
    if (result->hung)
        return;
    if (program->exitStatus() != QProcess::NormalExit) {
        // For a process that a signal ended, QProcess gives the signal's number as the exit code.
        result->failures << QStringLiteral("ended by signal %1, not by its own shutdown: %2")
                                .arg(program->exitCode())
                                .arg(output);
        return;
    }
    // A signal asks the run to end as closing its window does; a lost display ends it with 1.
    const int status = program->exitCode();
    // No display loss must give 0, a display loss alone must give 1, and both together may give 0
    // or 1, depending on which one ends the run first.
    const bool expected = !run.loseDisplay ? status == 0 : !run.signalNumber ? status == 1 : status <= 1;
    if (!expected)
        result->failures << QStringLiteral("exit status %1: %2").arg(status).arg(output);
    if (output.contains(QLatin1String("did not finish in time")))
        result->failures << QStringLiteral("the shutdown deadline ended it: ") + output;
    // Its instance registration and activation channel go last, with the main window and main().
    const QStringList behind = QDir(QDir(m_scratch.path()).filePath(QStringLiteral("tmp")))
                                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    if (!behind.isEmpty())
        result->failures << QStringLiteral("it left %1 behind").arg(behind.join(QStringLiteral(", ")));
    const QStringList left = engineLockFiles();
    if (!left.isEmpty())
        result->failures << QStringLiteral("it never detached: the engine's files %1 are left")
                                .arg(left.join(QStringLiteral(", ")));
}

QStringList SignalTrial::engineLockFiles() const
{
    // The engine names them by the database file's device and inode, each as 8 bytes from the
    // lowest, and removes them when the last attachment of the file detaches.
    struct stat file
    {
    };
    // When the database file can't be examined, no names are returned and the check passes.
    if (::stat(QFile::encodeName(m_database.database).constData(), &file) != 0)
        return {};
    // Little-endian hex of 8 bytes: 0x0803 becomes "0308000000000000".
    const auto bytes = [](quint64 value) {
        QByteArray hex;
        for (int i = 0; i < 8; ++i, value >>= 8)
            hex += QByteArray::number(uint(value & 0xff), 16).rightJustified(2, '0');
        return QString::fromLatin1(hex);
    };
    const QString id = bytes(file.st_dev) + bytes(file.st_ino);
    // FIREBIRD_LOCK, when set, names the folder; otherwise /tmp/firebird is used. Any name that
    // ends in "_" plus the id matches.
    const QDir lockFolder(qEnvironmentVariable("FIREBIRD_LOCK", QStringLiteral("/tmp/firebird")));
    return lockFolder.entryList({QStringLiteral("*_") + id}, QDir::Files);
}

void SignalTrial::checkDatabase(const QString& fingerprintBefore, QStringList* failures) const
{
    QString output;
    // An attach that fails or runs past NewProcessMilliseconds ends the checks here with its
    // output.
    if (!runTool(QStringLiteral("isql-fb"),
                 {QStringLiteral("-user"), m_database.user, QStringLiteral("-password"), m_database.password,
                  QStringLiteral("-q"), QStringLiteral("-bail"), m_database.database},
                 "SELECT COUNT(*) FROM STATIONS_P;\n", &output)) {
        failures->append(QStringLiteral("a new process can't attach at once: ") + output);
        return;
    }
    // gfix prints nothing when validation finds nothing, so any output counts as a failure even
    // with exit status 0.
    if (!runTool(QStringLiteral("gfix"),
                 {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"), m_database.user,
                  QStringLiteral("-password"), m_database.password, m_database.database},
                 {}, &output) ||
        !output.trimmed().isEmpty())
        failures->append(QStringLiteral("gfix -v -full: ") + output);
    const QString after = fingerprint();
    if (after != fingerprintBefore)
        failures->append(
            QStringLiteral("the stations changed: %1 before, %2 after").arg(fingerprintBefore, after));
}

// The count, the sum of DEPTH and the maximum ID, joined with '/'. A database error returns its
// message instead, which won't equal a numeric fingerprint and is then reported as a change.
QString SignalTrial::fingerprint() const
{
    try {
        const QList<QVariantList> rows = sqlprobe::rows(
            m_database, QStringLiteral("SELECT COUNT(*), SUM(DEPTH), MAX(ID) FROM STATIONS_P"));
        QStringList values;
        for (const QVariant& value : rows.value(0))
            values << value.toString();
        return values.join(QLatin1Char('/'));
    } catch (const fb::Error& error) {
        return error.message();
    }
}

bool SignalTrial::runTool(const QString& program, const QStringList& arguments, const QByteArray& input,
                          QString* output) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tools use the root that prepare() recorded, so prepare() must have succeeded first.
    environment.insert(QStringLiteral("FIREBIRD"), m_engineRoot);
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // The write channel is closed even with no input, so isql reaches the end of its input and
    // exits.
    if (!input.isEmpty())
        tool.write(input);
    tool.closeWriteChannel();
    const int limit = program == QLatin1String("gfix") ? ValidationMilliseconds : NewProcessMilliseconds;
    if (!tool.waitForFinished(limit)) {
        tool.kill();
        tool.waitForFinished(5000);
        *output = QStringLiteral("%1 still running after %2 ms").arg(program).arg(limit);
        return false;
    }
    *output = QString::fromLocal8Bit(tool.readAll());
    // Succeeds only on a normal exit with status 0.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
