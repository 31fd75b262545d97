// The program as real processes on a virtual X display with a window manager: the error box of
// a missing database, the single-instance guard between runs of the same and of other program
// file names, the splash second, and a clean end when the main window closes or the run is
// told to end by a signal.

#include "HelperChecks.h"
#include "VelmarDatabase.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QString MainCaption = QStringLiteral("Velmar Sea - zooplankton");
const QSize SplashSize(276, 276);
constexpr int StartTimeout = 20000;

} // namespace

class TestInstances : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void missingDatabaseShowsTheErrorAndEndsWithOne();
    void splashStaysASecondBeforeTheMainWindow();
    void copyUnderAnotherNameStartsBeside();
    void secondRunBringsTheCoveredFirstToTheFront();
    void secondRunRestoresTheMinimisedFirst();
    void sameNameInOtherCaseIsASecondRun();
    void terminationSignalEndsTheRunCleanly();
    void closingTheMainWindowEndsWithZero();

private:
    // A run that shows its main window.
    struct Run
    {
        QProcess* process = nullptr;
        QString window;
    };

    // Starts a copy of the program under `fileName` (in a folder of its own when `folder` is
    // given) in `workingDir`.
    QProcess* startProgram(const QString& fileName, const QString& workingDir, const QString& folder = {});
    QString programCopy(const QString& fileName, const QString& folder);
    // Starts the program under `fileName` on the database and waits for its main window.
    [[nodiscard]] bool startRun(const QString& fileName, Run* run);
    // The program itself and a copy under another name beside it, the copy in front.
    [[nodiscard]] bool startProgramAndCopy(Run* first, Run* copy);
    // The main window of a process, once it is visible.
    QString waitForMainWindow(QProcess* process);
    QString mainWindowOf(QProcess* process) const;
    // Waits for a run that must end by itself; false when it showed a main window on the way.
    bool endsWithoutMainWindow(QProcess* process);
    static QString output(QProcess* process);
    static QString programName() { return QFileInfo(QStringLiteral(VELMAR_PROGRAM)).fileName(); }

    VirtualDisplay m_display;
    std::unique_ptr<VelmarDatabase> m_database;
    QTemporaryDir m_scratch;
    QList<QProcess*> m_processes; // of the current test
};

void TestInstances::initTestCase()
{
    const QStringList missing = VirtualDisplay::missingTools();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("Missing: ") + missing.join(QLatin1Char(' '))));
    QVERIFY(m_scratch.isValid());
    // The runs of this suite see each other only: their registrations lie in a folder of
    // their own.
    QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("tmp")));
    QString error;
    QVERIFY2(m_display.start(&error), qPrintable(error));
    m_database = std::make_unique<VelmarDatabase>();
}

