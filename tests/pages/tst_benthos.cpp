// The zoobenthos page on a demo database: the card's layout, the footers against what the
// database holds, an empty year, what discards and what saves a benthos sample's change, the
// spin edit's bounds and the lookup boxes.

#include "HelperChecks.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <db/NumberFormat.h>
#include <ui/DBEdit.h>
#include <ui/DBGrid.h>
#include <ui/DBLookupComboBox.h>
#include <ui/DBMemo.h>
#include <ui/SpinEdit.h>

// Tests of the zoobenthos page, each on a window and database that init opens and cleanup drops.
// The helpers return bool so a slot can wrap them in QVERIFY. m_samples and m_sampleId carry the
// samples dataset and the current sample's ID from openPage to the checks that read SAMPLES_BE.
class TestBenthos : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void footers();
    // Closes the window, adds a year without samples and opens again, so the new year appears in
    // the years grid.
    void emptyYear();
    void changeDiscarded_data();
    void changeDiscarded();
    void changeKeptWithinCard();
    void changeSaved_data();
    void changeSaved();
    void spinEditBounds();
    void lookupBoxes();
    void cardReadOnlyInBrowseMode();
    void noticeOutsideWin1251ShowsTheErrorAndStays();

private:
    // Opens the window on the fixture's database.
    [[nodiscard]] bool openWindow();
    // The zoobenthos page shown, its first sample current; edit mode as asked.
    [[nodiscard]] bool openPage(bool editing);
    // Types `text` into a card edit as the user does: a click into it, all selected, typed.
    [[nodiscard]] bool typeInto(const char* edit, const QString& text);
    // The current sample's column as the database holds it, read by the ID openPage saved;
    // openPage must have run first.
    QVariant storedSample(const char* column) const;
    // Types `text` into a grid's current cell: the first key opens the cell editor.
    [[nodiscard]] static bool typeIntoCell(ui::DBGrid* grid, const QString& text);

    std::unique_ptr<MainWindowFixture> m_window;
    // Points into the current window's module; openWindow sets it again after each open, since
    // emptyYear reopens the window.
    db::DataSet* m_samples = nullptr;
    QVariant m_sampleId;
};

void TestBenthos::init()
{
    m_window = std::make_unique<MainWindowFixture>();
    QVERIFY(openWindow());
}

bool TestBenthos::openWindow()
{
    // The HELPER_ checks report a failure's message while the function still returns a bool to the
    // calling slot.
    QString error;
    HELPER_VERIFY2(m_window->open(&error), qPrintable(error));
    m_samples = m_window->module()->dtsSamples2;
    return true;
}

void TestBenthos::cleanup()
{
    m_window.reset();
}

bool TestBenthos::openPage(bool editing)
{
    // Edit mode is switched on only when asked, so browse-mode tests see a read-only card.
    HELPER_VERIFY(m_window->showPage(1));
    if (editing)
        HELPER_VERIFY(m_window->setEditMode(true));
    TMainDataModule* dm = m_window->module();
    // Polled, since the datasets fill after the page is shown; the benthos dataset must also hold
    // rows, which footers and changeSaved rely on.
    HELPER_TRY_VERIFY(!m_samples->isEmpty() && dm->dtsBenthos->isActive() && !dm->dtsBenthos->isEmpty());
    m_sampleId = m_samples->field(QStringLiteral("ID"))->value();
    return true;
}

bool TestBenthos::typeInto(const char* edit, const QString& text)
{
    auto* control = m_window->find<ui::DBEdit>(edit);
    // The click and the wait for focus make the keys go to this edit; selectAll makes the typed
    // text replace the old value instead of adding to it.
    HELPER_VERIFY(clickInto(control));
    HELPER_TRY_VERIFY(QApplication::focusWidget() == control);
    control->selectAll();
    QTest::keyClicks(control, text);
    return true;
}

bool TestBenthos::typeIntoCell(ui::DBGrid* grid, const QString& text)
{
    // No editor is open until a key arrives, so only the first character goes to the grid; e.g.
    // "77.7" sends "7" to the grid, which opens the editor, and "7.7" to the editor.
    QTest::keyClicks(grid, text.left(1));
    HELPER_TRY_VERIFY(grid->cellEditor());
    QTest::keyClicks(grid->cellEditor(), text.mid(1));
    return true;
}

