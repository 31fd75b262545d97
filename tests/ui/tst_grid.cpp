// The data grid in a window, driven by key and mouse events, over a dataset on a database file.

#include "HelperChecks.h"
#include "ui_GridData.h"
#include "ui_TypeText.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <db/Error.h>
#include <numeric>
#include <ui/DBGrid.h>
#include <ui/DataControl.h>
#include <ui/GridCellEdit.h>
#include <ui/GridFooter.h>
#include <ui/GridSearchDialog.h>
#include <ui/GridTitleHeader.h>

using ui::DBGrid;
using ui::GridColumn;

namespace {

// Column positions in the order set by init's setColumns.
enum Column
{
    TaxonColumn,
    AbundanceColumn,
    BiomassColumn,
    QtyColumn,
    NoteColumn
};

// Keys go where the focus is, as on the screen: the grid, or the cell editor it opened.
void type(const QString& text)
{
    // toLatin1 suits plain ASCII keys only; tests with Cyrillic or CJK text use typeText.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void currentRowFollowsTheDataSetBothWays();
    void typedCellIsStoredWhenTheRowChanges();
    void postWhileEditingTakesTheCellText();
    void numericCellRefusesLetters();
    void failedPostIsReportedAndTheGridStays();
    void textOutsideWin1251IsReportedKeptAndNotStored_data();
    void textOutsideWin1251IsReportedKeptAndNotStored();
    void leaveHandsTheTextOverBeforeTheLeaveRule();
    void untouchedNewRowIsCancelledOnLeave_data();
    void untouchedNewRowIsCancelledOnLeave();
    void footerFollowsInsertChangeAndDeletion();
    void footerCountReadsAllRows();
    void ctrlDeleteAsksFirst_data();
    void ctrlDeleteAsksFirst();
    void lookupColumnSetsTheKey();
    void cellButtonSignalsItsPress();
    void ctrlFFindsText();
    void rowAndCellModes();
    void fixedColumnsKeepTheirWidthStretchingOnesFill();

private:
    // Returns true once the dataset's current row has followed the grid; callers wrap it in
    // QVERIFY.
    [[nodiscard]] bool select(int row, int column);

    std::unique_ptr<DataFixture> m_fixture;
    db::DataSet* m_counts = nullptr;
    db::DataSource* m_source = nullptr;
    std::unique_ptr<QWidget> m_window;
    DBGrid* m_grid = nullptr;
    QLineEdit* m_other = nullptr;
    // Texts of the errors the grid reported since init, for counting and reading the message.
    QStringList m_errors;
};

void TestGrid::init()
{
    // The default counts data has three rows, the one with ID 1 first and ID 2 second.
    m_fixture = std::make_unique<DataFixture>(countsScript());
    m_counts = countsDataSet(*m_fixture);
    m_source = m_fixture->source(m_counts);
    m_counts->open();

    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 300);
    auto* layout = new QVBoxLayout(m_window.get());
    m_grid = new DBGrid(m_window.get());
    m_grid->setObjectName(QStringLiteral("dbgCounts"));
    m_grid->setDataSource(m_source);
    // Two title lines leave room for the wrapped ABUNDANCE title.
    m_grid->setTitleLines(2);
    // Fixed columns keep 80, 80 and 50 pixels; TAXON_NAME and NOTE share the rest at 200 : 100.
    // ABUNDANCE and BIOMASS total their values in the footer, NOTE counts its ID values, and only
    // NOTE has a cell button.
    m_grid->setColumns({
        GridColumn("TAXON_NAME").setStretchWidth(200).setFooterText("Total:").setDropDownRows(15),
        GridColumn("ABUNDANCE")
            .setTitle("Abundance, ind./cu.m")
            .setTitleWordWrap(true)
            .setFixedWidth(80)
            .setFooterSum(),
        GridColumn("BIOMASS").setFixedWidth(80).setFooterSum(),
        GridColumn("QTY").setFixedWidth(50),
        GridColumn("NOTE").setStretchWidth(100).setCellButton(true).setFooterCount("ID"),
    });
    m_errors.clear();
    connect(m_grid, &DBGrid::errorOccurred, this,
            [this](const std::exception& e) { m_errors << db::errorText(e); });
    layout->addWidget(m_grid);
    m_other = new QLineEdit(m_window.get());
    m_other->setObjectName(QStringLiteral("edtOther"));
    layout->addWidget(m_other);
    // The grid gets the focus so that type() and press() send their keys to it.
    showActive(m_window.get());
    m_grid->setFocus();
    QTRY_VERIFY(m_grid->hasFocus());
}

