// The reports from the main window: the report button and its menu, the parameter dialogs and
// the preview, on the zooplankton page only; the other report actions do nothing.

#include "StationsRows.h"

#include <DialogReportParams1.h>
#include <DialogReportParams2.h>
#include <MainDataModule.h>
#include <MainForm.h>
#include <ModalWatch.h>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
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

// One deadline serves every wait in this file: each qWaitFor on a button or on the prepared
// report, and each ModalWatch that is given it.
constexpr int DeadlineMs = 20000;

// The long-lived objects of a run, made in the order of start-up on a database of their own.
class Session
{
public:
    // The database comes first because its path must be in VELMAR_DATABASE before the data module
    // is constructed on the next lines.
    Session() : m_database(QString::fromLatin1(StationRows))
    {
        qputenv("VELMAR_DATABASE", m_database.path().toLocal8Bit());
        m_module = std::make_unique<TMainDataModule>();
        // Each object's global pointer is set right after that object is made, so that anything
        // made later can already reach it. The by-taxa test also reaches the data module through
        // MainDataModule.
        MainDataModule = m_module.get();
        m_form = std::make_unique<TMainForm>(QStringList{QStringLiteral("velmar")});
        MainForm = m_form.get();
        m_dialog = std::make_unique<TDialogReportParams1>();
        DialogReportParams1 = m_dialog.get();
        m_dialog2 = std::make_unique<TDialogReportParams2>();
        DialogReportParams2 = m_dialog2.get();
    }
    // The objects are destroyed in the reverse order of their making: dialogs, form, then module.
    // The database member goes last, after this body has run.
    ~Session()
    {
        m_dialog2.reset();
        m_dialog.reset();
        m_form.reset();
        m_module.reset();
    }
    // A session owns the objects that the globals point at, so it is neither copied nor assigned.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TMainDataModule& module() { return *m_module; }
    TMainForm& form() { return *m_form; }
    TDialogReportParams1& dialog() { return *m_dialog; }
    TDialogReportParams2& dialog2() { return *m_dialog2; }

    // Clicking the button itself, not an item of its menu. The tests expect this to open the
    // by-stations dialog on the zooplankton page and nothing on the zoobenthos page.
    void clickReportButton() { m_form->findChild<QToolButton*>(QStringLiteral("tbtnReport1"))->click(); }
    // An item of the report button's drop-down menu, by its action's name.
    void chooseFromReportMenu(const QString& action)
    {
        // Each menu item with a matching object name is triggered synchronously. If it opens a
        // modal window, trigger() returns only after the watch closes that window.
        const QMenu* menu = m_form->findChild<QToolButton*>(QStringLiteral("tbtnReport1"))->menu();
        for (QAction* item : menu->actions())
            if (item->objectName() == action)
                item->trigger();
    }
    // Searches the whole form, not only the report menu, and gives nullptr when no action has that
    // name, which otherReportActionsDoNothing checks.
    QAction* action(const QString& name) { return m_form->findChild<QAction*>(name); }

private:
    VelmarDatabase m_database;
    std::unique_ptr<TMainDataModule> m_module;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<TDialogReportParams1> m_dialog;
    std::unique_ptr<TDialogReportParams2> m_dialog2;
};

} // namespace

// Every test makes its own Session, so each data row starts with a fresh database, form and
// dialogs.
class ReportActionTest : public QObject
{
    Q_OBJECT

private slots:
    void reportFromTheReportButton_data();
    void reportFromTheReportButton();
    void cancelShowsNoReport();
    void zoobenthosPageShowsNothing();
    void reportByTaxaFromTheMenu();
    void reportByTaxaCancelledOrOnZoobenthos_data();
    void reportByTaxaCancelledOrOnZoobenthos();
    void otherReportActionsDoNothing();
};

