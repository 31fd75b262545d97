// The station dialog on a demo database: its layout, fonts and key rules, and EditStationNo
// through the navigators' Insert and Edit buttons and the "No." cell button of both pages: a new
// station shown unsaved and then saved, dropped by Cancel or by leaving the grid, an empty
// number refused with a beep, OK without typing leaving the record alone, and no way in without
// edit mode.

#include "ApplicationError.h"
#include "HelperChecks.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "StationNoDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/DBDateEdit.h>
#include <ui/DBGrid.h>
#include <ui/GridCellEdit.h>

namespace {

// What differs between the two pages' stations.
struct StationsPage
{
    // Index of the tab in PageControl1; prepare switches tabs only when it is not 0, and 1 is the
    // zoobenthos page.
    int page;
    // Object names of the page's stations grid and navigator, as find<> looks them up in the main
    // window.
    const char* grid;
    const char* navigator;
    // Table the page's stations are stored in; stationCount and the stored-name queries read it
    // with SQL, so they see only what was posted and not the dataset's unsaved record.
    const char* table;
    db::DataSet* master;  // the season or year
    db::DataSet* dataSet; // its stations
};

// Any name other than "zooplankton" gives the zoobenthos page, so a misspelt data row lands on
// page 1 without an error.
StationsPage stationsPage(const QString& name, TMainDataModule* dm)
{
    if (name == QStringLiteral("zooplankton"))
        return {0, "dbgStations1", "dbnStations1", "STATIONS_P", dm->dtsSeasons, dm->dtsStations};
    return {1, "dbgStations2", "dbnStations2", "SAMPLES_BE", dm->dtsYears, dm->dtsSamples2};
}

// Null when the modal widget is something else, such as a message box; each handler checks that
// with QVERIFY before using the dialog.
TdlgStationNo* asDialog(QWidget* modal)
{
    return qobject_cast<TdlgStationNo*>(modal);
}

} // namespace

// Each test drives the dialog from a ModalHandler, whose callback runs while the dialog is modal
// and must close it. The results are then checked twice: on the stations dataset (state, current
// record, grid text) and on the stored rows through SQL.
class TestStationDialog : public QObject
{
    Q_OBJECT

private slots:
    // Builds a new main window on the demo database before each test function and each data row,
    // so a station inserted or edited by one test is never seen by the next.
    void init();
    // Drops the window and its module after each test, open edits included.
    void cleanup();

    void layoutAndFonts();
    void keyRules();
    void newStationShownUnsavedThenSaved_data();
    void newStationShownUnsavedThenSaved();
    void newStationDroppedByLeavingGrid_data();
    void newStationDroppedByLeavingGrid();
    void emptyNumberBeepsAndStays();
    void cancelDropsNewStation();
    void cellButtonOkWithoutTyping_data();
    void cellButtonOkWithoutTyping();
    void noDialogInBrowseMode();
    void refusedSaveKeepsValues();

private:
    // Edit mode on the page, the stations grid focused on its first row.
    [[nodiscard]] bool prepare(const QString& pageName, StationsPage* page);
    // The number of stored 7b stations on the page's table, as text: "0" before a Post and "1"
    // after one.
    QString stationCount(const StationsPage& page) const;
    // Types a new station 7b into the open dialog, with a date in the master's window.
    static void typeStation7b(TdlgStationNo* dialog, const StationsPage& page);

    // Owns the window and data module; find, stored and storedRows all go through it.
    std::unique_ptr<MainWindowFixture> m_window;
};

void TestStationDialog::init()
{
    m_window = std::make_unique<MainWindowFixture>();
    QString error;
    // A failed open ends the test function here, before any of its steps run.
    QVERIFY2(m_window->open(&error), qPrintable(error));
}

void TestStationDialog::cleanup()
{
    m_window.reset();
}