void TestGrid::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

bool TestGrid::select(int row, int column)
{
    // Polled, since the dataset may follow the new index only after pending events.
    m_grid->setCurrentIndex(m_grid->model()->index(row, column));
    HELPER_TRY_VERIFY(m_counts->currentRow() == row);
    return true;
}

void TestGrid::currentRowFollowsTheDataSetBothWays()
{
    QCOMPARE(m_grid->currentIndex().row(), 0);
    // Only the current row carries the Current mark; moving to row 2 clears row 0's.
    QCOMPARE(m_grid->rowMark(0), ui::RowMark::Current);
    m_counts->setCurrentRow(2);
    QCOMPARE(m_grid->currentIndex().row(), 2);
    QCOMPARE(m_grid->rowMark(2), ui::RowMark::Current);
    QCOMPARE(m_grid->rowMark(0), ui::RowMark::None);

    press(Qt::Key_Up);
    QTRY_COMPARE(m_counts->currentRow(), 1);
    // A click moves both the dataset's row and the grid's current column.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                      m_grid->visualRect(m_grid->model()->index(0, QtyColumn)).center());
    QTRY_COMPARE(m_counts->currentRow(), 0);
    QCOMPARE(m_grid->currentIndex().column(), int(QtyColumn));
}

void TestGrid::typedCellIsStoredWhenTheRowChanges()
{
    // Cell mode; in row mode the grid opens no editors.
    m_grid->setRowSelect(false);
    QVERIFY(select(0, QtyColumn));
    // The first key opens the cell editor with that character and starts the dataset's edit.
    type("4");
    QVERIFY(m_grid->cellEditor());
    QCOMPARE(m_counts->state(), db::DataSetState::Edit); // typing starts the edit
    QCOMPARE(m_grid->rowMark(0), ui::RowMark::Edit);
    type("2");
    QCOMPARE(qobject_cast<QLineEdit*>(m_grid->cellEditor())->text(), QStringLiteral("42"));
    // Down leaves the row, which posts it: 42 reaches the database and the cell.
    press(Qt::Key_Down);
    QTRY_COMPARE(m_counts->currentRow(), 1);
    QCOMPARE(m_counts->state(), db::DataSetState::Browse);
    QCOMPARE(m_fixture->stored("SELECT QTY FROM COUNTS WHERE ID = 1").toInt(), 42);
    QCOMPARE(m_grid->model()->index(0, QtyColumn).data().toString(), QStringLiteral("42"));

    // The editor starts with the field's edit text (no display format): F2 on ABUNDANCE.
    QVERIFY(select(1, AbundanceColumn));
    press(Qt::Key_F2);
    QVERIFY(m_grid->cellEditor());
    // The editor gets "20", not the "20.00" that the format "0.00" gives the display.
    QCOMPARE(qobject_cast<QLineEdit*>(m_grid->cellEditor())->text(), QStringLiteral("20"));
    QCOMPARE(m_counts->state(), db::DataSetState::Browse); // opening an editor changes nothing
}

void TestGrid::postWhileEditingTakesTheCellText()
{
    // The navigator's Save doesn't take the focus: the post must still get the open editor's text.
    m_grid->setRowSelect(false);
    QVERIFY(select(1, NoteColumn));
    type("abc");
    QVERIFY(m_grid->cellEditor());
    // The post takes the open editor's "abc" even though the focus never left it.
    QVERIFY(m_counts->post());
    QCOMPARE(m_fixture->stored("SELECT NOTE FROM COUNTS WHERE ID = 2").toString(), QStringLiteral("abc"));
    QVERIFY(m_errors.isEmpty());

    // The navigator asks the focused control first, and wants a refusal thrown.
    QVERIFY(select(1, AbundanceColumn));
    // "2e" passes the float key filter but is no complete number, so the update throws; "1" makes
    // "2e1", which is 20.0.
    type("2e");
    QVERIFY_THROWS_EXCEPTION(db::Error, ui::updateFocusedControl(m_counts));
    type("1");
    ui::updateFocusedControl(m_counts);
    QCOMPARE(m_counts->field("ABUNDANCE")->asFloat(), 20.0);
}

