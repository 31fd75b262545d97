/*
 * Drives the data-aware edit, memo, text label and date editor with real key, clipboard and focus
 * events, each test on a fresh items dataset opened in init and dropped in cleanup. place<Control>
 * builds the control under test in the window, binds it to the dataset's source and one field, and
 * collects the errors the control reports as text in m_errors so tests can count and read them.
 * The tests follow one path. Focus swaps the display text for the edit text, and keys are filtered
 * by the field's type. The first accepted key puts the dataset into Edit, and only leaving the
 * control writes the field, while posting stays a separate step.
 */
#include "ui_DataFixture.h"
#include "ui_ItemsData.h"
#include "ui_TypeText.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <db/Error.h>
#include <ui/DBDateEdit.h>
#include <ui/DBEdit.h>
#include <ui/DBMemo.h>
#include <ui/DBText.h>
#include <ui/DataControl.h>

// Edits, the memo, the text label and the date editor on the items table: a window with one
// control of the kind under test and a plain line edit to move the focus to.
class TestDBEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsDisplayTextAndEditTextWhileFocused();
    void keystrokesFollowTheFieldsType_data();
    void keystrokesFollowTheFieldsType();
    void fieldSizeLimitsTheLength();
    void typingStartsTheEditAndLeavingWritesTheField();
    void invalidTextIsReportedAndKept();
    void textOutsideWin1251IsReportedKeptAndNotStored_data();
    void textOutsideWin1251IsReportedKeptAndNotStored();
    void readOnlyEditTakesNoInput();
    void escapeGivesUpTheTypedText();
    void followsTheFieldBothWays();
    void memoScrollsAndWritesOnLeave();
    void textLabelShowsTheDisplayText();
    void dateEditAcceptsDateCharactersAndCalendar();

private:
    // Creates a Control inside m_window bound to m_source and the named field, shows the window
    // and returns the control; the window's layout places it after m_elsewhere.
    template <class Control> Control* place(const QString& field);

    // Recreated by init for every test, so a test's changes to the database never reach the next
    // one.
    std::unique_ptr<DataFixture> m_fixture;
    db::DataSet* m_items = nullptr;
    db::DataSource* m_source = nullptr;
    std::unique_ptr<QWidget> m_window;
    // The focus target used to make the control under test lose focus, which is when it writes its
    // text to the field.
    QLineEdit* m_elsewhere = nullptr;
    // Texts of the errors a control reported since init; the label is not connected, so it never
    // adds to this list.
    QStringList m_errors;
};

void TestDBEdit::init()
{
    m_fixture = std::make_unique<DataFixture>(itemsScript());
    m_items = itemsDataSet(*m_fixture);
    m_source = m_fixture->source(m_items);
    m_items->open();
    // With format "0.00" the stored 1.5 displays as "1.50" while its edit text stays "1.5", which
    // lets the tests tell the two texts apart.
    m_items->field(QStringLiteral("PRICE"))->setDisplayFormat(QStringLiteral("0.00"));
    m_window = std::make_unique<QWidget>();
    new QVBoxLayout(m_window.get());
    m_elsewhere = new QLineEdit(m_window.get());
    m_elsewhere->setObjectName(QStringLiteral("elsewhere"));
    m_window->layout()->addWidget(m_elsewhere);
    // Cleared per test so a count such as size() == 1 covers only this test's reports.
    m_errors.clear();
}

void TestDBEdit::cleanup()
{
    // The window and its controls go before the fixture from which the dataset and source were
    // taken, so no control outlives what it is bound to.
    m_window.reset();
    m_fixture.reset();
}

template <class Control> Control* TestDBEdit::place(const QString& field)
{
    // The window is the parent, so the control is destroyed with it in cleanup.
    auto* control = new Control(m_window.get());
    control->setObjectName(QStringLiteral("control"));
    control->setDataSource(m_source);
    control->setDataField(field);
    m_window->layout()->addWidget(control);
    // For DBText the connect is discarded at compile time, so that type needs no errorOccurred
    // signal.
    if constexpr (!std::is_same_v<Control, ui::DBText>)
        connect(control, &Control::errorOccurred, this,
                [this](const std::exception& e) { m_errors << db::errorText(e); });
    showActive(m_window.get());
    return control;
}

void TestDBEdit::showsDisplayTextAndEditTextWhileFocused()
{
    auto* edit = place<ui::DBEdit>(QStringLiteral("PRICE"));
    QCOMPARE(edit->text(), QStringLiteral("1.50")); // display format
    // The numeric PRICE field right-aligns the edit.
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    edit->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("1.5")); // edit text
    m_elsewhere->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("1.50"));
    // Read-only: the display text stays while focused.
    edit->setReadOnly(true);
    edit->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("1.50"));
}

