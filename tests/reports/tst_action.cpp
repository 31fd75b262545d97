// The report by stations from the main window: the report button, the parameter dialog and the
// preview, on the zooplankton page only.

#include "StationsRows.h"

#include <DialogReportParams1.h>
#include <MainDataModule.h>
#include <MainForm.h>
#include <ModalWatch.h>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <VelmarDatabase.h>
#include <memory>
#include <report/PreviewWindow.h>
#include <ui/SpinEdit.h>

using report::PreviewWindow;

namespace {

constexpr int DeadlineMs = 20000;

// The long-lived objects of a run, made in the order of start-up on a database of their own.
class Session
{
public:
    Session() : m_database(QString::fromLatin1(StationRows))
    {
        qputenv("VELMAR_DATABASE", m_database.path().toLocal8Bit());
        m_module = std::make_unique<TMainDataModule>();
        MainDataModule = m_module.get();
        m_form = std::make_unique<TMainForm>(QStringList{QStringLiteral("velmar")});
        MainForm = m_form.get();
        m_dialog = std::make_unique<TDialogReportParams1>();
        DialogReportParams1 = m_dialog.get();
    }
    ~Session()
    {
        m_dialog.reset();
        m_form.reset();
        m_module.reset();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TMainDataModule& module() { return *m_module; }
    TMainForm& form() { return *m_form; }
    TDialogReportParams1& dialog() { return *m_dialog; }

    void clickReportButton() { m_form->findChild<QToolButton*>(QStringLiteral("tbtnReport1"))->click(); }

private:
    VelmarDatabase m_database;
    std::unique_ptr<TMainDataModule> m_module;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<TDialogReportParams1> m_dialog;
};

} // namespace

class ReportActionTest : public QObject
{
    Q_OBJECT

private slots:
    void reportFromTheReportButton_data();
    void reportFromTheReportButton();
    void cancelShowsNoReport();
    void zoobenthosPageShowsNothing();
};

void ReportActionTest::reportFromTheReportButton_data()
{
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("month1");
    QTest::addColumn<int>("month2");
    QTest::addColumn<QStringList>("bars");

    QTest::newRow("July - August") << 1 << 12 << 14 << 7 << 8 << QStringList{"Station 12a", "Station 14"};
    QTest::newRow("April - June") << 0 << 0 << 114 << 4 << 6 << QStringList{"Station 13"};
    QTest::newRow("one number") << 1 << 14 << 14 << 7 << 8 << QStringList{"Station 14"};
}

void ReportActionTest::reportFromTheReportButton()
{
    QFETCH(int, season);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, month1);
    QFETCH(int, month2);
    QFETCH(QStringList, bars);

    Session session;
    session.form().show();
    bool okEnabled = false;
    ModalWatch<TDialogReportParams1> dialog([&](TDialogReportParams1* d) {
        d->spEdit2->setValue(to);
        d->spEdit1->setValue(from);
        d->seasonItem(season)->setChecked(true);
        okEnabled = QTest::qWaitFor([d] { return d->btnOk->isEnabled(); }, DeadlineMs);
        d->btnOk->click();
    });
    QStringList shown;
    bool maximised = false;
    ModalWatch<PreviewWindow> preview(
        [&](PreviewWindow* p) {
            if (QTest::qWaitFor([p] { return p->preparedReport() != nullptr; }, DeadlineMs))
                shown = p->preparedReport()->page(0).texts();
            maximised = p->windowState() & Qt::WindowMaximized;
            if (QTest::currentDataTag() == QLatin1String("July - August")) {
                // The headless screen is small: the picture is taken at a common screen's size.
                p->setWindowState(Qt::WindowNoState);
                p->resize(1024, 768);
                QCoreApplication::processEvents(); // the layout follows the new size
                QDir().mkpath(QStringLiteral(VELMAR_PICTURES_DIR));
                p->grab().save(QStringLiteral(VELMAR_PICTURES_DIR "/preview.png"));
            }
            p->reject();
        },
        DeadlineMs);
    session.clickReportButton();

    QVERIFY(dialog.seen());
    QVERIFY(okEnabled);
    QVERIFY(preview.seen());
    QVERIFY(maximised);
    QStringList shownBars;
    for (const QString& text : shown)
        if (text.startsWith(QLatin1String("Station ")))
            shownBars.append(text);
    QCOMPARE(shownBars, bars);
    TMainDataModule& module = session.module();
    QCOMPARE(module.dtsReport10->paramValue(QStringLiteral("ST_1")).toInt(), from);
    QCOMPARE(module.dtsReport10->paramValue(QStringLiteral("ST_2")).toInt(), to);
    QCOMPARE(module.dtsReport11->paramValue(QStringLiteral("MONTH1")).toInt(), month1);
    QCOMPARE(module.dtsReport11->paramValue(QStringLiteral("MONTH2")).toInt(), month2);
    QVERIFY(!module.dtsReport10->isActive());
    QVERIFY(!module.dtsReport11->isActive());
    QVERIFY(!module.dtsReport12->isActive());
}

void ReportActionTest::cancelShowsNoReport()
{
    Session session;
    session.form().show();
    ModalWatch<TDialogReportParams1> dialog([](TDialogReportParams1* d) { d->btnCancel->click(); });
    ModalWatch<PreviewWindow> preview([](PreviewWindow* p) { p->reject(); }, DeadlineMs);
    session.clickReportButton();
    QVERIFY(dialog.seen());
    QVERIFY(!preview.seen());
    QVERIFY(!session.module().dtsReport10->paramValue(QStringLiteral("ST_1")).isValid());
}

void ReportActionTest::zoobenthosPageShowsNothing()
{
    Session session;
    session.form().show();
    session.form().findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    ModalWatch<QDialog> anyWindow([](QDialog* d) { d->reject(); }, DeadlineMs);
    session.clickReportButton();
    QVERIFY(!anyWindow.seen());
    QVERIFY(!session.dialog().isVisible());
}

QTEST_MAIN(ReportActionTest)
#include "tst_action.moc"