QVariant TestBenthos::storedSample(const char* column) const
{
    // The column is put into the SQL as text; only the ID is a bound value.
    return m_window->stored(
        QStringLiteral("SELECT %1 FROM SAMPLES_BE WHERE ID = ?").arg(QLatin1String(column)), {m_sampleId});
}

void TestBenthos::layout()
{
    QVERIFY(openPage(false));
    auto* card = m_window->find<QWidget>("Panel5");
    auto* right = m_window->find<QWidget>("Panel4");
    QVERIFY(card && right);
    // The card is 145 pixels high and as wide as Panel4, and its bottom row is Panel4's last one,
    // so it sits at Panel4's foot.
    QCOMPARE(card->height(), 145);
    QCOMPARE(card->width(), right->width());
    QCOMPARE(card->geometry().bottom(), right->height() - 1);
    QCOMPARE(m_window->find<QGroupBox>("GroupBox5")->height(), 145);
    QCOMPARE(m_window->find<QGroupBox>("GroupBox5")->title(), QStringLiteral("Years"));
    QCOMPARE(m_window->find<QGroupBox>("GroupBox7")->title(), QStringLiteral("Stations"));
    QCOMPARE(m_window->find<QGroupBox>("GroupBox8")->title(), QStringLiteral("Zoobenthos"));
    // The Zoobenthos group ends on the pixel just above the card, with no gap and no overlap.
    QCOMPARE(m_window->find<QGroupBox>("GroupBox8")->geometry().bottom() + 1, card->y());

    // Each control's rectangle in the card and its label's top-left, listed in the order Tab must
    // follow.
    const struct
    {
        const char* control;
        QRect place;
        const char* label;
        QPoint labelPlace;
    } controls[] = {
        {"dbcbSediments", {16, 24, 137, 24}, "Ground", {16, 5}},
        {"edtTemperature2", {168, 24, 73, 24}, "Temperature", {168, 5}},
        {"edtSalinity2", {264, 24, 65, 24}, "Salinity", {264, 5}},
        {"edtSquare", {16, 66, 65, 24}, "Area", {16, 50}},
        {"edtNumber", {96, 66, 57, 24}, "Samples", {96, 50}},
        {"edtSecci", {168, 66, 73, 24}, "Transparency", {168, 50}},
        {"edtFlow", {264, 66, 73, 24}, "Current", {264, 50}},
        {"dbcbSamplers", {16, 112, 193, 24}, "Sampler", {16, 94}},
    };
    QWidget* previous = nullptr;
    for (const auto& expected : controls) {
        auto* control = m_window->find<QWidget>(expected.control);
        QVERIFY2(control && control->parentWidget() == card, expected.control);
        QCOMPARE(control->geometry(), expected.place);
        QLabel* label = nullptr;
        // The label is found by its text among the card's labels; if several match, the last one
        // wins.
        for (QLabel* candidate : card->findChildren<QLabel*>())
            if (candidate->text() == QLatin1String(expected.label))
                label = candidate;
        QVERIFY2(label, expected.label);
        QCOMPARE(label->pos(), expected.labelPlace);
        // Tab order: Tab goes from each control to the next.
        if (previous) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), control);
        } else {
            QVERIFY(clickInto(control));
            QTRY_COMPARE(QApplication::focusWidget(), control);
        }
        previous = control;
    }
    auto* notice = m_window->find<QWidget>("Panel6");
    auto* memo = m_window->find<ui::DBMemo>("DBMemo2");
    // The notice panel sits 2 pixels in from the card's right and top edges: x = card width − 2 −
    // 161, y = 2, 161 by 141.
    QCOMPARE(notice->geometry(), QRect(card->width() - 2 - 161, 2, 161, 141));
    QCOMPARE(memo->parentWidget(), notice);
    // The memo fills the panel's lower part: 141 − 117 = 24, so its top is at y 24 and its bottom
    // meets the panel's bottom.
    QCOMPARE(memo->geometry(), QRect(0, 141 - 117, 161, 117));
    // Tab from the last control of the array, the sampler box, must reach the memo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(memo));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Grid columns: the fixed ones keep their widths, the titles as given.
    auto* stations = m_window->find<ui::DBGrid>("dbgStations2");
    QCOMPARE(stations->columns().at(0).title(), QStringLiteral("No."));
    QCOMPARE(stations->columnWidth(0), 48);
    auto* benthos = m_window->find<ui::DBGrid>("dbgBenthos");
    QCOMPARE(benthos->titleLines(), 2);
    QCOMPARE(benthos->columnWidth(1), 80);
    QCOMPARE(benthos->columnWidth(2), 80);
    QCOMPARE(benthos->columns().at(1).title(), QStringLiteral("Abundance, ind./sq.m"));
    QCOMPARE(benthos->columns().at(2).title(), QStringLiteral("Biomass, g/sq.m"));
}