// A row gives the radio index of the season, the station range, the months the season is expected
// to stand for, and the station bars expected on the preview's first page, in printed order.
void ReportActionTest::reportFromTheReportButton_data()
{
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("month1");
    QTest::addColumn<int>("month2");
    QTest::addColumn<QStringList>("bars");

    // month1 and month2 are never typed into the dialog. They check what season 1 (July - August)
    // writes into MONTH1 and MONTH2: 7 and 8, while season 0 gives 4 and 6.
    QTest::newRow("July - August") << 1 << 12 << 14 << 7 << 8 << QStringList{"Station 12a", "Station 14"};
    QTest::newRow("April - June") << 0 << 0 << 114 << 4 << 6 << QStringList{"Station 13"};
    // A range of one station (14..14) must still enable OK and give exactly one bar.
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
    // To is set before From, so with both starting at 0 the range never passes through From > To,
    // for example 12..0. OK is still awaited, because it follows the range only at idle time.
    ModalWatch<TDialogReportParams1> dialog([&](TDialogReportParams1* d) {
        d->spEdit2->setValue(to);
        d->spEdit1->setValue(from);
        d->seasonItem(season)->setChecked(true);
        // The result is kept and checked after the click on the report button returns. A QVERIFY
        // here would only leave the lambda.
        okEnabled = QTest::qWaitFor([d] { return d->btnOk->isEnabled(); }, DeadlineMs);
        d->btnOk->click();
    });
    QStringList shown;
    bool maximised = false;
    ModalWatch<PreviewWindow> preview(
        [&](PreviewWindow* p) {
            // The preview may be up before its report is set, so the report is awaited before page
            // 0's texts are taken.
            if (QTest::qWaitFor([p] { return p->preparedReport() != nullptr; }, DeadlineMs))
                shown = p->preparedReport()->page(0).texts();
            // Read before the state is changed below for the picture, so the check is of the state
            // the preview came up in.
            maximised = p->windowState() & Qt::WindowMaximized;
            // Only one data row saves the picture, so that later rows don't overwrite preview.png.
            if (QTest::currentDataTag() == QLatin1String("July - August")) {
                // The headless screen is small: the picture is taken at a common screen's size.
                p->setWindowState(Qt::WindowNoState);
                p->resize(1024, 768);
                QCoreApplication::processEvents(); // the layout follows the new size
                QDir().mkpath(QStringLiteral(VELMAR_PICTURES_DIR));
                p->grab().save(QStringLiteral(VELMAR_PICTURES_DIR "/preview.png"));
            }
            // Rejecting the preview ends its modal loop, so that the click on the report button
            // can return.
            p->reject();
        },
        DeadlineMs);
    // This blocks while the dialog and the preview are up, so every check comes after it.
    session.clickReportButton();

    QVERIFY(dialog.seen());
    QVERIFY(okEnabled);
    QVERIFY(preview.seen());
    QVERIFY(maximised);
    // Bars are picked from the page's texts by their "Station " prefix, in order, and compared
    // with the whole expected list. Both a missing bar and an extra bar therefore fail.
    QStringList shownBars;
    for (const QString& text : shown)
        if (text.startsWith(QLatin1String("Station ")))
            shownBars.append(text);
    QCOMPARE(shownBars, bars);
    TMainDataModule& module = session.module();
    // The parameters are still readable after the report is done, while the three data sets must
    // be closed again.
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
    // The preview watch is given the deadline, so a false seen() means that no preview came within
    // 20 s of Cancel.
    ModalWatch<TDialogReportParams1> dialog([](TDialogReportParams1* d) { d->btnCancel->click(); });
    ModalWatch<PreviewWindow> preview([](PreviewWindow* p) { p->reject(); }, DeadlineMs);
    session.clickReportButton();
    QVERIFY(dialog.seen());
    QVERIFY(!preview.seen());
    // ST_1 was never assigned, so its value is an invalid QVariant rather than 0.
    QVERIFY(!session.module().dtsReport10->paramValue(QStringLiteral("ST_1")).isValid());
}

void ReportActionTest::zoobenthosPageShowsNothing()
{
    Session session;
    session.form().show();
    // Tab index 1 is the zoobenthos page. The other tests stay on index 0.
    session.form().findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    // Any QDialog counts here, whether a parameter dialog, a preview or an error box.
    ModalWatch<QDialog> anyWindow([](QDialog* d) { d->reject(); }, DeadlineMs);
    session.clickReportButton();
    QVERIFY(!anyWindow.seen());
    // Also checked directly, since a dialog shown without a modal loop would escape the watch.
    QVERIFY(!session.dialog().isVisible());
}