void TestDBEdit::keystrokesFollowTheFieldsType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("letter into an integer") << "QTY"
                                            << "a" << false;
    QTest::newRow("decimal point into an integer") << "QTY"
                                                   << "." << false;
    QTest::newRow("digit into an integer") << "QTY"
                                           << "7" << true;
    QTest::newRow("minus into an integer") << "QTY"
                                           << "-" << true;
    QTest::newRow("decimal point into a float") << "PRICE"
                                                << "." << true;
    QTest::newRow("comma into a float") << "PRICE"
                                        << "," << false;
    QTest::newRow("letter into a float") << "PRICE"
                                         << "x" << false;
    QTest::newRow("letter into a date") << "DAY_"
                                        << "q" << false;
    QTest::newRow("dot into a date") << "DAY_"
                                     << "." << true;
    QTest::newRow("letter into a text") << "NAME"
                                        << "z" << true;
}

void TestDBEdit::keystrokesFollowTheFieldsType()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    auto* edit = place<ui::DBEdit>(field);
    edit->setFocus();
    // With the cursor at the end and nothing selected, an accepted key is appended: PRICE shows
    // "1.5", and "." gives "1.5.", as the check below expects.
    edit->end(false);
    const QString before = edit->text();
    const QVariant value = m_items->field(field)->value();
    // QLineEdit emits inputRejected when it refuses a key, so a refused row must show exactly one
    // emission and an accepted row none.
    QSignalSpy rejected(edit, &QLineEdit::inputRejected);

    QTest::keyClicks(edit, typed);

    QCOMPARE(edit->text(), accepted ? before + typed : before);
    QCOMPARE(rejected.count(), accepted ? 0 : 1);
    // A refused key leaves the dataset browsing; the field never changes before the edit is left.
    QCOMPARE(m_items->state(), accepted ? db::DataSetState::Edit : db::DataSetState::Browse);
    // In both cases the field keeps its old value: accepted keys only change the text until the
    // edit is left.
    QCOMPARE(m_items->field(field)->value(), value);
}

void TestDBEdit::fieldSizeLimitsTheLength()
{
    auto* edit = place<ui::DBEdit>(QStringLiteral("CODE"));
    // The field's size of 1 becomes the edit's maximum length.
    QCOMPARE(edit->maxLength(), 1);
    edit->setFocus();
    // Selecting all makes the first key replace the text; "y" then finds the length used up and is
    // refused.
    edit->selectAll();
    QSignalSpy rejected(edit, &QLineEdit::inputRejected);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    QCOMPARE(edit->text(), QStringLiteral("x"));
    QVERIFY(rejected.count() >= 1);
    m_elsewhere->setFocus();
    // Leaving the control writes the single kept character.
    QCOMPARE(m_items->field(QStringLiteral("CODE"))->asString(), QStringLiteral("x"));
}

void TestDBEdit::typingStartsTheEditAndLeavingWritesTheField()
{
    auto* edit = place<ui::DBEdit>(QStringLiteral("PRICE"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7.25"));
    QCOMPARE(m_items->state(), db::DataSetState::Edit);
    QVERIFY(edit->hasPendingText());
    // While the text is pending, the field still holds the old 1.5.
    QCOMPARE(m_items->field(QStringLiteral("PRICE"))->asFloat(), 1.5);

    QTest::keyClick(edit, Qt::Key_Tab); // the focus goes on: the edit is left
    QVERIFY(!edit->hasFocus());
    QCOMPARE(m_items->field(QStringLiteral("PRICE"))->asFloat(), 7.25);
    QCOMPARE(edit->text(), QStringLiteral("7.25"));
    // Leaving doesn't save: the row waits for Save or a move.
    QCOMPARE(m_items->state(), db::DataSetState::Edit);
    // Nothing reaches the database until post(), which then stores 7.25.
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT PRICE FROM ITEMS WHERE ID = 1")).toDouble(), 1.5);
    QVERIFY(m_items->post());
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT PRICE FROM ITEMS WHERE ID = 1")).toDouble(), 7.25);
    QVERIFY(m_errors.isEmpty());
}

void TestDBEdit::invalidTextIsReportedAndKept()
{
    auto* edit = place<ui::DBEdit>(QStringLiteral("PRICE"));
    edit->setFocus();
    edit->selectAll();
    // Each key passes the float filter, because digits and minus are allowed, but "1-2" is no
    // number, so the refusal only comes when the edit is left.
    QTest::keyClicks(edit, QStringLiteral("1-2"));
    m_elsewhere->setFocus();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].contains(QStringLiteral("1-2")), qPrintable(m_errors[0]));
    // Polled, since the focus may come back only after pending events run.
    QTRY_VERIFY(edit->hasFocus()); // back for the correction
    QCOMPARE(edit->text(), QStringLiteral("1-2"));
    QCOMPARE(m_items->field(QStringLiteral("PRICE"))->asFloat(), 1.5);
    // updateRecord (what a navigator button asks) refuses it as well.
    QVERIFY_THROWS_EXCEPTION(db::Error, edit->updateRecord());
}