void TestBenthos::footers()
{
    QVERIFY(openPage(false));
    TMainDataModule* dm = m_window->module();
    const QVariant from = dm->dtsYears->field(QStringLiteral("FROM_DATE"))->value();
    const QVariant till = dm->dtsYears->field(QStringLiteral("TILL_DATE"))->value();
    // The count is taken over the current year's FROM_DATE to TILL_DATE range, and the stations
    // grid's first footer must show the same number.
    const QString count =
        m_window
            ->stored(QStringLiteral("SELECT COUNT(*) FROM SAMPLES_BE WHERE \"DATE\" BETWEEN ? AND ?"),
                     {from, till})
            .toString();
    auto* stations = m_window->find<ui::DBGrid>("dbgStations2");
    auto* benthos = m_window->find<ui::DBGrid>("dbgBenthos");
    QTRY_COMPARE(stations->footerText(0), count);

    // One row holds both sums for the current sample; each footer must equal its sum formatted
    // with the field's display format.
    const QList<QVariantList> sums = m_window->storedRows(
        QStringLiteral("SELECT SUM(ABUNDANCE), SUM(BIOMASS) FROM BENTHOS WHERE SAMPLE = ?"), {m_sampleId});
    QTRY_COMPARE(benthos->footerText(0), QStringLiteral("Total:"));
    const db::Field* abundance = dm->dtsBenthos->field(QStringLiteral("ABUNDANCE"));
    const db::Field* biomass = dm->dtsBenthos->field(QStringLiteral("BIOMASS"));
    // A field without display format gives a plain number.
    QTRY_COMPARE(benthos->footerText(1),
                 db::formatFloat(sums.first().at(0).toDouble(), abundance->displayFormat()));
    QTRY_COMPARE(benthos->footerText(2),
                 db::formatFloat(sums.first().at(1).toDouble(), biomass->displayFormat()));
}

void TestBenthos::emptyYear()
{
    // A year without samples, there before the window reads the years.
    m_window->close();
    // GEN_ID takes the next key from GEN_YEARS_ID, so the new row can't reuse an existing ID.
    m_window->execute(QStringLiteral("INSERT INTO YEARS (ID, \"YEAR\", FROM_DATE, TILL_DATE) "
                                     "VALUES (GEN_ID(GEN_YEARS_ID, 1), 2091, '2091-01-01', '2091-12-31')"));
    QVERIFY(openWindow());
    QVERIFY(openPage(false));
    auto* years = m_window->find<ui::DBGrid>("dbgYears");
    const int row = rowOf(years, QStringLiteral("YEAR"), QStringLiteral("2091"));
    QVERIFY(row >= 0);
    // Clicking the year's row makes it current, and the samples read for it are none.
    QVERIFY(clickCell(years, row, 0));
    QTRY_VERIFY(m_samples->isActive() && m_samples->isEmpty());
    auto* stations = m_window->find<ui::DBGrid>("dbgStations2");
    // With no sample current, the stations grid is empty with footer "0", the benthos grid is
    // empty, and the card's edit, lookup box and memo show nothing.
    QCOMPARE(stations->model()->rowCount(), 0);
    QTRY_COMPARE(stations->footerText(0), QStringLiteral("0"));
    QTRY_COMPARE(m_window->find<ui::DBGrid>("dbgBenthos")->model()->rowCount(), 0);
    QTRY_COMPARE(m_window->find<ui::DBEdit>("edtTemperature2")->text(), QString());
    QCOMPARE(m_window->find<ui::DBLookupComboBox>("dbcbSediments")->currentIndex(), -1);
    QCOMPARE(m_window->find<ui::DBMemo>("DBMemo2")->toPlainText(), QString());
}