void ReportActionTest::reportByTaxaFromTheMenu()
{
    Session session;
    session.form().show();
    bool chosen = false;
    ModalWatch<TDialogReportParams2> dialog([&](TDialogReportParams2* d) {
        // To before From, for the same reason as in the by-stations test. 0..114 is the whole
        // range of the spin edits.
        d->spEdit2->setValue(114);
        d->spEdit1->setValue(0);
        // Season 1 stands for July - August: MONTH1 7 and MONTH2 8 are checked below.
        d->seasonItem(1)->setChecked(true);
        // The user picks "Podonevadne camptonyx" in the list.
        chosen = MainDataModule->dtsReport20->locate(QStringLiteral("ID"), 11) &&
                 QTest::qWaitFor([d] { return d->OKBtn->isEnabled(); }, DeadlineMs);
        if (chosen)
            d->OKBtn->click();
        else
            d->reject();
    });
    QStringList shown;
    ModalWatch<PreviewWindow> preview(
        [&](PreviewWindow* p) {
            if (QTest::qWaitFor([p] { return p->preparedReport() != nullptr; }, DeadlineMs))
                shown = p->preparedReport()->page(0).texts();
            p->reject();
        },
        DeadlineMs);
    // acReport11 is the menu item that opens the report by taxa.
    session.chooseFromReportMenu(QStringLiteral("acReport11"));

    QVERIFY(dialog.seen());
    QVERIFY(chosen);
    QVERIFY(preview.seen());
    QVERIFY2(shown.contains(QStringLiteral("Podonevadne camptonyx")), qPrintable(shown.join(u'|')));
    // Counted in July or August only at station 14 (station 13's count is of May).
    QStringList bars;
    for (const QString& text : shown)
        if (text.startsWith(QLatin1String("Station ")))
            bars.append(text);
    QCOMPARE(bars, QStringList{QStringLiteral("Station 14")});
    // The abundance is expected printed with two decimals.
    QVERIFY2(shown.contains(QStringLiteral("Abundance: 2.00")), qPrintable(shown.join(u'|')));

    TMainDataModule& module = session.module();
    // TaxonID and the TAXON parameter both carry the located ID 11. The station range goes into
    // dtsReport10, the same data set as the by-stations report uses.
    QCOMPARE(session.dialog2().TaxonID, 11);
    QCOMPARE(module.dtsReport10->paramValue(QStringLiteral("ST_1")).toInt(), 0);
    QCOMPARE(module.dtsReport10->paramValue(QStringLiteral("ST_2")).toInt(), 114);
    QCOMPARE(module.dtsReport21->paramValue(QStringLiteral("TAXON")).toInt(), 11);
    QCOMPARE(module.dtsReport21->paramValue(QStringLiteral("MONTH1")).toInt(), 7);
    QCOMPARE(module.dtsReport21->paramValue(QStringLiteral("MONTH2")).toInt(), 8);
    // All three data sets used by the report by taxa must be closed again once the preview is
    // gone.
    QVERIFY(!module.dtsReport10->isActive());
    QVERIFY(!module.dtsReport20->isActive());
    QVERIFY(!module.dtsReport21->isActive());
}

// On page 0 the dialog comes and is cancelled. On page 1 it must never come, so its lambda never
// runs.
void ReportActionTest::reportByTaxaCancelledOrOnZoobenthos_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("cancelled") << 0;
    QTest::newRow("zoobenthos page") << 1;
}

void ReportActionTest::reportByTaxaCancelledOrOnZoobenthos()
{
    QFETCH(int, page);
    Session session;
    session.form().show();
    session.form().findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(page);
    ModalWatch<TDialogReportParams2> dialog([](TDialogReportParams2* d) { d->CancelBtn->click(); },
                                            DeadlineMs);
    ModalWatch<PreviewWindow> preview([](PreviewWindow* p) { p->reject(); }, DeadlineMs);
    session.chooseFromReportMenu(QStringLiteral("acReport11"));
    // seen() must match the page: true for 0, false for 1.
    QCOMPARE(dialog.seen(), page == 0);
    QVERIFY(!preview.seen());
    QVERIFY(!session.module().dtsReport20->isActive());
    // TAXON stays unassigned on both paths, and the taxon list is never left open.
    QVERIFY(!session.module().dtsReport21->paramValue(QStringLiteral("TAXON")).isValid());
}

void ReportActionTest::otherReportActionsDoNothing()
{
    Session session;
    session.form().show();
    // Both actions are looked up anywhere under the form by their object names.
    QAction* cross = session.action(QStringLiteral("acReportCross"));
    QAction* unnamed = session.action(QStringLiteral("acReport12"));
    QVERIFY(cross && unnamed);
    QVERIFY(!cross->isEnabled());
    QVERIFY(!cross->isVisible());
    QCOMPARE(unnamed->text(), QStringLiteral("???"));
    // A modal window would hold trigger() until the watch closed it.
    ModalWatch<QWidget> anyWindow([](QWidget* w) { w->close(); }, DeadlineMs);
    // Each trigger must return with no window of any kind shown.
    unnamed->trigger();
    cross->trigger();
    QVERIFY(!anyWindow.seen());
}

QTEST_MAIN(ReportActionTest)
#include "tst_action.moc"
