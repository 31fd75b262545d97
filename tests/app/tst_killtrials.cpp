// The program killed with SIGKILL, as a real process on a real file: while a sample's row is in
// edit, and around its post, at moments that differ from trial to trial. After every kill the
// engine's full validation finds nothing, every other row is as it was, the edited row holds
// either all the old or all the new values, and the next start edits it again. The ordinary
// suite runs a few trials of each kind; VELMAR_KILL_TRIALS sets how many (the slow run: 20).

#include "OneSample.h"
#include "ProgramPeer.h"
#include "SqlProbe.h"
#include "VelmarDatabase.h"

#include <QElapsedTimer>
#include <QtTest>
#include <chrono>
#include <fb/Engine.h>
#include <thread>

namespace {

// Two sub-layers beside it that no trial edits.
const QString Rows = OneSample + QStringLiteral("INSERT INTO SAMPLES_PL (ID, STATION, PARENT, DEPTH_0, "
                                                "DEPTH_1, SALINITY, TEMPERATURE) VALUES (1102, 11, "
                                                "1101, 0, 5, 11.5, 2.5);\n"
                                                "INSERT INTO SAMPLES_PL (ID, STATION, PARENT, DEPTH_0, "
                                                "DEPTH_1, SALINITY, TEMPERATURE) VALUES (1103, 11, "
                                                "1101, 5, 10, 13, 3.5);\n");
const QString AllRows = QStringLiteral("SELECT * FROM SAMPLES_PL ORDER BY ID");
// Where the two readings that the trials type stand in a row of AllRows.
const QString ReadingColumns = QStringLiteral(
    "SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'SAMPLES_PL' AND "
    "RDB$FIELD_NAME IN ('SALINITY', 'TEMPERATURE') ORDER BY RDB$FIELD_POSITION");
constexpr int EditedSample = 1101;

// The salinity and temperature that trial `trial` types: four keys each, and a salinity of its
// own in each of up to 30 trials, so that a post that got through is told from one that didn't.
QStringList typedValues(int trial)
{
    return {QStringLiteral("%1.5").arg(10 + trial % 30), QStringLiteral("%1.25").arg(trial % 10)};
}

int trialCount()
{
    const int configured = qEnvironmentVariableIntValue("VELMAR_KILL_TRIALS");
    return configured > 0 ? configured : 3;
}

} // namespace

class TestKillTrials : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileEditing();
    void killedAroundPost();

private:
    // The program on the file, in edit mode, with the sample's row in edit holding `keys` of the
    // typed values (salinity first); false after a failed check.
    bool startEditing(ProgramPeer& program, const QStringList& values, int keys, int trial);
    // The checks after a kill: the engine's validation finds nothing, and the table is `table`
    // with the edited sample's readings either as they were or as typed. The table as found
    // is left in `table`; true when the typed readings were stored.
    bool checkAfterKill(QList<QVariantList>* table, const QStringList& typed, int trial);
    static QString validationReport(const QString& path);

    VelmarDatabase* m_database = nullptr;
};

bool TestKillTrials::startEditing(ProgramPeer& program, const QStringList& values, int keys, int trial)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMAR_DATABASE"), m_database->path());
    if (!program.start(environment, m_database->dirPath())) {
        qWarning("Trial %d: the program didn't start: %s %s", trial, qPrintable(program.nextBox(0)),
                 qPrintable(program.diagnostics()));
        return false;
    }
    if (program.run({QStringLiteral("press"), QStringLiteral("tbtnEdit")}).text != u"1" ||
        !QTest::qWaitFor(
            [&] {
                return program
                           .run(
                               {QStringLiteral("field"), QStringLiteral("dtsSamples1"), QStringLiteral("ID")})
                           .text == QString::number(EditedSample);
            },
            10000))
        return false;
    const QStringList edits{QStringLiteral("edtSalinity1"), QStringLiteral("edtTemperature1")};
    for (int i = 0; i < edits.size() && keys > 0; ++i) {
        const QString text = values.at(i).left(keys);
        keys -= int(text.size());
        const ProgramPeer::Reply typed = program.run({QStringLiteral("type"), edits.at(i), text});
        if (typed.text != text) {
            qWarning("Trial %d: typing %s answered %s", trial, qPrintable(text),
                     typed.answered ? qPrintable(typed.text) : "nothing (hung)");
            return false;
        }
    }
    // Nothing refused the edit: the row was not left held by an earlier, killed copy.
    return program.run({QStringLiteral("state"), QStringLiteral("dtsSamples1")}).text == u"Edit" &&
           program.nextBox(0).isEmpty();
}

