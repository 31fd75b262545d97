// The data module: where the connection looks for the database, the transactions' parameters as
// the database sees them, their lifetime, and the text that the error box shows.

#include "ApplicationError.h"
#include "MainDataModule.h"
#include "ModalHandler.h"
#include "VelmarDatabase.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <fb/Statement.h>
#include <memory>

namespace {

// The file name the module falls back to in the working directory when VELMAR_DATABASE is unset,
// empty or blank.
const QString DatabaseFile = QStringLiteral("DATA_Velmar.fdb");

// Each test starts from this script: table T with one row, which the counts build on, and the
// exception that errorHandlerMessages raises.
const QString Script = QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
                                      "INSERT INTO T (ID, NAME) VALUES (1, 'one');\n"
                                      "CREATE EXCEPTION E_VISIT_HAS_SAMPLES 'The visit has samples.';\n");

// Runs in the working directory given, and restores the previous one and VELMAR_DATABASE.
class WorkingPlace
{
public:
    // A null databaseVariable unsets the variable, while an empty non-null one sets it to empty;
    // the "unset" and "empty" rows of databaseName rely on this difference.
    explicit WorkingPlace(const QString& dir, const QByteArray& databaseVariable = {})
        : m_previousDir(QDir::currentPath()), m_previousVariable(qgetenv("VELMAR_DATABASE"))
    {
        QDir::setCurrent(dir);
        if (databaseVariable.isNull())
            qunsetenv("VELMAR_DATABASE");
        else
            qputenv("VELMAR_DATABASE", databaseVariable);
    }
    // Restoring in the destructor also runs when a failed QCOMPARE returns early from a test, so
    // the next test starts from the old directory and variable.
    ~WorkingPlace()
    {
        QDir::setCurrent(m_previousDir);
        if (m_previousVariable.isNull())
            qunsetenv("VELMAR_DATABASE");
        else
            qputenv("VELMAR_DATABASE", m_previousVariable);
    }

private:
    QString m_previousDir;
    QByteArray m_previousVariable;
};

// The count is taken inside the given transaction, so it shows what that transaction sees.
int count(const fb::Attachment& attachment, fb::Transaction& transaction, const QString& where = {})
{
    fb::Statement statement(attachment, transaction, QStringLiteral("SELECT COUNT(*) FROM T ") + where);
    return statement.execute(transaction)->at(0).toInt();
}

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    // A new database for each test keeps rows written by one test out of the next.
    void init() { m_db = std::make_unique<VelmarDatabase>(Script); }
    void cleanup() { m_db.reset(); }

    void databaseName_data();
    void databaseName();
    void connectsToTheFileInTheWorkingDirectory();
    void connectsToTheDatabaseTheVariableNames();
    void missingDatabaseFailsWithTheDatabasesMessage();
    void readTransactionSeesOtherCommitsAtOnce();
    void writeTransactionFailsAtOnceOnALock();
    void closingRollsBackWhatWasNeverCommitted();
    void errorHandlerMessages();
    void errorBoxShowsTheHandlersText();

private:
    std::unique_ptr<VelmarDatabase> m_db;
};

void TestDataModule::databaseName_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("expected");
    // Unset, empty and blank all fall back to the bare file name; a path or a server:path is used
    // as given.
    QTest::newRow("unset") << QByteArray() << DatabaseFile;
    QTest::newRow("empty") << QByteArray("") << DatabaseFile;
    QTest::newRow("blank") << QByteArray("  ") << DatabaseFile;
    QTest::newRow("file") << QByteArray("/data/other.fdb") << QStringLiteral("/data/other.fdb");
    QTest::newRow("server") << QByteArray("localhost:/srv/velmar/DATA_Velmar.fdb")
                            << QStringLiteral("localhost:/srv/velmar/DATA_Velmar.fdb");
}