// Returns false at the first step that fails; callers wrap it in QVERIFY so the test stops there.
bool TestStationDialog::prepare(const QString& pageName, StationsPage* page)
{
    *page = stationsPage(pageName, m_window->module());
    // Page 0 needs no tab click.
    if (page->page != 0)
        HELPER_VERIFY(m_window->showPage(page->page));
    // Edit mode comes first: without it the navigator hides Insert and Edit, and no cell editor
    // opens (see noDialogInBrowseMode).
    HELPER_VERIFY(m_window->setEditMode(true));
    auto* grid = m_window->find<ui::DBGrid>(page->grid);
    // Polls until the master's stations are read and there is at least one, since the next click
    // needs row 0.
    HELPER_TRY_VERIFY(page->dataSet->isActive() && !page->dataSet->isEmpty());
    // Row 0 becomes the current record that Edit opens in the dialog.
    HELPER_VERIFY(clickCell(grid, 0, 1));
    // The later checks that the grid gets the focus back after the dialog need it to start there.
    HELPER_TRY_VERIFY(QApplication::focusWidget() == grid);
    return true;
}

QString TestStationDialog::stationCount(const StationsPage& page) const
{
    // COUNT(*) of the 7b rows; newStationShownUnsavedThenSaved requires "0" before it inserts.
    return m_window
        ->stored(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE STATION = 7 AND ST_CHAR = 'b'")
                     .arg(QLatin1String(page.table)))
        .toString();
}

// keyClicks adds to what an edit already holds, so the number and index are expected empty, as in
// a new record; only the date is selected first so that the typed text replaces it.
void TestStationDialog::typeStation7b(TdlgStationNo* dialog, const StationsPage& page)
{
    QTest::keyClicks(dialog->edtNo, QStringLiteral("7"));
    QTest::keyClicks(dialog->edtIdx, QStringLiteral("b"));
    // The master's current record gives the window's start: a FROM_DATE of 01.05.2000 types
    // "04.05.2000" (three days later, in dd.MM.yyyy).
    const QDate from = page.master->field(QStringLiteral("FROM_DATE"))->value().toDate();
    dialog->edtDate->selectAll();
    QTest::keyClicks(dialog->edtDate, from.addDays(3).toString(QStringLiteral("dd.MM.yyyy")));
    QTest::keyClicks(dialog->edtDepth, QStringLiteral("12.5"));
}