void TestBenthos::changeDiscarded_data()
{
    QTest::addColumn<QString>("typedInto"); // a card edit, or the stations grid's depth cell
    QTest::addColumn<QString>("then");      // a control clicked, or a page tab
    QTest::newRow("card, then benthos grid") << "edtTemperature2"
                                             << "dbgBenthos";
    QTest::newRow("card, then years grid") << "edtTemperature2"
                                           << "dbgYears";
    QTest::newRow("stations grid, then years grid") << "dbgStations2"
                                                    << "dbgYears";
    QTest::newRow("stations grid, then card") << "dbgStations2"
                                              << "edtSalinity2";
    QTest::newRow("stations grid, then other page") << "dbgStations2"
                                                    << "tab 0";
}

void TestBenthos::changeDiscarded()
{
    QFETCH(QString, typedInto);
    QFETCH(QString, then);
    QVERIFY(openPage(true));
    // The stations grid's edit goes to DEPTH, a card edit's to TEMPERATURE; the stored value and
    // the shown text are taken before typing, to compare afterwards.
    const char* column = typedInto == QLatin1String("dbgStations2") ? "DEPTH" : "TEMPERATURE";
    const QVariant stored = storedSample(column);
    const QString shown = m_samples->field(QLatin1String(column))->displayText();
    if (typedInto == QLatin1String("dbgStations2")) {
        auto* grid = m_window->find<ui::DBGrid>("dbgStations2");
        QVERIFY(clickCell(grid, 0, grid->columnOf(QStringLiteral("DEPTH"))));
        QVERIFY(typeIntoCell(grid, QStringLiteral("77.7")));
    } else {
        QVERIFY(typeInto(qPrintable(typedInto), QStringLiteral("77.7")));
    }
    // Typing must have put the samples dataset into edit before the focus moves on.
    QTRY_VERIFY(m_samples->isEditing());

    // "tab N" switches to page N, the text after "tab "; otherwise then names a control to click
    // into.
    if (then.startsWith(QLatin1String("tab ")))
        QVERIFY(m_window->showPage(then.mid(4).toInt()));
    else
        QVERIFY(clickInto(m_window->find<QWidget>(qPrintable(then))));
    // Leaving for any of these places discards the change: the dataset is back in browse, the
    // field shows its old text and the database is unchanged.
    QTRY_COMPARE(m_samples->state(), db::DataSetState::Browse);
    QCOMPARE(m_samples->field(QLatin1String(column))->displayText(), shown);
    QCOMPARE(storedSample(column), stored);
}

void TestBenthos::changeKeptWithinCard()
{
    QVERIFY(openPage(true));
    const QVariant stored = storedSample("TEMPERATURE");
    QVERIFY(typeInto("edtTemperature2", QStringLiteral("18.25")));
    // From one card control to the next, and back into the stations grid: still pending.
    QVERIFY(clickInto(m_window->find<QWidget>("edtSalinity2")));
    // Leaving the edit for another card control writes 18.25 into the field without posting it.
    QTRY_COMPARE(m_samples->field(QStringLiteral("TEMPERATURE"))->asFloat(), 18.25);
    QVERIFY(clickInto(m_window->find<QWidget>("dbgStations2")));
    QTRY_COMPARE(QApplication::focusWidget(), m_window->find<QWidget>("dbgStations2"));
    // Entering the stations grid still keeps the row in edit and the database unchanged.
    QCOMPARE(m_samples->state(), db::DataSetState::Edit);
    QCOMPARE(storedSample("TEMPERATURE"), stored);
}

void TestBenthos::changeSaved_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Save button") << "save";
    QTest::newRow("another row") << "move";
    QTest::newRow("Save while a benthos cell is edited") << "cell";
}