void TestDBEdit::textOutsideWin1251IsReportedKeptAndNotStored_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("edit, typed") << "edit" << false;
    QTest::newRow("edit, pasted") << "edit" << true;
    QTest::newRow("memo, typed") << "memo" << false;
    QTest::newRow("memo, pasted") << "memo" << true;
}

void TestDBEdit::textOutsideWin1251IsReportedKeptAndNotStored()
{
    QFETCH(QString, control);
    QFETCH(bool, pasted);
    const bool memo = control == QLatin1String("memo");
    const QString field = memo ? QStringLiteral("NOTE") : QStringLiteral("NAME");
    // The database value is read before the control exists, to compare with after the refused
    // write and the cancel.
    const QVariant stored = m_fixture->stored(QStringLiteral("SELECT %1 FROM ITEMS WHERE ID = 1").arg(field));
    QWidget* widget = memo ? static_cast<QWidget*>(place<ui::DBMemo>(field)) : place<ui::DBEdit>(field);
    // Reads the text from whichever of the two controls this row placed.
    const auto text = [widget, memo] {
        return memo ? static_cast<ui::DBMemo*>(widget)->toPlainText()
                    : static_cast<ui::DBEdit*>(widget)->text();
    };
    // Chinese: no WIN1251 code; Cyrillic has one.
    const QString typed = QString::fromUtf8("Калан 日本");

    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
    // Ctrl+A selects the current text so the typed or pasted text replaces it.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    if (pasted) {
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeText(typed);
    }
    // The control takes the characters unfiltered; the refusal comes on leaving.
    QCOMPARE(text(), typed);
    m_elsewhere->setFocus();

    QCOMPARE(m_errors.size(), 1);
    // The message names the character that can't be stored.
    QVERIFY2(m_errors[0].contains(QString::fromUtf8("日")), qPrintable(m_errors[0]));
    QTRY_VERIFY(widget->hasFocus()); // back for the correction
    QCOMPARE(text(), typed);
    // The refused text never reached the field.
    QCOMPARE(m_items->field(field)->value(), stored);
    // A Save while the text is there refuses it too, and nothing reaches the database.
    QVERIFY_THROWS_EXCEPTION(db::Error, ui::updateFocusedControl(m_items));
    // After the cancel the database must still hold the value read before the test.
    m_items->cancel();
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT %1 FROM ITEMS WHERE ID = 1").arg(field)), stored);
}

void TestDBEdit::readOnlyEditTakesNoInput()
{
    auto* edit = place<ui::DBEdit>(QStringLiteral("NAME"));
    // Set before any key, so the dataset never enters Edit and the text stays "one".
    edit->setReadOnly(true);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QCOMPARE(edit->text(), QStringLiteral("one"));
    QCOMPARE(m_items->state(), db::DataSetState::Browse);

    // A read-only field makes the edit read-only whatever its own switch says.
    edit->setReadOnly(false);
    // The qualified call reads the flag of the QLineEdit base rather than anything DBEdit may
    // report.
    QVERIFY(!edit->QLineEdit::isReadOnly());
    m_items->field(QStringLiteral("NAME"))->setReadOnly(true);
    // The move to the next record makes the edit take up the field's read-only flag; the shown
    // "two" confirms the move.
    m_items->next();
    QVERIFY(edit->QLineEdit::isReadOnly());
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QCOMPARE(edit->text(), QStringLiteral("two"));
    QCOMPARE(m_items->state(), db::DataSetState::Browse);
}