void TestGrid::numericCellRefusesLetters()
{
    m_grid->setRowSelect(false);
    QVERIFY(select(0, QtyColumn));
    type("x");
    // The refused letter starts no edit either.
    QVERIFY(!m_grid->cellEditor()); // no editor for a character the field can't hold
    QCOMPARE(m_counts->state(), db::DataSetState::Browse);
    // "1" opens the editor, "x" is refused and "2" appended, giving "12".
    type("1x2");
    QCOMPARE(qobject_cast<QLineEdit*>(m_grid->cellEditor())->text(), QStringLiteral("12"));

    // A text column takes letters and is limited to the field's size.
    press(Qt::Key_Escape);
    // Escape closes the editor but the edit started by "1" stays, so the dataset is cancelled by
    // hand.
    m_counts->cancel();
    QVERIFY(select(0, NoteColumn));
    type("abcdefghijkl");
    // NOTE holds ten characters, so "k" and "l" are refused.
    QCOMPARE(qobject_cast<QLineEdit*>(m_grid->cellEditor())->text(), QStringLiteral("abcdefghij"));
}

void TestGrid::failedPostIsReportedAndTheGridStays()
{
    m_grid->setRowSelect(false);
    QVERIFY(select(0, QtyColumn));
    type("-5"); // the table refuses negative quantities
    // Down tries to post the row; the refusal is reported and the move given up.
    press(Qt::Key_Down);
    QTRY_COMPARE(m_errors.size(), 1);
    QCOMPARE(m_counts->state(), db::DataSetState::Edit);
    QCOMPARE(m_counts->currentRow(), 0);
    QTRY_COMPARE(m_grid->currentIndex().row(), 0);
    QCOMPARE(m_counts->field("QTY")->value().toInt(), -5); // the user's value is kept
    // The database still holds the old quantity of 1.
    QCOMPARE(m_fixture->stored("SELECT QTY FROM COUNTS WHERE ID = 1").toInt(), 1);
}

void TestGrid::textOutsideWin1251IsReportedKeptAndNotStored_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::newRow("typed") << false;
    QTest::newRow("pasted") << true;
}

void TestGrid::textOutsideWin1251IsReportedKeptAndNotStored()
{
    QFETCH(bool, pasted);
    m_grid->setRowSelect(false);
    QVERIFY(select(0, NoteColumn));
    const QString text = QString::fromUtf8("Кал 日本");
    if (pasted) {
        // When pasting, F2 opens the editor first and Ctrl+A selects its text, so the paste
        // replaces it.
        press(Qt::Key_F2);
        QVERIFY(m_grid->cellEditor());
        QApplication::clipboard()->setText(text);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_V, Qt::ControlModifier);
    } else {
        typeText(text);
    }
    auto* editor = qobject_cast<QLineEdit*>(m_grid->cellEditor());
    QVERIFY(editor);
    QCOMPARE(editor->text(), text);

    // Moving to the next row stores the row: refused, and the grid stays with the text.
    press(Qt::Key_Down);
    QTRY_COMPARE(m_errors.size(), 1);
    // The message names the character that has no WIN1251 code.
    QVERIFY2(m_errors[0].contains(QString::fromUtf8("日")), qPrintable(m_errors[0]));
    QCOMPARE(m_counts->currentRow(), 0);
    QTRY_COMPARE(m_grid->currentIndex().row(), 0);
    editor = qobject_cast<QLineEdit*>(m_grid->cellEditor());
    QVERIFY2(editor && editor->text() == text, "the typed text is gone");
    QTRY_VERIFY(editor->hasFocus()); // back for the correction
    QCOMPARE(m_fixture->stored("SELECT NOTE FROM COUNTS WHERE ID = 1").toString(), QStringLiteral("first"));

    // Refused again while it stands; corrected, it is stored with the move.
    press(Qt::Key_Down);
    QTRY_COMPARE(m_errors.size(), 2);
    QTRY_VERIFY(m_grid->cellEditor() && m_grid->cellEditor()->hasFocus());
    QCOMPARE(m_counts->currentRow(), 0);
    // The two backspaces remove "本" and "日", leaving "Кал ", which WIN1251 can hold, so the next
    // Down posts with no new error.
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    press(Qt::Key_Down);
    QTRY_COMPARE(m_counts->currentRow(), 1);
    QCOMPARE(m_errors.size(), 2);
    QCOMPARE(m_fixture->stored("SELECT NOTE FROM COUNTS WHERE ID = 1").toString(), QString::fromUtf8("Кал "));
}