void TestDataModule::databaseName()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, expected);
    const WorkingPlace place(m_db->dirPath(), variable);
    QCOMPARE(TMainDataModule::databaseName(), expected);
    const fb::ConnectionParams params = TMainDataModule::connectionParams();
    QCOMPARE(params.database, expected);
    QCOMPARE(params.user, QStringLiteral("SYSDBA"));
    QCOMPARE(params.password, QStringLiteral("plumbline"));
    QCOMPARE(params.charset, QStringLiteral("WIN1251"));
    QCOMPARE(params.dialect, 3);
}

void TestDataModule::connectsToTheFileInTheWorkingDirectory()
{
    const WorkingPlace place(m_db->dirPath());
    TMainDataModule module;
    QVERIFY(module.connected());
    QCOMPARE(module.objectName(), QStringLiteral("MainDataModule"));
    // The datasets opened on connecting have started the read transaction; the write
    // transaction waits for its first use and then stays active.
    QVERIFY(module.pFIBReadTransaction().isActive());
    QVERIFY(!module.pFIBWriteTransaction().isActive());
    QCOMPARE(count(module.pFIBDatabase1(), module.pFIBWriteTransaction()), 1);
    QVERIFY(module.pFIBWriteTransaction().isActive());
    // commitRetaining keeps the write transaction active after it commits.
    module.pFIBWriteTransaction().commitRetaining();
    QVERIFY(module.pFIBWriteTransaction().isActive());

    // Opening again does nothing; closing twice is harmless.
    module.openConnection();
    QVERIFY(module.pFIBReadTransaction().isActive());
    module.closeConnection();
    QVERIFY(!module.connected());
    module.closeConnection();
    // Once closed, asking for a transaction throws instead of returning an unusable one.
    QVERIFY_THROWS_EXCEPTION(fb::Error, module.pFIBReadTransaction());
    module.openConnection();
    QVERIFY(module.connected());
}

void TestDataModule::connectsToTheDatabaseTheVariableNames()
{
    // The working directory holds no database, so a successful connection shows that the
    // variable's path is used.
    QTemporaryDir elsewhere;
    const WorkingPlace place(elsewhere.path(), QFile::encodeName(m_db->path()));
    TMainDataModule module;
    QVERIFY(module.connected());
    QCOMPARE(count(module.pFIBDatabase1(), module.pFIBReadTransaction()), 1);
}

void TestDataModule::missingDatabaseFailsWithTheDatabasesMessage()
{
    QTemporaryDir empty;
    const WorkingPlace place(empty.path());
    try {
        TMainDataModule module;
        QFAIL("A missing database file must end the module's creation");
    } catch (const fb::Error& error) {
        QVERIFY2(error.message().contains(DatabaseFile), qPrintable(error.message()));
    }
    // The failed connection must not leave a new database file behind.
    QVERIFY(!QFile::exists(QDir(empty.path()).filePath(DatabaseFile)));
}

void TestDataModule::readTransactionSeesOtherCommitsAtOnce()
{
    const WorkingPlace place(m_db->dirPath());
    TMainDataModule module;
    QCOMPARE(count(module.pFIBDatabase1(), module.pFIBReadTransaction()), 1);

    // A second attachment commits a row; the module's read transaction must count it while staying
    // active, with no restart.
    fb::Attachment other = m_db->attach();
    fb::Transaction otherTransaction(other);
    fb::Statement insert(other, otherTransaction,
                         QStringLiteral("INSERT INTO T (ID, NAME) VALUES (2, 'two')"));
    insert.execute(otherTransaction);
    otherTransaction.commit();

    QVERIFY(module.pFIBReadTransaction().isActive());
    QCOMPARE(count(module.pFIBDatabase1(), module.pFIBReadTransaction()), 2);
}