void TestDBEdit::escapeGivesUpTheTypedText()
{
    auto* edit = place<ui::DBEdit>(QStringLiteral("NAME"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("changed"));
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape restores the field's text and drops the pending text, so the leave below writes
    // nothing.
    QCOMPARE(edit->text(), QStringLiteral("one"));
    QVERIFY(!edit->hasPendingText());
    m_elsewhere->setFocus();
    QCOMPARE(m_items->field(QStringLiteral("NAME"))->asString(), QStringLiteral("one"));
}

void TestDBEdit::followsTheFieldBothWays()
{
    auto* edit = place<ui::DBEdit>(QStringLiteral("PRICE"));
    m_items->next();
    QCOMPARE(edit->text(), QStringLiteral("2.25"));
    QVERIFY(m_items->edit());
    // A change made on the dataset shows at once, formatted: 12.5 becomes "12.50".
    m_items->field(QStringLiteral("PRICE"))->setValue(12.5);
    QCOMPARE(edit->text(), QStringLiteral("12.50"));
    m_items->cancel();
    QCOMPARE(edit->text(), QStringLiteral("2.25"));
    // A closed dataset leaves the edit empty; reopening shows the first record again.
    m_items->close();
    QCOMPARE(edit->text(), QString());
    m_items->open();
    QCOMPARE(edit->text(), QStringLiteral("1.50"));

    // From the control: "." is the decimal separator of the typed text.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0.125"));
    m_elsewhere->setFocus();
    QCOMPARE(m_items->field(QStringLiteral("PRICE"))->value().toDouble(), 0.125);
    // The field keeps the full 0.125, while the display format rounds it to "0.13".
    QCOMPARE(edit->text(), QStringLiteral("0.13"));
}

void TestDBEdit::memoScrollsAndWritesOnLeave()
{
    auto* memo = place<ui::DBMemo>(QStringLiteral("NOTE"));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->toPlainText(), QStringLiteral("first note"));
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // Return adds a line break, which the field and the database then hold as "\n".
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("second line"));
    QCOMPARE(m_items->state(), db::DataSetState::Edit);
    m_elsewhere->setFocus();
    QCOMPARE(m_items->field(QStringLiteral("NOTE"))->asString(), QStringLiteral("first note\nsecond line"));
    QVERIFY(m_items->post());
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT NOTE FROM ITEMS WHERE ID = 1")).toString(),
             QStringLiteral("first note\nsecond line"));

    // Read-only: no change, no edit.
    memo->setReadOnly(true);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("more"));
    QCOMPARE(m_items->state(), db::DataSetState::Browse);
    QCOMPARE(memo->toPlainText(), QStringLiteral("first note\nsecond line"));

    // A memo on a short text field keeps to its size.
    auto* shortMemo = place<ui::DBMemo>(QStringLiteral("CODE"));
    shortMemo->setFocus();
    shortMemo->selectAll();
    QTest::keyClicks(shortMemo, QStringLiteral("pq"));
    QCOMPARE(shortMemo->toPlainText(), QStringLiteral("p"));
}

void TestDBEdit::textLabelShowsTheDisplayText()
{
    auto* label = place<ui::DBText>(QStringLiteral("PRICE"));
    // The label shows the display text "1.50", never the edit text "1.5".
    QCOMPARE(label->text(), QStringLiteral("1.50"));
    m_items->last();
    QCOMPARE(label->text(), QStringLiteral("3.50"));
    QVERIFY(m_items->edit());
    // The text "4.5" is parsed into the field and shown through the format as "4.50".
    m_items->field(QStringLiteral("PRICE"))->setText(QStringLiteral("4.5"));
    QCOMPARE(label->text(), QStringLiteral("4.50"));
    m_items->close();
    QCOMPARE(label->text(), QString());
}

void TestDBEdit::dateEditAcceptsDateCharactersAndCalendar()
{
    auto* date = place<ui::DBDateEdit>(QStringLiteral("DAY_"));
    // The first record's date in day.month.year form.
    QCOMPARE(date->text(), QStringLiteral("01.07.2024"));
    date->setFocus();
    date->selectAll();
    // The letter is refused and the other keys kept, giving "15.08.2024".
    QTest::keyClicks(date, QStringLiteral("15.0a8.2024"));
    QCOMPARE(date->text(), QStringLiteral("15.08.2024"));
    m_elsewhere->setFocus();
    QCOMPARE(m_items->field(QStringLiteral("DAY_"))->value().toDate(), QDate(2024, 8, 15));

    // The calendar: F4 opens it on the field's date, Enter takes the chosen day.
    date->setFocus();
    QTest::keyClick(date, Qt::Key_F4);
    QVERIFY(date->isCalendarVisible());
    QCOMPARE(date->calendar()->selectedDate(), QDate(2024, 8, 15));
    date->calendar()->setSelectedDate(QDate(2024, 8, 20));
    // Return goes to the calendar's focus widget when it has one, else to the calendar itself, so
    // the key reaches the widget that accepts a date.
    QTest::keyClick(date->calendar()->focusWidget() ? date->calendar()->focusWidget() : date->calendar(),
                    Qt::Key_Return);
    QVERIFY(!date->isCalendarVisible());
    QCOMPARE(m_items->field(QStringLiteral("DAY_"))->value().toDate(), QDate(2024, 8, 20));
    QVERIFY(m_items->post());
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT DAY_ FROM ITEMS WHERE ID = 1")).toDate(),
             QDate(2024, 8, 20));

    // An empty date: nothing shown; read-only: no calendar.
    m_items->last();
    QCOMPARE(date->text(), QString());
    date->setReadOnly(true);
    // On a read-only editor the request to open the calendar does nothing.
    date->showCalendar();
    QVERIFY(!date->isCalendarVisible());
}

QTEST_MAIN(TestDBEdit)
#include "tst_dbedit.moc"