QString TestKillTrials::validationReport(const QString& path)
{
    // gfix reaches the file through the program's engine configuration, so that it shares the
    // lock files with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), fb::Engine::rootDirectory());
    QProcess gfix;
    gfix.setProcessEnvironment(environment);
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"),
                                        QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    if (!gfix.waitForFinished(60000)) {
        gfix.kill();
        gfix.waitForFinished();
        return QStringLiteral("gfix did not finish");
    }
    const QString output = QString::fromLocal8Bit(gfix.readAll()).trimmed();
    if (gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0)
        return QStringLiteral("gfix ended with %1: %2").arg(gfix.exitCode()).arg(output);
    return output;
}

bool TestKillTrials::checkAfterKill(QList<QVariantList>* table, const QStringList& typed, int trial)
{
    const QString report = validationReport(m_database->path());
    [&] { QVERIFY2(report.isEmpty(), qPrintable(QStringLiteral("Trial %1: %2").arg(trial).arg(report))); }();

    QList<QVariantList> stored = *table;
    const QList<QVariantList> columns = sqlprobe::rows(m_database->params(), ReadingColumns);
    for (QVariantList& row : stored)
        if (row.first().toInt() == EditedSample)
            for (int i = 0; i < 2; ++i)
                row[columns.at(i).first().toInt()] = typed.at(i).toDouble();
    const QList<QVariantList> found = sqlprobe::rows(m_database->params(), AllRows);
    // Every row whole: all as it was, or the edited sample with both typed readings.
    [&] {
        QVERIFY2(
            found == *table || found == stored,
            qPrintable(
                QStringLiteral("Trial %1: the table holds neither the old nor the new rows").arg(trial)));
    }();
    const bool changed = found == stored && found != *table;
    *table = found;
    return changed;
}

void TestKillTrials::killedWhileEditing()
{
    VelmarDatabase database(Rows);
    m_database = &database;
    QList<QVariantList> table = sqlprobe::rows(database.params(), AllRows);
    const int trials = trialCount();
    for (int trial = 0; trial < trials; ++trial) {
        // The moment: after 1 to 8 of the eight keys; in every second round of eight, while the
        // temperature is typed once more, without waiting for it.
        const QStringList values = typedValues(trial);
        ProgramPeer program;
        QVERIFY(startEditing(program, values, 1 + trial % 8, trial));
        if ((trial / 8) % 2 == 1)
            program.send({QStringLiteral("type"), QStringLiteral("edtTemperature1"), values.at(1)});
        program.kill();

        const bool changed = checkAfterKill(&table, values, trial);
        if (QTest::currentTestFailed())
            return;
        // Nothing was posted: the old values stay.
        QVERIFY2(!changed,
                 qPrintable(QStringLiteral("Trial %1 stored an edit that was never posted").arg(trial)));
    }
    qInfo("%d trials killed while editing: none hung, none failed, the row kept its old values in all",
          trials);
}

void TestKillTrials::killedAroundPost()
{
    VelmarDatabase database(Rows);
    m_database = &database;
    QList<QVariantList> table = sqlprobe::rows(database.params(), AllRows);

    // A post that is let finish, timed from the click to its answer: the kills fall from the
    // click to as long again after its end, more of them early on.
    qint64 postNs = 0;
    {
        const QStringList values = typedValues(0);
        ProgramPeer program;
        QVERIFY(startEditing(program, values, 8, 0));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(
            program.run({QStringLiteral("click"), QStringLiteral("dbnSamples1"), QStringLiteral("nbPost")})
                .answered);
        postNs = clock.nsecsElapsed();
        QCOMPARE(program.run({QStringLiteral("state"), QStringLiteral("dtsSamples1")}).text,
                 QStringLiteral("Browse"));
        program.kill();
        const bool changed = checkAfterKill(&table, values, 0);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(changed);
    }

    const int trials = trialCount();
    int stored = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        const QStringList values = typedValues(trial);
        ProgramPeer program;
        QVERIFY(startEditing(program, values, 8, trial));
        const double share = double(trial - 1) / std::max(1, trials - 1);
        const auto delay = std::chrono::nanoseconds(qint64(postNs * 2 * share * share));
        program.send({QStringLiteral("click"), QStringLiteral("dbnSamples1"), QStringLiteral("nbPost")});
        // Not a wait for anything: the delay picks the moment of the kill, and the checks after
        // it hold for every moment.
        std::this_thread::sleep_for(delay);
        program.kill();

        stored += checkAfterKill(&table, values, trial) ? 1 : 0;
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d trials killed around a post (%lld us long): none hung, none failed; the row holds the new "
          "values after %d, the old after %d",
          trials, postNs / 1000, stored, trials - stored);
}

QTEST_MAIN(TestKillTrials)
#include "tst_killtrials.moc"