// The callback's checks run while the dialog is modal; the scope guard presses Esc on every way
// out, including the early return of a failed QVERIFY, so a failure never leaves the dialog open
// and the test waiting.
void TestStationDialog::layoutAndFonts()
{
    StationsPage page;
    QVERIFY(prepare(QStringLiteral("zoobenthos"), &page));
    // Read before the dialog opens, to compare with the edit it fills.
    const QString number = page.dataSet->field(QStringLiteral("STATION"))->displayText();
    // Set only on the callback's last line, so it is true only if every check above passed.
    bool inspected = false;
    ModalHandler inspect([&](QWidget* modal) {
        TdlgStationNo* dialog = asDialog(modal);
        const auto close = qScopeGuard([modal] { QTest::keyClick(modal, Qt::Key_Escape); });
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Statioin"));
        QCOMPARE(dialog->size(), QSize(314, 130));
        // Equal minimum and maximum: the dialog cannot be resized.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        const QRect desktop = dialog->screen()->availableGeometry();
        // Centred on the screen's available area, within a pixel for rounding.
        QVERIFY(qAbs(dialog->geometry().center().x() - desktop.center().x()) <= 1);
        QVERIFY(qAbs(dialog->geometry().center().y() - desktop.center().y()) <= 1);
        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            const QFontInfo font(widget->font());
            // Every child widget, labels, edits and buttons alike, must resolve to Tahoma at 11
            // pixels; a failure names the widget.
            QVERIFY2(font.family() == QStringLiteral("Tahoma") && font.pixelSize() == 11,
                     qPrintable(widget->objectName()));
        }
        QCOMPARE(dialog->Bevel1->geometry(), QRect(8, 8, 209, 114));

        const struct
        {
            QWidget* edit;
            // The rect's height is 0 and is never compared; only the top left and the width are.
            QRect place; // left, top, width (the height is the edit's own)
            const char* label;
        } edits[] = {{dialog->edtNo, QRect(40, 24, 65, 0), "&No:"},
                     {dialog->edtIdx, QRect(160, 24, 41, 0), "&Index:"},
                     {dialog->edtDate, QRect(48, 56, 121, 0), "&Date:"},
                     {dialog->edtDepth, QRect(56, 88, 73, 0), "&Depth:"}};
        for (const auto& expected : edits) {
            QCOMPARE(expected.edit->pos(), expected.place.topLeft());
            QCOMPARE(expected.edit->width(), expected.place.width());
            QLabel* label = nullptr;
            // Each edit's label is found by its buddy, the widget its accelerator moves to.
            for (QLabel* candidate : dialog->findChildren<QLabel*>())
                if (candidate->buddy() == expected.edit)
                    label = candidate;
            QVERIFY(label);
            QCOMPARE(label->text(), QString::fromLatin1(expected.label));
            // The label stands to the left of its edit, on its line.
            QVERIFY(label->geometry().right() < expected.edit->x());
            // Lines up within 3 pixels, as labels and edits differ in height.
            QVERIFY(qAbs(label->geometry().center().y() - expected.edit->geometry().center().y()) <= 3);
        }
        QCOMPARE(dialog->BitBtn1->geometry(), QRect(233, 8, 75, 25));
        QCOMPARE(dialog->BitBtn2->geometry(), QRect(233, 40, 75, 25));
        QCOMPARE(dialog->BitBtn1->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->BitBtn2->text(), QStringLiteral("Cancel"));
        // The default button, so Return in an edit means OK; emptyNumberBeepsAndStays uses that.
        QVERIFY(dialog->BitBtn1->isDefault());

        // The current record is shown, the focus starts in the number, and Tab goes round in
        // this order.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->edtNo));
        QCOMPARE(dialog->edtNo->text(), number);
        const QList<QWidget*> order = {dialog->edtIdx,  dialog->edtDate, dialog->edtDepth,
                                       dialog->BitBtn1, dialog->BitBtn2, dialog->edtNo};
        // Each Tab starts from wherever the focus is now, so a wrong step fails at that step;
        // edtNo at the end checks that the order wraps round.
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
        inspected = true;
    });
    // The navigator's Edit puts the station into edit and opens the dialog, which the handler
    // above receives.
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>(page.navigator), ui::DBNavigator::Edit));
    QVERIFY2(inspect.done(), qPrintable(inspect.failure()));
    QVERIFY(inspected);
    // Esc is Cancel: the edit the navigator started is given up.
    QCOMPARE(page.dataSet->state(), db::DataSetState::Browse);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestStationDialog::keyRules()
{
    StationsPage page;
    QVERIFY(prepare(QStringLiteral("zoobenthos"), &page));
    QString numberText, indexText, depthText;
    QList<QWidget*> accelerated;
    ModalHandler type([&](QWidget* modal) {
        TdlgStationNo* dialog = asDialog(modal);
        // Cancel by button on every way out, so nothing typed is kept.
        const auto close = qScopeGuard([dialog] { dialog->BitBtn2->click(); });
        QVERIFY(dialog);
        // Only what a whole number, one letter and a number can hold.
        dialog->edtNo->clear();
        // "1x2.3" must leave "123": the letter and the point are refused.
        QTest::keyClicks(dialog->edtNo, QStringLiteral("1x2.3"));
        numberText = dialog->edtNo->text();
        dialog->edtIdx->clear();
        // "cd" must leave "c": the index holds a single character.
        QTest::keyClicks(dialog->edtIdx, QStringLiteral("cd"));
        indexText = dialog->edtIdx->text();
        dialog->edtDepth->clear();
        // "4a.5" must leave "4.5": the letter is refused, the point is kept.
        QTest::keyClicks(dialog->edtDepth, QStringLiteral("4a.5"));
        depthText = dialog->edtDepth->text();

        // Alt+I, Alt+D (the date before the depth) and Alt+N.
        for (Qt::Key key : {Qt::Key_I, Qt::Key_D, Qt::Key_N}) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            accelerated << QApplication::focusWidget();
        }
        // Compared as one list, so a wrong order of landings fails as well as a wrong widget.
        QCOMPARE(accelerated, (QList<QWidget*>{dialog->edtIdx, dialog->edtDate, dialog->edtNo}));
    });
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>("dbnStations2"), ui::DBNavigator::Edit));
    QVERIFY2(type.done(), qPrintable(type.failure()));
    QCOMPARE(numberText, QStringLiteral("123"));
    QCOMPARE(indexText, QStringLiteral("c"));
    QCOMPARE(depthText, QStringLiteral("4.5"));
    QCOMPARE(accelerated.size(), 3);
    // Cancel gave up what was typed.
    QCOMPARE(m_window->module()->dtsSamples2->state(), db::DataSetState::Browse);
}

