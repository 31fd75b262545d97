// Start-up and shutdown run in-process under the offscreen platform: the order of the
// long-lived objects, the splash second, a change left unsaved at shutdown, the error box when
// the database can't be opened, and a run told to end before its event loop.

#include "DialogReportParams1.h"
#include "DialogReportParams2.h"
#include "InstanceRegistration.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "SqlProbe.h"
#include "VelmarApplication.h"
#include "VelmarDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <fb/Error.h>
#include <memory>
#include <ui/WaitCursor.h>

namespace {

// Watches a run from the application's event filter: when the splash shows and goes, when the
// last long-lived object comes, and what the program shows afterwards.
class RunWatcher : public QObject
{
public:
    RunWatcher()
    {
        // The clock starts with the watcher, so every time recorded is in milliseconds since
        // construction; the filter sees every event sent to any object of the application.
        m_clock.start();
        qApp->installEventFilter(this);
    }
    // Removing the filter lets each test make a fresh watcher on its stack without an earlier one
    // still seeing events.
    ~RunWatcher() override { qApp->removeEventFilter(this); }

    // Times stay -1 when the moment never came, which tests check directly, as for a run that
    // never shows the main window.
    qint64 splashShown = -1;
    qint64 splashGone = -1;
    // The last event seen before the last long-lived object existed: the splash's second
    // begins after it.
    qint64 beforeLastObject = -1;
    qint64 mainFormShown = -1;
    bool splashAtErrorBox = false;
    bool mainFormVisibleAtErrorBox = false;
    bool waitCursorAtMainForm = true;
    QString errorTitle;
    QString errorText;
    QStringList destroyed;
    // Called once, queued, after the main window's first Show event; tests use it to look at the
    // running program and then close the window, after which run() returns.
    std::function<void()> onMainFormShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // DialogReportParams2 turns non-null when the last long-lived object is made; from then on
        // beforeLastObject stops moving, holding the time of the last event seen before that
        // object existed.
        if (DialogReportParams2)
            m_lastObjectCame = true;
        if (!m_lastObjectCame)
            beforeLastObject = m_clock.elapsed();
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            // The splash is known by its object name; the splashShown < 0 test keeps only its
            // first showing.
            if (watched->objectName() == QStringLiteral("SplashForm") && splashShown < 0) {
                splashShown = m_clock.elapsed();
                m_splash = static_cast<QWidget*>(watched);
                // The splash's destruction, not a hide, marks when it is gone.
                connect(watched, &QObject::destroyed, this, [this] { splashGone = m_clock.elapsed(); });
            } else if (watched == MainForm.data() && mainFormShown < 0) {
                mainFormShown = m_clock.elapsed();
                // An override cursor still set at this moment means start-up left its wait cursor
                // in place.
                waitCursorAtMainForm = QGuiApplication::overrideCursor() != nullptr;
                // The four long-lived objects are watched from the main window's first showing, so
                // each destruction is recorded from then on.
                watchDestruction();
                if (onMainFormShown)
                    QTimer::singleShot(0, this, onMainFormShown);
            } else if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                // Records whether the splash or the main window is still up when a message box
                // appears, as with the error box of a failed start-up.
                splashAtErrorBox = !m_splash.isNull();
                mainFormVisibleAtErrorBox = MainForm && MainForm->isVisible();
                // The box is read and its Ok clicked from a queued call, once its own event loop
                // runs; with the box as context, the call is dropped if the box is gone first.
                QTimer::singleShot(0, box, [this, box] {
                    errorTitle = box->windowTitle();
                    errorText = box->text();
                    box->button(QMessageBox::Ok)->click();
                });
            }
        }
        // Returns false in every case, so the watcher never swallows an event the program needs.
        return false;
    }

private:
    void watchDestruction()
    {
        const QList<QObject*> objects{DialogReportParams2, DialogReportParams1, MainForm, MainDataModule};
        for (QObject* object : objects) {
            // The name is taken now and each destroyed signal appends it, so the list ends up in
            // the order the objects were actually destroyed.
            const QString name = object->objectName();
            connect(object, &QObject::destroyed, this, [this, name] { destroyed << name; });
        }
    }

    QElapsedTimer m_clock;
    bool m_lastObjectCame = false;
    QPointer<QObject> m_splash;
};

