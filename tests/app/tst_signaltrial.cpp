// The long trial: 50 runs each of SIGTERM, SIGINT, SIGHUP, and SIGTERM together with the loss of
// the display, each at a random moment of a random kind, on one database that every run leaves
// for the next. Prints the counts of runs, hangs and failures and the longest end of each.

#include "DemoDatabase.h"
#include "SignalTrial.h"

#include <QtTest>
#include <algorithm>
#include <csignal>
#include <memory>

class TestSignalTrial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fiftyRuns_data();
    void fiftyRuns();

private:
    std::unique_ptr<DemoDatabase> m_database;
    std::unique_ptr<SignalTrial> m_trial;
    quint32 m_seed = 0;
};

void TestSignalTrial::initTestCase()
{
    m_database = std::make_unique<DemoDatabase>();
    m_trial = std::make_unique<SignalTrial>(m_database->params());
    QString error;
    QVERIFY2(m_trial->prepare(&error), qPrintable(error));
    // VELMAR_TRIAL_SEED repeats a trial's choices: the seed its summaries print, which may pass
    // the range of an int.
    bool given = false;
    m_seed = qEnvironmentVariable("VELMAR_TRIAL_SEED").toUInt(&given);
    if (!given)
        m_seed = QRandomGenerator::global()->generate();
}

void TestSignalTrial::fiftyRuns_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("loseDisplay");
    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("SIGHUP") << SIGHUP << false;
    QTest::newRow("SIGTERM and the display lost") << SIGTERM << true;
}

void TestSignalTrial::fiftyRuns()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, loseDisplay);
    const quint32 seed = m_seed + quint32(signalNumber) + (loseDisplay ? 100 : 0);
    QRandomGenerator random(seed);
    constexpr int Runs = 50;

    int hangs = 0;
    int moments[SignalTrial::MomentCount] = {};
    qint64 longest = 0;
    QStringList failures;
    for (int i = 1; i <= Runs; ++i) {
        const SignalTrial::Run run{
            signalNumber, SignalTrial::Moment(random.bounded(SignalTrial::MomentCount)), loseDisplay};
        ++moments[int(run.moment)];
        const SignalTrial::Result result = m_trial->perform(run, random);
        hangs += result.hung ? 1 : 0;
        longest = std::max(longest, result.milliseconds);
        if (!result.failures.isEmpty()) {
            failures << QStringLiteral("run %1, %2: %3")
                            .arg(i)
                            .arg(SignalTrial::describe(run), result.failures.join(QStringLiteral("; ")));
            qWarning().noquote() << failures.last();
        }
    }
    const QString summary =
        QStringLiteral(
            "%1 (trial seed %2): %3 runs (%4 during start-up, %5 while browsing, %6 with a dialog open, "
            "%7 with a row in edit), %8 hangs, %9 failed; the longest end took %10 ms")
            .arg(QString::fromLatin1(QTest::currentDataTag()))
            .arg(m_seed)
            .arg(Runs)
            .arg(moments[0])
            .arg(moments[1])
            .arg(moments[2])
            .arg(moments[3])
            .arg(hangs)
            .arg(failures.size())
            .arg(longest);
    qInfo().noquote() << summary;
    QVERIFY2(failures.isEmpty(), qPrintable(summary + QLatin1Char('\n') + failures.join(QLatin1Char('\n'))));
}

int main(int argc, char* argv[])
{
    // Fifty runs take longer than Qt Test's default five minutes per test function.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
    QCoreApplication app(argc, argv);
    TestSignalTrial test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signaltrial.moc"