void TestStationDialog::newStationShownUnsavedThenSaved_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("zoobenthos") << QStringLiteral("zoobenthos");
    QTest::newRow("zooplankton") << QStringLiteral("zooplankton");
}

void TestStationDialog::newStationShownUnsavedThenSaved()
{
    QFETCH(QString, page);
    StationsPage stations;
    QVERIFY(prepare(page, &stations));
    auto* grid = m_window->find<ui::DBGrid>(stations.grid);
    // The demo data has no 7b station before the insert.
    QCOMPARE(stationCount(stations), QStringLiteral("0"));

    ModalHandler fill([&](QWidget* modal) {
        TdlgStationNo* dialog = asDialog(modal);
        QVERIFY(dialog);
        typeStation7b(dialog, stations);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>(stations.navigator), ui::DBNavigator::Insert));
    QVERIFY2(fill.done(), qPrintable(fill.failure()));
    QVERIFY(!QApplication::activeModalWidget());

    // Shown as 7b, not saved yet, and the grid still has the focus.
    QCOMPARE(stations.dataSet->state(), db::DataSetState::Insert);
    QTRY_COMPARE(cellText(grid, stations.dataSet->currentRow(), QStringLiteral("STATION_NAME")),
                 QStringLiteral("7b"));
    // The main window is made active again after the modal dialog, so the focus check below
    // compares against the main window's focus.
    QVERIFY(m_window->reactivate());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    // Still nothing written until Post.
    QCOMPARE(stationCount(stations), QStringLiteral("0"));

    QVERIFY(clickButton(m_window->find<ui::DBNavigator>(stations.navigator), ui::DBNavigator::Post));
    QCOMPARE(stations.dataSet->state(), db::DataSetState::Browse);
    QCOMPARE(stationCount(stations), QStringLiteral("1"));
    const QList<QVariantList> stored = m_window->storedRows(
        QStringLiteral("SELECT STATION_NAME, DEPTH FROM %1 WHERE STATION = 7 AND ST_CHAR = 'b'")
            .arg(QLatin1String(stations.table)));
    QCOMPARE(stored.first().at(0).toString(), QStringLiteral("7b"));
    // The depth typed as "12.5" is stored as a number.
    QCOMPARE(stored.first().at(1).toDouble(), 12.5);
}

void TestStationDialog::newStationDroppedByLeavingGrid_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("elsewhere");
    // Leaving by a card edit on one page and by the master grid on the other.
    QTest::newRow("benthos card") << QStringLiteral("zoobenthos") << QStringLiteral("edtTemperature2");
    QTest::newRow("season grid") << QStringLiteral("zooplankton") << QStringLiteral("dbgSeasons1");
}

void TestStationDialog::newStationDroppedByLeavingGrid()
{
    QFETCH(QString, page);
    QFETCH(QString, elsewhere);
    StationsPage stations;
    QVERIFY(prepare(page, &stations));
    const int rows = stations.dataSet->recordCount();
    ModalHandler fill([&](QWidget* modal) {
        TdlgStationNo* dialog = asDialog(modal);
        QVERIFY(dialog);
        typeStation7b(dialog, stations);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>(stations.navigator), ui::DBNavigator::Insert));
    QVERIFY2(fill.done(), qPrintable(fill.failure()));
    QCOMPARE(stations.dataSet->state(), db::DataSetState::Insert);
    // Back in the main window, the grid has the focus again.
    QVERIFY(m_window->reactivate());
    QTRY_COMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(m_window->find<ui::DBGrid>(stations.grid)));

    // Leaving the grid with an unsaved insert gives it up: Browse again, the row count as before
    // and nothing stored.
    QVERIFY(clickInto(m_window->find<QWidget>(qPrintable(elsewhere))));
    QTRY_COMPARE(stations.dataSet->state(), db::DataSetState::Browse);
    QCOMPARE(stations.dataSet->recordCount(), rows);
    QCOMPARE(stationCount(stations), QStringLiteral("0"));
}