// True when all four global references are null, the state before any run and the one an ordered
// shutdown must leave.
bool allReferencesEmpty()
{
    return !MainDataModule && !MainForm && !DialogReportParams1 && !DialogReportParams2;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

public:
    // One application object serves every test, each of which calls run() on it anew.
    explicit TestStartup(VelmarApplication& app) : m_app(app) {}

private slots:
    // Tests change the working directory to point the program at a database; cleanup restores it
    // for the next test.
    void init() { m_previousDir = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(m_previousDir); }

    void runsAndShutsDownInReverseOrder();
    void shutdownWhileEditingStoresNothing_data();
    void shutdownWhileEditingStoresNothing();
    void missingDatabaseShowsTheErrorAndEndsWithOne();
    void laterRunEndsBeforeItsEventLoop();
    void errorLeftUncaughtByAHandlerShowsTheErrorBox();

private:
    VelmarApplication& m_app;
    QString m_previousDir;
};

void TestStartup::runsAndShutsDownInReverseOrder()
{
    const VelmarDatabase db;
    // With VELMAR_DATABASE unset, the program looks for its database in the working directory,
    // where the test database lives.
    QDir::setCurrent(db.dirPath());
    qunsetenv("VELMAR_DATABASE");

    RunWatcher watcher;
    bool hiddenDialogs = false;
    bool connected = false;
    QString caption;
    // Runs once the main window is up: records the state of the running program, then closes the
    // window so run() returns.
    watcher.onMainFormShown = [&] {
        hiddenDialogs = DialogReportParams1 && !DialogReportParams1->isVisible() && DialogReportParams2 &&
                        !DialogReportParams2->isVisible();
        connected = MainDataModule && MainDataModule->connected();
        caption = MainForm->windowTitle();
        MainForm->close();
    };
    QVERIFY(allReferencesEmpty());
    const int status = m_app.run();

    QCOMPARE(status, 0);
    QVERIFY(watcher.mainFormShown >= 0);
    QVERIFY(hiddenDialogs);
    QVERIFY(connected);
    QCOMPARE(caption, QStringLiteral("Velmar Sea - zooplankton"));
    // The splash shows first and stays a second after the last object was created; the
    // main window comes after it.
    QVERIFY(watcher.splashShown >= 0);
    // The splash showed before the last long-lived object existed.
    QVERIFY(watcher.splashShown <= watcher.beforeLastObject);
    // The second is counted in whole milliseconds, so it lasts more than 999 ms.
    QVERIFY2(watcher.splashGone - watcher.beforeLastObject >= 999,
             qPrintable(QString::number(watcher.splashGone - watcher.beforeLastObject)));
    QVERIFY(watcher.splashGone <= watcher.mainFormShown);
    QVERIFY(!watcher.waitCursorAtMainForm);
    QCOMPARE(ui::WaitCursor::depth(), 0);
    // Destroyed from DialogReportParams2 back to MainDataModule, each one seen once.
    QCOMPARE(watcher.destroyed,
             (QStringList{QStringLiteral("DialogReportParams2"), QStringLiteral("DialogReportParams1"),
                          QStringLiteral("MainForm"), QStringLiteral("MainDataModule")}));
    QVERIFY(allReferencesEmpty());
}

void TestStartup::shutdownWhileEditingStoresNothing_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("storedSql");
    QTest::newRow("visit") << "dtsStations"
                           << "DEPTH"
                           << "SELECT DEPTH FROM STATIONS_P";
    QTest::newRow("benthos sample") << "dtsSamples2"
                                    << "TEMPERATURE"
                                    << "SELECT TEMPERATURE FROM SAMPLES_BE";
}

