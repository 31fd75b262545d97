// The long trial: 50 runs each of SIGTERM, SIGINT, SIGHUP, and SIGTERM together with the loss of
// the display, each at a random moment of a random kind, on one database that every run leaves
// for the next. Prints the counts of runs, hangs and failures and the longest end.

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
    void fiftyRunsOfEachEnding();
};

void TestSignalTrial::fiftyRunsOfEachEnding()
{
    DemoDatabase database;
    SignalTrial trial(database.params());
    QString error;
    QVERIFY2(trial.prepare(&error), qPrintable(error));

    const quint32 seed = qEnvironmentVariableIsSet("VELMAR_TRIAL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VELMAR_TRIAL_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    struct Ending
    {
        int signalNumber;
        bool loseDisplay;
    };
    const Ending endings[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}};
    constexpr int RunsPerEnding = 50;

    int runs = 0, hangs = 0, failed = 0;
    qint64 longest = 0;
    QStringList failures;
    for (const Ending& ending : endings) {
        for (int i = 0; i < RunsPerEnding; ++i) {
            const SignalTrial::Run run{ending.signalNumber,
                                       SignalTrial::Moment(random.bounded(SignalTrial::MomentCount)),
                                       ending.loseDisplay};
            const SignalTrial::Result result = trial.perform(run, random);
            ++runs;
            hangs += result.hung ? 1 : 0;
            longest = std::max(longest, result.milliseconds);
            if (!result.failures.isEmpty()) {
                ++failed;
                failures << QStringLiteral("run %1, %2: %3")
                                .arg(runs)
                                .arg(SignalTrial::describe(run), result.failures.join(QStringLiteral("; ")));
                qWarning().noquote() << failures.last();
            }
        }
    }
    const QString summary =
        QStringLiteral("seed %1: %2 runs, %3 hangs, %4 failed; the longest end took %5 ms")
            .arg(seed)
            .arg(runs)
            .arg(hangs)
            .arg(failed)
            .arg(longest);
    qInfo().noquote() << summary;
    QVERIFY2(failed == 0, qPrintable(summary + QLatin1Char('\n') + failures.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestSignalTrial)
#include "tst_signaltrial.moc"