void TestStationDialog::emptyNumberBeepsAndStays()
{
    StationsPage stations;
    QVERIFY(prepare(QStringLiteral("zoobenthos"), &stations));
    db::Field* number = stations.dataSet->field(QStringLiteral("STATION"));
    const QVariant before = number->value();
    const QVariant id = stations.dataSet->field(QStringLiteral("ID"))->value();
    int refusals = 0;
    bool stayedOpen = false;
    ModalHandler clearNumber([&](QWidget* modal) {
        TdlgStationNo* dialog = asDialog(modal);
        QVERIFY(dialog);
        // Spied inside the callback, as the dialog exists only while it is modal.
        QSignalSpy refused(dialog, &TdlgStationNo::closeRefused);
        dialog->edtNo->selectAll();
        // The number emptied.
        QTest::keyClick(dialog->edtNo, Qt::Key_Delete);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        // Refused a second time, by key this time.
        QTest::keyClick(dialog->edtNo, Qt::Key_Return); // the default button, by key
        refusals = refused.size();
        stayedOpen = dialog->isVisible();
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    });
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>(stations.navigator), ui::DBNavigator::Edit));
    QVERIFY2(clearNumber.done(), qPrintable(clearNumber.failure()));
    // Once for the mouse click on OK and once for Return.
    QCOMPARE(refusals, 2);
    QVERIFY(stayedOpen);
    // Cancel restored the station as it was.
    QCOMPARE(stations.dataSet->state(), db::DataSetState::Browse);
    QCOMPARE(number->value(), before);
    // Looked up by ID, so the stored record itself is checked, not only the dataset.
    QCOMPARE(m_window->stored(QStringLiteral("SELECT STATION FROM SAMPLES_BE WHERE ID = ?"), {id}), before);
}

void TestStationDialog::cancelDropsNewStation()
{
    StationsPage stations;
    QVERIFY(prepare(QStringLiteral("zoobenthos"), &stations));
    const int rows = stations.dataSet->recordCount();
    // The whole table is counted, so any row written by Cancel shows, not only a 7b.
    const QVariant stored = m_window->stored(QStringLiteral("SELECT COUNT(*) FROM SAMPLES_BE"));
    ModalHandler cancel([&](QWidget* modal) {
        TdlgStationNo* dialog = asDialog(modal);
        QVERIFY(dialog);
        typeStation7b(dialog, stations);
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    });
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>(stations.navigator), ui::DBNavigator::Insert));
    QVERIFY2(cancel.done(), qPrintable(cancel.failure()));
    QCOMPARE(stations.dataSet->state(), db::DataSetState::Browse);
    QCOMPARE(stations.dataSet->recordCount(), rows);
    // The grid's model must not keep a row for the dropped insert either.
    QCOMPARE(m_window->find<ui::DBGrid>(stations.grid)->model()->rowCount(), rows);
    QCOMPARE(m_window->stored(QStringLiteral("SELECT COUNT(*) FROM SAMPLES_BE")), stored);
}

void TestStationDialog::cellButtonOkWithoutTyping_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("zoobenthos") << QStringLiteral("zoobenthos");
    QTest::newRow("zooplankton") << QStringLiteral("zooplankton");
}