void TestStartup::shutdownWhileEditingStoresNothing()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, field);
    QFETCH(QString, storedSql);
    // Both stored values are 12.5; the season and year rows cover the visit's and the sample's
    // dates, so each page has a current row to edit.
    const VelmarDatabase db(QStringLiteral(R"(
INSERT INTO SEASONS (SEASON_ID, "YEAR", FROM_DATE, TILL_DATE, SEASON) VALUES (1, 2010, '2010-04-01', '2010-06-30', 1);
INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, "DATE", DEPTH) VALUES (1, 5, '', '2010-04-10', 12.5);
INSERT INTO YEARS (ID, "YEAR", FROM_DATE, TILL_DATE) VALUES (1, 2010, '2010-01-01', '2010-12-31');
INSERT INTO SAMPLES_BE (ID, STATION, ST_CHAR, "DATE", TEMPERATURE) VALUES (1, 5, '', '2010-07-01', 12.5);
)"));
    QDir::setCurrent(db.dirPath());
    qunsetenv("VELMAR_DATABASE");

    // The user changed a value and closes the window without Save.
    RunWatcher watcher;
    bool changedUnsaved = false;
    watcher.onMainFormShown = [&] {
        auto* dts = MainDataModule->findChild<db::DataSet*>(dataSet);
        // Waits for the dataset to be read and hold a row before putting it in edit; if any step
        // fails changedUnsaved stays false and the test fails.
        if (dts && QTest::qWaitFor([dts] { return dts->isActive() && !dts->isEmpty(); }) && dts->edit()) {
            dts->field(field)->setText(QStringLiteral("77.5"));
            changedUnsaved = dts->isEditing() && dts->field(field)->asFloat() == 77.5;
        }
        MainForm->close();
    };
    QCOMPARE(m_app.run(), 0);
    QVERIFY(changedUnsaved);
    // Read through a connection of its own after the run: 12.5 shows the edit to 77.5 was dropped
    // at shutdown, not posted.
    QCOMPARE(sqlprobe::value(db.params(), storedSql).toDouble(), 12.5);
}

void TestStartup::missingDatabaseShowsTheErrorAndEndsWithOne()
{
    // An empty directory holds no DATA_Velmar.fdb, so the run can't open its database.
    QTemporaryDir empty;
    QDir::setCurrent(empty.path());
    qunsetenv("VELMAR_DATABASE");

    RunWatcher watcher;
    const int status = m_app.run();

    // A failed start-up ends with status 1, after the watcher has clicked Ok on the error box
    // titled with the application name.
    QCOMPARE(status, 1);
    QVERIFY2(watcher.errorText.contains(QStringLiteral("DATA_Velmar.fdb")), qPrintable(watcher.errorText));
    QCOMPARE(watcher.errorTitle, QCoreApplication::applicationName());
    QVERIFY(watcher.splashShown >= 0);
    // The splash is gone and the main window hidden before the error box shows, and no override
    // cursor outlives the run.
    QVERIFY(!watcher.splashAtErrorBox);
    QVERIFY(!watcher.mainFormVisibleAtErrorBox);
    QCOMPARE(watcher.mainFormShown, -1);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(allReferencesEmpty());
}

void TestStartup::laterRunEndsBeforeItsEventLoop()
{
    const VelmarDatabase db;
    QDir::setCurrent(db.dirPath());
    qunsetenv("VELMAR_DATABASE");
    // Another run of this program file holds the registration and can't be reached.
    const QString program = QStringLiteral("/opt/tst-startup-%1").arg(QCoreApplication::applicationPid());
    InstanceRegistration running(program);
    InstanceRegistration thisRun(program);
    // The second registration sees the first, as a later run of the same program would.
    QVERIFY(thisRun.anotherRunExisted());

    RunWatcher watcher;
    QElapsedTimer clock;
    clock.start();
    const int status = m_app.run();

    QCOMPARE(status, 0);
    // The run was told to end: it returns 0 without showing the main window or an error.
    QVERIFY(m_app.isTerminated());
    QCOMPARE(watcher.mainFormShown, -1);
    QVERIFY(watcher.errorText.isEmpty());
    // Start-up still completes: the splash second passes before the run ends.
    QVERIFY(watcher.splashGone - watcher.beforeLastObject >= 999);
    // Nothing closes a window in this test, so the run has to end on its own within ten seconds.
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(allReferencesEmpty());
}

void TestStartup::errorLeftUncaughtByAHandlerShowsTheErrorBox()
{
    // A handler whose database statement fails and that doesn't catch the error.
    class FailingHandler : public QObject
    {
    protected:
        bool event(QEvent* event) override
        {
            // The error escapes event(); the watcher then finds its message as the text of the box
            // that shows.
            if (event->type() == QEvent::User)
                throw fb::Error(QStringLiteral("lock conflict on no wait transaction"));
            return QObject::event(event);
        }
    };
    FailingHandler handler;
    RunWatcher watcher;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&handler, &event);
    QCOMPARE(watcher.errorText, QStringLiteral("lock conflict on no wait transaction"));

    // The program goes on: events are still delivered.
    bool delivered = false;
    // A queued call still reaches its lambda, so the error left the event loop running.
    QTimer::singleShot(0, this, [&] { delivered = true; });
    QTRY_VERIFY(delivered);
}

int main(int argc, char* argv[])
{
    // The same VelmarApplication is handed to the test object, whose functions each drive it
    // through run().
    VelmarApplication app(argc, argv);
    TestStartup test(app);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