void TestGrid::leaveHandsTheTextOverBeforeTheLeaveRule()
{
    m_grid->setRowSelect(false);
    QVariant seenByRule;
    db::DataSetState stateSeen = db::DataSetState::Inactive;
    QSignalSpy entered(m_grid, &DBGrid::entered);
    // Stands for a window's leave rule: it records what it sees and drops the edit.
    connect(m_grid, &DBGrid::exited, this, [&] {
        seenByRule = m_counts->field("QTY")->value();
        stateSeen = m_counts->state();
        if (m_counts->isEditing())
            m_counts->cancel(); // the window's leave rule
    });
    QVERIFY(select(1, QtyColumn));
    type("7");
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    // The typed 7 was in the field before exited was emitted.
    QCOMPARE(seenByRule.toInt(), 7);
    QCOMPARE(stateSeen, db::DataSetState::Edit);
    QCOMPARE(m_counts->state(), db::DataSetState::Browse);
    // The rule's cancel restored the 2, and the database never saw the 7.
    QCOMPARE(m_counts->field("QTY")->value().toInt(), 2);
    QCOMPARE(m_fixture->stored("SELECT QTY FROM COUNTS WHERE ID = 2").toInt(), 2);

    // Coming back is an enter; a dialog of another window is no leave.
    m_grid->setFocus();
    QTRY_COMPARE(entered.count(), 1);
    QSignalSpy exited(m_grid, &DBGrid::exited);
    // A separate top-level window; focus moving there doesn't count as leaving the grid.
    QWidget dialog;
    auto* field = new QLineEdit(&dialog);
    showActive(&dialog);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(exited.count(), 0);
}

void TestGrid::untouchedNewRowIsCancelledOnLeave_data()
{
    QTest::addColumn<bool>("touched");
    QTest::newRow("untouched") << false;
    QTest::newRow("touched") << true;
}

void TestGrid::untouchedNewRowIsCancelledOnLeave()
{
    QFETCH(bool, touched);
    m_grid->setRowSelect(false);
    QVERIFY(select(1, QtyColumn));
    QVERIFY(m_counts->insert()); // the navigator's Insert, the focus staying in the grid
    QCOMPARE(m_counts->recordCount(), 4);
    // The new row goes in at the current row 1 and carries the Insert mark.
    QTRY_COMPARE(m_grid->rowMark(1), ui::RowMark::Insert);
    if (touched)
        type("5");
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    // A typed value keeps the insert for the window to decide; an untouched new row is cancelled
    // on leave, back to three rows.
    if (touched) {
        QCOMPARE(m_counts->state(), db::DataSetState::Insert); // left to the window's rule
        QCOMPARE(m_counts->field("QTY")->value().toInt(), 5);
    } else {
        QCOMPARE(m_counts->state(), db::DataSetState::Browse);
        QCOMPARE(m_counts->recordCount(), 3);
        QCOMPARE(m_grid->model()->rowCount(), 3);
    }
}

