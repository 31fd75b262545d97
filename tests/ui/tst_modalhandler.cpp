// The tests' modal helper never lets a test hang: what the action leaves open and what comes
// after the deadline is closed, and the helper says why it failed.

#include "ModalHandler.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestModalHandler : public QObject
{
    Q_OBJECT

private slots:
    void answersAndNeverHangs_data();
    void answersAndNeverHangs();
    void noWindowWithinTheDeadline();
};

void TestModalHandler::answersAndNeverHangs_data()
{
    QTest::addColumn<bool>("actionCloses");
    QTest::addColumn<bool>("late"); // the dialog opens once the handler has given up on it
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("failure");

    // The action clicks OK, so the dialog is accepted and the handler reports success with no
    // failure text.
    QTest::newRow("answered") << true << false << 5000 << true << "";
    // The action only counts the dialog. The handler then closes the dialog, so exec returns
    // Rejected and the failure names the open window.
    QTest::newRow("left open by the action") << false << false << 5000 << false << "left the modal window";
    // With a 100 ms deadline, waitDone gives up before the dialog opens. The action never runs,
    // and the handler closes the dialog when it comes.
    QTest::newRow("came after the deadline") << true << true << 100 << false << "came later and was closed";
}

void TestModalHandler::answersAndNeverHangs()
{
    QFETCH(bool, actionCloses);
    QFETCH(bool, late);
    QFETCH(int, deadlineMs);
    QFETCH(bool, done);
    QFETCH(QString, failure);

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Question"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    int answered = 0;
    ModalHandler handler(
        [&](QWidget* modal) {
            ++answered;
            if (actionCloses)
                qobject_cast<QDialog*>(modal)->findChild<QPushButton*>()->click();
        },
        deadlineMs);
    if (late)
        QVERIFY(!handler.waitDone());
    int result = -1;
    // exec runs from the event loop that QTRY_VERIFY spins. result stays -1 until exec returns,
    // and both Accepted (1) and Rejected (0) are at least 0.
    QTimer::singleShot(0, &dialog, [&] { result = dialog.exec(); });
    QTRY_VERIFY_WITH_TIMEOUT(result >= 0, 10000);
    QVERIFY(!dialog.isVisible());
    // waitDone is asked a second time after the dialog has gone and must give the same outcome.
    QCOMPARE(handler.waitDone(), done);
    QCOMPARE(result, int(done ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(answered, late ? 0 : 1);
    // contains("") is true for any text, so the "answered" row accepts any failure text, including
    // an empty one.
    QVERIFY2(handler.failure().contains(failure), qPrintable(handler.failure()));
}

void TestModalHandler::noWindowWithinTheDeadline()
{
    ModalHandler handler([](QWidget*) {}, 100);
    QVERIFY(!handler.waitDone());
    // The failure text quotes the deadline in milliseconds.
    QCOMPARE(handler.failure(), QStringLiteral("no modal window came within 100 ms"));
}

QTEST_MAIN(TestModalHandler)
#include "tst_modalhandler.moc"
