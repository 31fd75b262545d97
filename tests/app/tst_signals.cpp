// SIGINT, SIGTERM and SIGHUP, and the loss of the X display, end the program by its ordered
// shutdown at every moment of a run, and leave the database free and sound for the next process.
// A few runs here; the long trial is the signaltrial suite.

#include "DemoDatabase.h"
#include "SignalTrial.h"

#include <QtTest>
#include <csignal>
#include <memory>

Q_DECLARE_METATYPE(SignalTrial::Moment)

class TestSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsByItsOrderedShutdown_data();
    void endsByItsOrderedShutdown();

private:
    std::unique_ptr<DemoDatabase> m_database;
    std::unique_ptr<SignalTrial> m_trial;
};

void TestSignals::initTestCase()
{
    m_database = std::make_unique<DemoDatabase>();
    m_trial = std::make_unique<SignalTrial>(m_database->params());
    QString error;
    QVERIFY2(m_trial->prepare(&error), qPrintable(error));
}

void TestSignals::endsByItsOrderedShutdown_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<SignalTrial::Moment>("moment");
    QTest::addColumn<bool>("loseDisplay");

    using M = SignalTrial::Moment;
    QTest::newRow("SIGTERM during start-up") << SIGTERM << M::StartUp << false;
    QTest::newRow("SIGINT while browsing") << SIGINT << M::Browsing << false;
    QTest::newRow("SIGHUP while a dialog is open") << SIGHUP << M::DialogOpen << false;
    QTest::newRow("SIGTERM while a row is in edit") << SIGTERM << M::RowInEdit << false;
    QTest::newRow("SIGTERM and the display lost while a row is in edit") << SIGTERM << M::RowInEdit << true;
    QTest::newRow("the display lost while browsing") << 0 << M::Browsing << true;
}

void TestSignals::endsByItsOrderedShutdown()
{
    QFETCH(int, signalNumber);
    QFETCH(SignalTrial::Moment, moment);
    QFETCH(bool, loseDisplay);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const SignalTrial::Result result = m_trial->perform({signalNumber, moment, loseDisplay}, random);
    QVERIFY2(result.failures.isEmpty(),
             qPrintable(QStringLiteral("seed %1: ").arg(seed) + result.failures.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