void TestGrid::footerFollowsInsertChangeAndDeletion()
{
    ui::GridFooter* footer = m_grid->footer();
    QVERIFY(footer->isVisible());
    // ABUNDANCE totals 60.75 over the three rows, with row 1 holding 20.
    QTRY_COMPARE(m_grid->footerText(AbundanceColumn), QStringLiteral("60.75")); // display format "0.00"
    QCOMPARE(m_grid->footerText(TaxonColumn), QStringLiteral("Total:"));
    QCOMPARE(m_grid->footerText(BiomassColumn), QStringLiteral("3.875")); // no format: a plain number
    QCOMPARE(m_grid->footerText(NoteColumn), QStringLiteral("3"));
    QCOMPARE(m_grid->footerText(QtyColumn), QString());
    // The count is right-aligned like a number.
    QCOMPARE(footer->alignment(NoteColumn), Qt::AlignRight);

    // Change.
    m_counts->setCurrentRow(1);
    m_counts->edit();
    m_counts->field("ABUNDANCE")->setValue(20.1);
    QVERIFY(m_counts->post());
    // Row 1 goes from 20 to 20.1, so the total rises by 0.1: 60.75 becomes 60.85.
    QTRY_COMPARE(m_grid->footerText(AbundanceColumn), QStringLiteral("60.85"));

    // Insert: the count follows once the new row is stored with its key.
    m_counts->append();
    m_counts->field("ABUNDANCE")->setValue(4.0);
    m_counts->field("BIOMASS")->setValue(1.0);
    QVERIFY(m_counts->post());
    // The appended row adds 4.0 to 60.85 and 1.0 to the BIOMASS total of 3.875, and one more ID to
    // count.
    QTRY_COMPARE(m_grid->footerText(AbundanceColumn), QStringLiteral("64.85"));
    QCOMPARE(m_grid->footerText(BiomassColumn), QStringLiteral("4.875"));
    QCOMPARE(m_grid->footerText(NoteColumn), QStringLiteral("4"));

    // Deletion.
    m_counts->setCurrentRow(0);
    QVERIFY(m_counts->remove());
    // Deleting row 0 takes 10.5 off ABUNDANCE (64.85 to 54.35) and 1.25 off BIOMASS (4.875 to
    // 3.625).
    QTRY_COMPARE(m_grid->footerText(AbundanceColumn), QStringLiteral("54.35"));
    QCOMPARE(m_grid->footerText(BiomassColumn), QStringLiteral("3.625"));
    QCOMPARE(m_grid->footerText(NoteColumn), QStringLiteral("3"));

    // The footer is painted in its colour, below the rows.
    const QImage image = footer->grab().toImage();
    // A point near the right edge at mid-height must show the footer colour (192, 255, 255).
    QCOMPARE(image.pixelColor(footer->width() - 2, footer->height() / 2), QColor(192, 255, 255));
    QVERIFY(footer->geometry().bottom() <= m_grid->viewport()->geometry().bottom());
    QVERIFY(footer->geometry().top() > m_grid->viewport()->geometry().top());
}

void TestGrid::footerCountReadsAllRows()
{
    DataFixture fixture(countsScript(40));
    db::DataSet* ds = countsDataSet(fixture);
    // The dataset reads five rows at a time, so the 43 rows need more than the first read.
    ds->setFetchBatch(5);
    ds->open();
    DBGrid grid;
    grid.setDataSource(fixture.source(ds));
    grid.setColumns({GridColumn("QTY").setFooterSum(), GridColumn("NOTE").setFooterCount()});
    // 43 rows: the three base rows and the 40 added; the count is right only once the footer has
    // had every row read.
    QTRY_COMPARE(grid.footerText(1), QStringLiteral("43"));
    // 1 + 2 + 3 + (10 .. 49)
    QCOMPARE(grid.footerText(0), QString::number(6 + (10 + 49) * 40 / 2));
    // Reading for the footer also left every row in the grid's model.
    QCOMPARE(grid.model()->rowCount(), 43);
}

void TestGrid::ctrlDeleteAsksFirst_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("Cancel keeps the row") << false << false << 1 << 3;
    QTest::newRow("OK deletes it") << false << true << 1 << 2;
    QTest::newRow("read-only: not even asked") << true << true << 0 << 3;
}

void TestGrid::ctrlDeleteAsksFirst()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(int, rowsLeft);
    int asked = 0;
    // Counts each question and says yes only when asked with the grid as parent and the row's
    // answer is OK.
    m_grid->setDeleteQuestion([&](QWidget* parent) {
        ++asked;
        return parent == m_grid && answer;
    });
    m_grid->setReadOnly(readOnly);
    // Row 1 is the record with ID 2, which the last check looks for.
    QVERIFY(select(1, 0));
    press(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(asked, questions);
    QCOMPARE(m_counts->recordCount(), rowsLeft);
    QCOMPARE(m_fixture->stored("SELECT COUNT(*) FROM COUNTS").toInt(), rowsLeft);
    QCOMPARE(m_fixture->stored("SELECT COUNT(*) FROM COUNTS WHERE ID = 2").toInt(), rowsLeft == 3 ? 1 : 0);
}