void TestBenthos::changeSaved()
{
    QFETCH(QString, how);
    QVERIFY(openPage(true));
    if (how == QLatin1String("cell")) {
        db::DataSet* benthos = m_window->module()->dtsBenthos;
        const QVariant id = benthos->field(QStringLiteral("ID"))->value();
        auto* grid = m_window->find<ui::DBGrid>("dbgBenthos");
        QVERIFY(clickCell(grid, 0, grid->columnOf(QStringLiteral("ABUNDANCE"))));
        QVERIFY(typeIntoCell(grid, QStringLiteral("4321")));
        // Post on the benthos navigator while the cell editor is open must save the typed
        // abundance.
        QVERIFY(clickButton(m_window->find<ui::DBNavigator>("dbnBenthos"), ui::DBNavigator::Post));
        QTRY_COMPARE(benthos->state(), db::DataSetState::Browse);
        QCOMPARE(
            m_window->stored(QStringLiteral("SELECT ABUNDANCE FROM BENTHOS WHERE ID = ?"), {id}).toDouble(),
            4321.0);
        return;
    }

    const double value = how == QLatin1String("save") ? 21.75 : 22.5;
    QVERIFY(typeInto("edtTemperature2", QString::number(value)));
    if (how == QLatin1String("save")) {
        QVERIFY(clickButton(m_window->find<ui::DBNavigator>("dbnStations2"), ui::DBNavigator::Post));
    } else {
        auto* grid = m_window->find<ui::DBGrid>("dbgStations2");
        // The click on row 0, the row in edit, keeps the edit pending; only the click on row 1
        // moves the dataset, and the move is what posts the change.
        QVERIFY(clickCell(grid, 0, 1));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        QCOMPARE(m_samples->state(), db::DataSetState::Edit);
        QVERIFY(clickCell(grid, 1, 1));
        QTRY_COMPARE(m_samples->currentRow(), 1);
    }
    QTRY_COMPARE(m_samples->state(), db::DataSetState::Browse);
    // Both ways end with the row posted and the typed temperature stored.
    QCOMPARE(storedSample("TEMPERATURE").toDouble(), value);
}

void TestBenthos::spinEditBounds()
{
    QVERIFY(openPage(true));
    auto* spin = m_window->find<ui::SpinEdit>("edtNumber");
    QVERIFY(spin);
    QVERIFY(clickInto(spin));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(spin));

    // Typed beyond the top: the top once the control is left.
    spin->selectAll();
    // "150" is above the top of 100; leaving with Tab clamps it, so the field and the text both
    // show 100.
    QTest::keyClicks(spin, QStringLiteral("150"));
    QTest::keyClick(spin, Qt::Key_Tab);
    QTRY_COMPARE(m_samples->field(QStringLiteral("SAMPLES_NUMBER"))->asInteger(), 100);
    QCOMPARE(spin->text(), QStringLiteral("100"));

    QVERIFY(clickInto(spin));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(spin));
    // Traced: Up at 100 stays 100; PageDown steps 10 down to 90; Down gives 89; typing 3 replaces
    // it; PageDown from 3 stops at 0 instead of −7; Down at 0 stays 0; PageUp gives 10.
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), 100);
    QTest::keyClick(spin, Qt::Key_PageDown);
    QCOMPARE(spin->value(), 90);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->value(), 89);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("3"));
    QTest::keyClick(spin, Qt::Key_PageDown);
    QCOMPARE(spin->value(), 0);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->value(), 0);
    QTest::keyClick(spin, Qt::Key_PageUp);
    QCOMPARE(spin->value(), 10);

    // The last value, 10, is what Post must store.
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>("dbnStations2"), ui::DBNavigator::Post));
    QTRY_COMPARE(m_samples->state(), db::DataSetState::Browse);
    QCOMPARE(storedSample("SAMPLES_NUMBER").toInt(), 10);
}

void TestBenthos::lookupBoxes()
{
    QVERIFY(openPage(true));
    const struct
    {
        const char* box;
        const char* column;
        const char* table;
        const char* name;
    } boxes[] = {{"dbcbSediments", "SEDIMENTS", "SEDIMENTS", "SEDIMENT_EN"},
                 {"dbcbSamplers", "SAMPLER", "SAMPLERS", "SAMPLER_EN"}};
    for (const auto& expected : boxes) {
        auto* box = m_window->find<ui::DBLookupComboBox>(expected.box);
        QVERIFY(box);
        const QString nameSql =
            QStringLiteral("SELECT L.%1 FROM SAMPLES_BE S JOIN %2 L ON L.ID = S.%3 WHERE S.ID = ?")
                .arg(QLatin1String(expected.name), QLatin1String(expected.table),
                     QLatin1String(expected.column));
        const QString englishName = m_window->stored(nameSql, {m_sampleId}).toString();
        // An empty name would make the later check that another name was chosen meaningless, so it
        // fails here.
        QVERIFY2(!englishName.isEmpty(), expected.box);
        QTRY_COMPARE(box->currentText(), englishName);

        // Another name from the list: the record takes that name's key, saved with the sample.
        QVERIFY(clickInto(box));
        QTRY_VERIFY(box->view()->isVisible());
        // Down picks the next entry, or Up when the current one is the last, so the choice differs
        // from the current name.
        QTest::keyClick(box->view(), box->currentIndex() + 1 < box->count() ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!box->view()->isVisible());
        const QString chosen = box->currentText();
        QVERIFY(chosen != englishName);
        // The chosen name is turned back into its key through the lookup table; that key must be
        // in the field before Post and in SAMPLES_BE after, and the join must then give the chosen
        // name back.
        const QVariant key =
            m_window->stored(QStringLiteral("SELECT ID FROM %1 WHERE %2 = ?")
                                 .arg(QLatin1String(expected.table), QLatin1String(expected.name)),
                             {chosen});
        QCOMPARE(m_samples->state(), db::DataSetState::Edit);
        QCOMPARE(m_samples->field(QLatin1String(expected.column))->value().toInt(), key.toInt());
        QVERIFY(clickButton(m_window->find<ui::DBNavigator>("dbnStations2"), ui::DBNavigator::Post));
        QTRY_COMPARE(m_samples->state(), db::DataSetState::Browse);
        QCOMPARE(storedSample(expected.column).toInt(), key.toInt());
        QCOMPARE(m_window->stored(nameSql, {m_sampleId}).toString(), chosen);
    }
}