void TestInstances::cleanup()
{
    // Every run of the test ends before the next test starts, by its window's close box when
    // it still shows one; one that doesn't end then is killed.
    for (QProcess* process : std::as_const(m_processes)) {
        if (process->state() != QProcess::NotRunning) {
            const QString window = mainWindowOf(process);
            if (window.isEmpty() || !m_display.close(window) || !process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        delete process;
    }
    m_processes.clear();
}

void TestInstances::cleanupTestCase()
{
    cleanup();
    m_database.reset();
    m_display.stop();
}

QString TestInstances::programCopy(const QString& fileName, const QString& folder)
{
    const QString program = QStringLiteral(VELMAR_PROGRAM);
    if (fileName == QFileInfo(program).fileName() && folder.isEmpty())
        return program;
    const QString dir = QDir(m_scratch.path()).filePath(folder.isEmpty() ? QStringLiteral("bin") : folder);
    QDir().mkpath(dir);
    const QString copy = QDir(dir).filePath(fileName);
    if (!QFile::exists(copy))
        QFile::copy(program, copy);
    return copy;
}

QProcess* TestInstances::startProgram(const QString& fileName, const QString& workingDir,
                                      const QString& folder)
{
    auto* process = new QProcess;
    m_processes << process;
    QProcessEnvironment environment = m_display.environment();
    environment.remove(QStringLiteral("VELMAR_DATABASE"));
    environment.insert(QStringLiteral("TMPDIR"), QDir(m_scratch.path()).filePath(QStringLiteral("tmp")));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingDir);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(programCopy(fileName, folder), {});
    process->waitForStarted();
    return process;
}

bool TestInstances::startRun(const QString& fileName, Run* run)
{
    run->process = startProgram(fileName, m_database->dirPath());
    run->window = waitForMainWindow(run->process);
    HELPER_VERIFY2(!run->window.isEmpty(), qPrintable(output(run->process)));
    return true;
}

bool TestInstances::startProgramAndCopy(Run* first, Run* copy)
{
    HELPER_VERIFY(startRun(programName(), first));
    HELPER_VERIFY(startRun(QStringLiteral("velmar-copy"), copy));
    // The newest window has the focus and covers the first one (both are centred).
    HELPER_VERIFY(QTest::qWaitFor([&] { return m_display.activeWindow() == copy->window; }, 5000));
    return true;
}

QString TestInstances::mainWindowOf(QProcess* process) const
{
    for (const VirtualDisplay::Window& window : m_display.visibleWindows(process->processId()))
        if (window.name == MainCaption)
            return window.id;
    return {};
}

QString TestInstances::waitForMainWindow(QProcess* process)
{
    QString window;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            window = mainWindowOf(process);
            return !window.isEmpty() || process->state() != QProcess::Running;
        },
        StartTimeout));
    return window;
}

bool TestInstances::endsWithoutMainWindow(QProcess* process)
{
    bool mainWindowSeen = false;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            mainWindowSeen = mainWindowSeen || !mainWindowOf(process).isEmpty();
            return process->state() == QProcess::NotRunning;
        },
        StartTimeout));
    return !mainWindowSeen && process->state() == QProcess::NotRunning;
}

QString TestInstances::output(QProcess* process)
{
    return QString::fromLocal8Bit(process->readAll());
}

void TestInstances::missingDatabaseShowsTheErrorAndEndsWithOne()
{
    QTemporaryDir empty;
    QProcess* run = startProgram(QStringLiteral("velmar-nodb"), empty.path());

    // The error box, titled with the program's name, once the splash has gone.
    QList<VirtualDisplay::Window> windows;
    QTRY_VERIFY_WITH_TIMEOUT((windows = m_display.visibleWindows(run->processId())).size() == 1 &&
                                 windows.first().size != SplashSize,
                             StartTimeout);
    QCOMPARE(windows.first().name, QStringLiteral("velmar-nodb"));
    QCOMPARE(run->state(), QProcess::Running);

    QVERIFY(m_display.activateAndPressKey(windows.first().id, QStringLiteral("Return")));
    QVERIFY(run->waitForFinished(10000));
    QCOMPARE(run->exitStatus(), QProcess::NormalExit);
    QCOMPARE(run->exitCode(), 1);
}