void TestGrid::lookupColumnSetsTheKey()
{
    m_grid->setRowSelect(false);
    QVERIFY(select(0, TaxonColumn));
    // F2 on the lookup column opens a combo box of the four names.
    press(Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(m_grid->cellEditor());
    QVERIFY(combo);
    // The 15 set by setDropDownRows.
    QCOMPARE(combo->maxVisibleItems(), 15);
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->currentText(), QStringLiteral("Acartia"));
    // Down in the combo picks the next name, which sets the TAXON key to 2 and starts the edit.
    press(Qt::Key_Down); // the next name of the list
    QCOMPARE(m_counts->state(), db::DataSetState::Edit);
    QCOMPARE(m_counts->field("TAXON")->value().toInt(), 2);
    QCOMPARE(m_counts->field("TAXON_NAME")->displayText(), QStringLiteral("Calanus"));
    m_counts->post();
    QCOMPARE(m_fixture->stored("SELECT TAXON FROM COUNTS WHERE ID = 1").toInt(), 2);
    QCOMPARE(m_grid->model()->index(0, TaxonColumn).data().toString(), QStringLiteral("Calanus"));
}

void TestGrid::cellButtonSignalsItsPress()
{
    m_grid->setRowSelect(false);
    QSignalSpy pressed(m_grid, &DBGrid::cellButtonPressed);
    QVERIFY(select(1, QtyColumn));
    press(Qt::Key_F2);
    auto* plain = qobject_cast<ui::GridCellEdit*>(m_grid->cellEditor());
    QVERIFY(plain);
    // The Qty column's editor has no visible button.
    QVERIFY(!plain->button() || plain->button()->isHidden()); // only the chosen column has one
    press(Qt::Key_Escape);

    QVERIFY(select(1, NoteColumn));
    press(Qt::Key_F2);
    auto* edit = qobject_cast<ui::GridCellEdit*>(m_grid->cellEditor());
    QVERIFY(edit && edit->button() && edit->button()->isVisible());
    QCOMPARE(edit->button()->text(), QStringLiteral("..."));
    QTest::mouseClick(edit->button(), Qt::LeftButton);
    QVERIFY(edit->hasFocus()); // the button takes no focus
    // Waits up to a second for the signal.
    QVERIFY(pressed.wait(1000));
    QCOMPARE(pressed.count(), 1);
    // The signal carries the column of the pressed button.
    QCOMPARE(pressed.at(0).at(0).toInt(), int(NoteColumn));

    // A handler may open a modal dialog that edits the row: the editor, closed by the dialog
    // taking the focus, doesn't write its old text over the dialog's change.
    connect(m_grid, &DBGrid::cellButtonPressed, this, [this] {
        QDialog dialog(m_window.get());
        auto* field = new QLineEdit(&dialog);
        // Runs inside exec's event loop: the dialog's field takes the focus, which closes the
        // grid's editor, then the row is edited and the dialog accepted.
        QTimer::singleShot(0, &dialog, [&] {
            field->setFocus();
            m_counts->edit();
            m_counts->field("NOTE")->setValue("dialog");
            dialog.accept();
        });
        dialog.exec();
    });
    press(Qt::Key_F2);
    edit = qobject_cast<ui::GridCellEdit*>(m_grid->cellEditor());
    QVERIFY(edit);
    QTest::mouseClick(edit->button(), Qt::LeftButton);
    QTRY_COMPARE(pressed.count(), 2);
    QCOMPARE(m_counts->field("NOTE")->value().toString(), QStringLiteral("dialog"));
    // The dialog took the activation, so the window is made active again before the keys.
    showActive(m_window.get());
    m_grid->setFocus();
    QTRY_VERIFY(m_grid->hasFocus());
    // Down posts row 1, ID 2, with the dialog's text and moves to row 2.
    press(Qt::Key_Down);
    QTRY_COMPARE(m_counts->currentRow(), 2);
    QCOMPARE(m_fixture->stored("SELECT NOTE FROM COUNTS WHERE ID = 2").toString(), QStringLiteral("dialog"));
}