void TestDataModule::writeTransactionFailsAtOnceOnALock()
{
    const WorkingPlace place(m_db->dirPath());
    TMainDataModule module;

    fb::Attachment other = m_db->attach();
    // The other transaction waits on locks. The module's write transaction must instead fail with
    // a lock conflict well under 2 seconds.
    fb::Transaction otherTransaction(other, fb::TransactionOptions{}.setWait(true));
    fb::Statement lock(other, otherTransaction, QStringLiteral("UPDATE T SET NAME = 'held' WHERE ID = 1"));
    lock.execute(otherTransaction);

    QElapsedTimer timer;
    timer.start();
    fb::Statement update(module.pFIBDatabase1(), module.pFIBWriteTransaction(),
                         QStringLiteral("UPDATE T SET NAME = 'mine' WHERE ID = 1"));
    try {
        update.execute(module.pFIBWriteTransaction());
        QFAIL("The update must fail on the other connection's lock");
    } catch (const fb::Error& error) {
        QVERIFY2(error.isLockConflict(), qPrintable(error.message()));
    }
    QVERIFY(timer.elapsed() < 2000);
    // Releases the row lock held by the other attachment.
    otherTransaction.rollback();
}

void TestDataModule::closingRollsBackWhatWasNeverCommitted()
{
    const WorkingPlace place(m_db->dirPath());
    {
        TMainDataModule module;
        fb::Transaction& write = module.pFIBWriteTransaction();
        fb::Statement insert(module.pFIBDatabase1(), write,
                             QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"));
        insert.execute(write, {2, QStringLiteral("stored")});
        // Row 2 is committed with commitRetaining. Row 3 follows in the same still-active
        // transaction and is never committed.
        write.commitRetaining();
        QVERIFY(write.isActive());
        insert.execute(write, {3, QStringLiteral("never stored")});
        // The module's destruction closes the connection.
    }
    fb::Attachment other = m_db->attach();
    fb::Transaction read(other);
    // The two rows counted are row 1 from the script and the committed row 2; row 3 is gone.
    QCOMPARE(count(other, read), 2);
    QCOMPARE(count(other, read, QStringLiteral("WHERE ID = 3")), 0);
}

void TestDataModule::errorHandlerMessages()
{
    const WorkingPlace place(m_db->dirPath());
    TMainDataModule module;
    const DatabaseErrorHandler& handler = module.pFibErrorHandler1;

    // A user-defined exception of the database shows its own text only.
    fb::Statement raise(module.pFIBDatabase1(), module.pFIBWriteTransaction(),
                        QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION E_VISIT_HAS_SAMPLES; END"));
    try {
        raise.execute(module.pFIBWriteTransaction());
        QFAIL("The block must raise its exception");
    } catch (const fb::Error& error) {
        // Only the exception's own text is shown, without the database's error codes or context.
        QCOMPARE(handler.messageOf(error), QStringLiteral("The visit has samples."));
    }

    // Any other database error shows the database's whole message.
    try {
        fb::Statement bad(module.pFIBDatabase1(), module.pFIBReadTransaction(),
                          QStringLiteral("SELECT NOSUCHCOLUMN FROM T"));
        QFAIL("Preparing must fail");
    } catch (const fb::Error& error) {
        QCOMPARE(handler.messageOf(error), error.message());
        QVERIFY2(error.message().contains(QStringLiteral("NOSUCHCOLUMN")), qPrintable(error.message()));
    }

    // An exception whose what() is empty falls back to messageOfUnknown().
    QCOMPARE(handler.messageOf(std::runtime_error("Disk full")), QStringLiteral("Disk full"));
    QCOMPARE(handler.messageOf(std::runtime_error("")), handler.messageOfUnknown());
}

void TestDataModule::errorBoxShowsTheHandlersText()
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Runs on the modal box while showApplicationError() blocks. It records the box's fields, then
    // clicks Ok so the call returns.
    ModalHandler errorBox([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    showApplicationError(nullptr, fb::Error(QStringLiteral("violation of FOREIGN KEY constraint")));
    // done() is false, with failure() explaining why, when the handler never ran on a box.
    QVERIFY2(errorBox.done(), qPrintable(errorBox.failure()));
    QCOMPARE(text, QStringLiteral("violation of FOREIGN KEY constraint"));
    QCOMPARE(title, QCoreApplication::applicationName());
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