void TestInstances::splashStaysASecondBeforeTheMainWindow()
{
    // Each look at the display lies between two clock readings. The splash came after the
    // start of the last look that didn't show it, the main window before the end of the first
    // look that did: the span between those readings is never shorter than the true one.
    QElapsedTimer clock;
    clock.start();
    qint64 splashNotYet = 0, splashSeen = -1, mainSeen = -1;
    QProcess* run = startProgram(QStringLiteral("velmar-splash"), m_database->dirPath());
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const qint64 lookStarted = clock.nsecsElapsed();
            const QList<VirtualDisplay::Window> windows = m_display.visibleWindows(run->processId());
            const qint64 lookEnded = clock.nsecsElapsed();
            for (const VirtualDisplay::Window& window : windows) {
                if (window.size == SplashSize && splashSeen < 0)
                    splashSeen = lookEnded;
                if (window.name == MainCaption && mainSeen < 0)
                    mainSeen = lookEnded;
            }
            if (splashSeen < 0)
                splashNotYet = lookStarted;
            return mainSeen >= 0 || run->state() != QProcess::Running;
        },
        StartTimeout));
    QVERIFY2(splashSeen >= 0, qPrintable(output(run)));
    QVERIFY2(mainSeen >= 0, qPrintable(output(run)));
    QVERIFY(splashSeen <= mainSeen);
    // The second is counted in whole milliseconds, so it lasts more than 999 ms.
    QVERIFY2(mainSeen - splashNotYet >= 999'000'000, qPrintable(QString::number(mainSeen - splashNotYet)));
    QVERIFY(m_display.close(mainWindowOf(run)));
    QVERIFY(run->waitForFinished(10000));
    QCOMPARE(run->exitCode(), 0);
}

void TestInstances::copyUnderAnotherNameStartsBeside()
{
    Run first, copy;
    QVERIFY(startProgramAndCopy(&first, &copy));
    QVERIFY(copy.window != first.window);
    QCOMPARE(first.process->state(), QProcess::Running);
    QCOMPARE(mainWindowOf(first.process), first.window);
}

void TestInstances::secondRunBringsTheCoveredFirstToTheFront()
{
    Run first, copy;
    QVERIFY(startProgramAndCopy(&first, &copy));
    QVERIFY(m_display.activeWindow() != first.window);

    QProcess* second = startProgram(programName(), m_database->dirPath());
    QVERIFY2(endsWithoutMainWindow(second), qPrintable(output(second)));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_display.activeWindow(), first.window, 5000);
    QCOMPARE(first.process->state(), QProcess::Running);
}

void TestInstances::secondRunRestoresTheMinimisedFirst()
{
    Run first;
    QVERIFY(startRun(programName(), &first));
    QVERIFY(m_display.minimise(first.window));
    QTRY_VERIFY_WITH_TIMEOUT(mainWindowOf(first.process).isEmpty(), 5000);

    QProcess* second = startProgram(programName(), m_database->dirPath());
    QVERIFY2(endsWithoutMainWindow(second), qPrintable(output(second)));
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(mainWindowOf(first.process), first.window, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_display.activeWindow(), first.window, 5000);
}

void TestInstances::sameNameInOtherCaseIsASecondRun()
{
    // The copy in front, so that the first run's coming forward shows.
    Run first, copy;
    QVERIFY(startProgramAndCopy(&first, &copy));

    QProcess* second =
        startProgram(programName().toUpper(), m_database->dirPath(), QStringLiteral("elsewhere"));
    QVERIFY2(endsWithoutMainWindow(second), qPrintable(output(second)));
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_display.activeWindow(), first.window, 5000);
}

void TestInstances::terminationSignalEndsTheRunCleanly()
{
    // On a file of its own the run is the last attachment, whose detach once spun forever after a
    // signal (beside the other runs it never got there); the next attachment gets the file at once.
    const VelmarDatabase own;
    QProcess* run = startProgram(QStringLiteral("velmar-signal"), own.dirPath());
    QVERIFY2(!waitForMainWindow(run).isEmpty(), qPrintable(output(run)));
    run->terminate();
    QVERIFY(run->waitForFinished(10000));
    QCOMPARE(run->exitStatus(), QProcess::NormalExit);
    QCOMPARE(run->exitCode(), 0);
    QVERIFY(own.attach().isAttached());
}

void TestInstances::closingTheMainWindowEndsWithZero()
{
    Run first, copy;
    QVERIFY(startProgramAndCopy(&first, &copy));
    for (const Run& run : {copy, first}) {
        QVERIFY(m_display.close(run.window));
        QVERIFY(run.process->waitForFinished(10000));
        QCOMPARE(run.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process->exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestInstances)
#include "tst_instances.moc"