void TestGrid::ctrlFFindsText()
{
    press(Qt::Key_F, Qt::ControlModifier);
    ui::GridSearchDialog* dialog = m_grid->searchDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // "thi" is found in the NOTE of row 2, and that cell becomes current.
    QTest::keyClicks(dialog->textEdit(), "thi");
    QTest::mouseClick(dialog->findButton(), Qt::LeftButton);
    QTRY_COMPARE(m_counts->currentRow(), 2);
    QCOMPARE(m_grid->currentIndex().column(), int(NoteColumn));

    dialog->textEdit()->setText("Calanus");
    // Nothing matches below row 2, so the search wraps to the top and finds the name in row 1.
    QTest::mouseClick(dialog->findButton(), Qt::LeftButton); // goes round to the top
    QTRY_COMPARE(m_counts->currentRow(), 1);
    QCOMPARE(m_grid->currentIndex().column(), int(TaxonColumn));

    dialog->textEdit()->setText("nowhere");
    QTest::mouseClick(dialog->findButton(), Qt::LeftButton);
    // With no match the status label says so and the current row stays.
    QCOMPARE(dialog->findChild<QLabel*>("lblFindStatus")->text(), QStringLiteral("Text not found."));
    QCOMPARE(m_counts->currentRow(), 1);
}

void TestGrid::rowAndCellModes()
{
    // Whole rows, no editing.
    QVERIFY(select(1, QtyColumn));
    // In row mode each column of the current row is selected.
    QCOMPARE(m_grid->selectionModel()->selectedIndexes().size(), m_grid->model()->columnCount());
    // Neither a key nor F2 opens an editor in row mode.
    type("5");
    press(Qt::Key_F2);
    QVERIFY(!m_grid->cellEditor());
    QCOMPARE(m_counts->state(), db::DataSetState::Browse);

    // Cells, editing in place; Tab goes to the next column.
    m_grid->setRowSelect(false);
    QCOMPARE(m_grid->selectionModel()->selectedIndexes().size(), 1);
    // Tab goes from QTY to NOTE, the next column.
    press(Qt::Key_Tab);
    QCOMPARE(m_grid->currentIndex().column(), int(NoteColumn));
    press(Qt::Key_Return);
    QVERIFY(m_grid->cellEditor());
    press(Qt::Key_Escape);
    QVERIFY(!m_grid->cellEditor());

    // Read-only: cells, but no editing.
    m_grid->setReadOnly(true);
    // Read-only keeps the cell mode but opens no editor for F2 or a typed key.
    press(Qt::Key_F2);
    type("z");
    QVERIFY(!m_grid->cellEditor());
    QCOMPARE(m_counts->state(), db::DataSetState::Browse);

    // The selection stays visible without the focus.
    const QPalette p = m_grid->palette();
    QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight),
             p.color(QPalette::Active, QPalette::Highlight));
}

void TestGrid::fixedColumnsKeepTheirWidthStretchingOnesFill()
{
    auto widths = [this] {
        QList<int> w;
        for (int c = 0; c < m_grid->model()->columnCount(); ++c)
            w << m_grid->columnWidth(c);
        return w;
    };
    auto total = [](const QList<int>& w) { return std::accumulate(w.begin(), w.end(), 0); };

    QList<int> before = widths();
    QCOMPARE(before.at(AbundanceColumn), 80);
    QCOMPARE(before.at(BiomassColumn), 80);
    QCOMPARE(before.at(QtyColumn), 50);
    // Fixed and stretching columns together fill the viewport exactly.
    QCOMPARE(total(before), m_grid->viewport()->width());
    // TAXON_NAME gets about twice NOTE's width, allowing two pixels of rounding.
    QVERIFY(qAbs(before.at(TaxonColumn) - 2 * before.at(NoteColumn)) <= 2); // asked 200 : 100

    // Polled, since the columns are laid out again only after the resize events run.
    m_window->resize(900, 300);
    QTRY_COMPARE(total(widths()), m_grid->viewport()->width());
    const QList<int> after = widths();
    QCOMPARE(after.at(AbundanceColumn), 80);
    QCOMPARE(after.at(QtyColumn), 50);
    QVERIFY(after.at(TaxonColumn) > before.at(TaxonColumn));
    QVERIFY(after.at(NoteColumn) > before.at(NoteColumn));

    // The two-line title row has room for the wrapped title.
    QVERIFY(m_grid->titleHeader()->height() >= 2 * m_grid->fontMetrics().lineSpacing());
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