void TestBenthos::cardReadOnlyInBrowseMode()
{
    // With edit mode off, typing into the edit and Up on the spin edit change nothing, and moving
    // away leaves the dataset in browse with the stored value untouched.
    QVERIFY(openPage(false));
    const QVariant stored = storedSample("TEMPERATURE");
    auto* edit = m_window->find<ui::DBEdit>("edtTemperature2");
    QVERIFY(clickInto(edit));
    QTest::keyClicks(edit, QStringLiteral("5"));
    auto* spin = m_window->find<ui::SpinEdit>("edtNumber");
    QVERIFY(clickInto(spin));
    const int number = spin->value();
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), number);
    QVERIFY(clickInto(m_window->find<QWidget>("edtSalinity2")));
    QCOMPARE(m_samples->state(), db::DataSetState::Browse);
    QCOMPARE(storedSample("TEMPERATURE"), stored);
}

void TestBenthos::noticeOutsideWin1251ShowsTheErrorAndStays()
{
    QVERIFY(openPage(true));
    const QVariant stored = storedSample("COMMENTS");
    auto* memo = m_window->find<ui::DBMemo>("DBMemo2");
    QVERIFY(clickInto(memo));
    QTRY_VERIFY(memo->hasFocus());
    // Pasted, as such a text mostly comes: Chinese has no WIN1251 code.
    const QString text = QString::fromUtf8("Взято у 北京");
    QApplication::clipboard()->setText(text);
    // Ctrl+A then Ctrl+V replaces the memo's text with the clipboard; the memo takes it whole, and
    // it is checked only when the memo is left.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), text);

    // Leaving the memo, and Save: each time the error box, and the text stays.
    QString message;
    {
        // The handler lives only in this block, so it can't act on a dialog from a later step; the
        // box's text ends up in message.
        ModalHandler errorBox(ModalHandler::okOnMessageBox(&message));
        QVERIFY(clickInto(m_window->find<QWidget>("edtSalinity2")));
        QVERIFY2(errorBox.waitDone(), qPrintable(errorBox.failure()));
    }
    QVERIFY2(message.contains(QString::fromUtf8("北")), qPrintable(message));
    QCOMPARE(memo->toPlainText(), text);
    // reactivate runs before the focus check, since a modal box was shown and closed in between.
    QVERIFY(m_window->reactivate());
    QTRY_VERIFY(memo->hasFocus()); // back for the correction

    message.clear();
    {
        ModalHandler errorBox(ModalHandler::okOnMessageBox(&message));
        // Save brings the same error, and the database keeps the old notice.
        QVERIFY(clickButton(m_window->find<ui::DBNavigator>("dbnStations2"), ui::DBNavigator::Post));
        QVERIFY2(errorBox.waitDone(), qPrintable(errorBox.failure()));
    }
    QVERIFY2(message.contains(QString::fromUtf8("北")), qPrintable(message));
    QCOMPARE(memo->toPlainText(), text);
    QCOMPARE(storedSample("COMMENTS"), stored);
}

QTEST_MAIN(TestBenthos)
#include "tst_benthos.moc"