void TestStationDialog::cellButtonOkWithoutTyping()
{
    QFETCH(QString, page);
    StationsPage stations;
    QVERIFY(prepare(page, &stations));
    auto* grid = m_window->find<ui::DBGrid>(stations.grid);
    const QString name = cellText(grid, 0, QStringLiteral("STATION_NAME"));
    const QVariant id = stations.dataSet->field(QStringLiteral("ID"))->value();
    const QString nameSql =
        QStringLiteral("SELECT STATION_NAME FROM %1 WHERE ID = ?").arg(QLatin1String(stations.table));
    const QVariant stored = m_window->stored(nameSql, {id});

    // Column 0, the cell whose editor carries the button that opens the dialog.
    QVERIFY(clickCell(grid, 0, 0));
    QTest::keyClick(grid, Qt::Key_F2);
    // Polled until F2 has opened the cell editor.
    QTRY_VERIFY(grid->cellEditor());
    auto* editor = qobject_cast<ui::GridCellEdit*>(grid->cellEditor());
    QVERIFY(editor && editor->button() && editor->button()->isVisible());

    bool shown = false;
    ModalHandler ok([&](QWidget* modal) {
        TdlgStationNo* dialog = asDialog(modal);
        QVERIFY(dialog);
        // The dialog must show the current record's number.
        shown = dialog->edtNo->text() == stations.dataSet->field(QStringLiteral("STATION"))->displayText();
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(editor->button(), Qt::LeftButton);
    QVERIFY2(ok.waitDone(), qPrintable(ok.failure()));
    // Polled: the dialog may still be closing after the handler returns.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(shown);
    QCOMPARE(stations.dataSet->state(), db::DataSetState::Browse);
    // OK with nothing typed leaves the grid's text and the stored name as they were.
    QCOMPARE(cellText(grid, 0, QStringLiteral("STATION_NAME")), name);
    QCOMPARE(m_window->stored(nameSql, {id}), stored);
}

void TestStationDialog::noDialogInBrowseMode()
{
    // No prepare here, so edit mode stays off.
    QVERIFY(m_window->showPage(1));
    auto* navigator = m_window->find<ui::DBNavigator>("dbnStations2");
    QVERIFY(navigator->button(ui::DBNavigator::Insert)->isHidden());
    QVERIFY(navigator->button(ui::DBNavigator::Edit)->isHidden());
    auto* grid = m_window->find<ui::DBGrid>("dbgStations2");
    QVERIFY(clickCell(grid, 0, 0));
    // Neither F2 nor a double click may open the cell editor in browse mode.
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(0, 0)).center());
    QVERIFY(!grid->cellEditor());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestStationDialog::refusedSaveKeepsValues()
{
    // A benthos sample needs a date: Save shows the database layer's refusal in the error box,
    // and the new sample stays with what was typed.
    StationsPage stations;
    QVERIFY(prepare(QStringLiteral("zoobenthos"), &stations));
    ModalHandler fill([&](QWidget* modal) {
        TdlgStationNo* dialog = asDialog(modal);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->edtNo, QStringLiteral("7"));
        QTest::keyClicks(dialog->edtIdx, QStringLiteral("b"));
        dialog->edtDate->clear();
        // OK with the date left empty: the dialog accepts it, and the refusal only comes at Post.
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>(stations.navigator), ui::DBNavigator::Insert));
    QVERIFY2(fill.done(), qPrintable(fill.failure()));
    QCOMPARE(stations.dataSet->state(), db::DataSetState::Insert);

    QString title, message;
    // The second modal is the error box that Post raises; it is answered with OK.
    ModalHandler answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        message = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>(stations.navigator), ui::DBNavigator::Post));
    QVERIFY2(answer.waitDone(), qPrintable(answer.failure()));
    // The refusal names the missing Date field.
    QVERIFY2(message.contains(QStringLiteral("Date")), qPrintable(message));
    QCOMPARE(title, applicationTitle());
    // After the refused Post the record is still being inserted, with what was typed, and nothing
    // is stored.
    QCOMPARE(stations.dataSet->state(), db::DataSetState::Insert);
    QCOMPARE(stations.dataSet->field(QStringLiteral("STATION_NAME"))->asString(), QStringLiteral("7b"));
    QCOMPARE(stations.dataSet->field(QStringLiteral("STATION"))->asInteger(), 7);
    QCOMPARE(stationCount(stations), QStringLiteral("0"));
}

// Makes the application and runs each private slot, with init and cleanup around each test
// function and each data row.
QTEST_MAIN(TestStationDialog)
#include "tst_stationdialog.moc"
