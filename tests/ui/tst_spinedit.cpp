/*
 * Tests SpinEdit, an integer spin box that lets typed text go outside its range and brings the
 * value into range only when focus leaves. Steps by keys and by the arrow buttons stay inside the
 * range. Bound to a data field, it shows the field and writes back to it. init builds a fresh
 * window holding the spin, with range 0 to 100, and a line edit that takes the focus away. cleanup
 * destroys that window. ProbedSpinEdit exposes stepEnabled and finds the arrow positions from the
 * style, so clicks hit the arrows under any style.
 */
#include "HelperChecks.h"
#include "ui_DataFixture.h"
#include "ui_ItemsData.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QToolButton>
#include <db/Error.h>
#include <ui/DBNavigator.h>
#include <ui/SpinEdit.h>

namespace {

// Reaches the style option, to find where the style draws the up and down buttons.
class ProbedSpinEdit : public ui::SpinEdit
{
public:
    using ui::SpinEdit::SpinEdit;
    using ui::SpinEdit::stepEnabled;
    // Fills the option as painting would, then asks the style for the arrow's rectangle. The
    // centre is in widget coordinates and serves as the click position.
    QPoint buttonCentre(QStyle::SubControl button) const
    {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, button, this).center();
    }
};

} // namespace

class TestSpinEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedValueIsBroughtInRangeOnLeave_data();
    void typedValueIsBroughtInRangeOnLeave();
    void stepsStayInRange_data();
    void stepsStayInRange();
    void buttonsStepByOne();
    void boundSpinFollowsAndWritesTheField();
    void boundSpinTypedValueSavedByNavigator();
    void readOnlySpinDoesNotStep();

private:
    // Moves focus to the line edit, which is what makes typed text final. The result is marked
    // nodiscard so every caller checks it with QVERIFY.
    [[nodiscard]] bool leave();

    // The window owns the spin and the line edit as children; m_spin and m_elsewhere dangle once
    // cleanup resets it.
    std::unique_ptr<QWidget> m_window;
    ProbedSpinEdit* m_spin = nullptr;
    QLineEdit* m_elsewhere = nullptr;
};

void TestSpinEdit::init()
{
    m_window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(m_window.get());
    m_spin = new ProbedSpinEdit(m_window.get());
    m_spin->setObjectName(QStringLiteral("edtNumber"));
    m_spin->setRange(0, 100);
    m_elsewhere = new QLineEdit(m_window.get());
    layout->addWidget(m_spin);
    layout->addWidget(m_elsewhere);
    m_window->resize(300, 40);
    // The window has to be shown and active before focus changes and key clicks reach the spin.
    showActive(m_window.get());
}

void TestSpinEdit::cleanup()
{
    m_window.reset();
}

bool TestSpinEdit::leave()
{
    m_elsewhere->setFocus();
    HELPER_VERIFY(!m_spin->hasFocus());
    return true;
}

void TestSpinEdit::typedValueIsBroughtInRangeOnLeave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("valueWhileTyped");
    QTest::addColumn<int>("valueAfterLeave");
    QTest::newRow("above the maximum") << "150"
                                       << "150" << 150 << 100;
    QTest::newRow("below the minimum") << "-5"
                                       << "-5" << -5 << 0;
    QTest::newRow("inside") << "42"
                            << "42" << 42 << 42;
    // The letter is refused as it is typed, so only the digits 4 and 2 remain.
    QTest::newRow("letters are refused") << "4a2"
                                         << "42" << 42 << 42;
    // A lone minus sign is not a number. The value reads 0 while typed and after leaving, so
    // valueChanged is not emitted.
    QTest::newRow("no number") << "-"
                               << "-" << 0 << 0;
    QTest::newRow("nothing") << ""
                             << "" << 0 << 0;
    // Twenty digits exceed int. The value reads as 2147483647 while typed and is clamped to 100 on
    // leaving.
    QTest::newRow("beyond any integer") << "99999999999999999999"
                                        << "99999999999999999999" << 2147483647 << 100;
}

void TestSpinEdit::typedValueIsBroughtInRangeOnLeave()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, valueWhileTyped);
    QFETCH(int, valueAfterLeave);
    m_spin->setRange(0, 100);
    m_spin->setValue(7);
    m_spin->setFocus();
    m_spin->selectAll();
    // Clearing the selection first makes the typed text replace the 7 entirely, which the empty
    // row needs.
    QTest::keyClick(m_spin, Qt::Key_Delete);
    QTest::keyClicks(m_spin, typed);
    QCOMPARE(m_spin->text(), shown);
    QCOMPARE(m_spin->value(), valueWhileTyped); // read as typed until left
    // The spy starts after typing so it counts only the change made on leaving. For example, 150
    // becomes 100 with one signal, and 42 stays 42 with none.
    QSignalSpy changed(m_spin, &ui::SpinEdit::valueChanged);
    QVERIFY(leave());
    QCOMPARE(m_spin->value(), valueAfterLeave);
    QCOMPARE(m_spin->text(), QString::number(valueAfterLeave));
    QCOMPARE(changed.count(), valueAfterLeave == valueWhileTyped ? 0 : 1);
}

void TestSpinEdit::stepsStayInRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("Up") << 50 << int(Qt::Key_Up) << 51;
    QTest::newRow("Down") << 50 << int(Qt::Key_Down) << 49;
    // Page keys step by 10.
    QTest::newRow("Page Up") << 50 << int(Qt::Key_PageUp) << 60;
    QTest::newRow("Page Down") << 50 << int(Qt::Key_PageDown) << 40;
    QTest::newRow("Up at the maximum") << 100 << int(Qt::Key_Up) << 100;
    // 95 + 10 = 105 is clamped to the maximum, 100.
    QTest::newRow("Page Up near the maximum") << 95 << int(Qt::Key_PageUp) << 100;
    QTest::newRow("Down at the minimum") << 0 << int(Qt::Key_Down) << 0;
    // 3 − 10 = −7 is clamped to the minimum, 0.
    QTest::newRow("Page Down near the minimum") << 3 << int(Qt::Key_PageDown) << 0;
}

void TestSpinEdit::stepsStayInRange()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    m_spin->setValue(start);
    m_spin->setFocus();
    QTest::keyClick(m_spin, Qt::Key(key));
    QCOMPARE(m_spin->value(), expected);
    QCOMPARE(m_spin->text(), QString::number(expected));
}

void TestSpinEdit::buttonsStepByOne()
{
    m_spin->setValue(99);
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, m_spin->buttonCentre(QStyle::SC_SpinBoxUp));
    QCOMPARE(m_spin->value(), 100);
    // A further Up at the maximum leaves the value at 100.
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, m_spin->buttonCentre(QStyle::SC_SpinBoxUp));
    QCOMPARE(m_spin->value(), 100);
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, m_spin->buttonCentre(QStyle::SC_SpinBoxDown));
    QCOMPARE(m_spin->value(), 99);
    // A typed value out of range steps from the nearer bound.
    m_spin->setFocus();
    m_spin->selectAll();
    QTest::keyClicks(m_spin, QStringLiteral("500"));
    // The typed 500 lies above the maximum, so Down steps from 100 to 99 rather than from 500.
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, m_spin->buttonCentre(QStyle::SC_SpinBoxDown));
    QCOMPARE(m_spin->value(), 99);
}

void TestSpinEdit::boundSpinFollowsAndWritesTheField()
{
    DataFixture fixture(itemsScript());
    db::DataSet* items = itemsDataSet(fixture);
    db::DataSource* source = fixture.source(items);
    items->open();
    m_spin->setDataSource(source);
    m_spin->setDataField(QStringLiteral("QTY"));
    QVERIFY(m_spin->isBound());
    // The first row's quantity is 1, and the second row's is 2.
    QCOMPARE(m_spin->text(), QStringLiteral("1"));
    items->next();
    QCOMPARE(m_spin->text(), QStringLiteral("2"));

    // A step writes at once and starts the edit.
    m_spin->setFocus();
    // PageUp takes the value from 2 to 12, writes it to the field at once and puts the data set in
    // Edit.
    QTest::keyClick(m_spin, Qt::Key_PageUp);
    QCOMPARE(items->state(), db::DataSetState::Edit);
    QCOMPARE(items->field(QStringLiteral("QTY"))->asInteger(), 12);

    // Typed text reaches the field when the control is left, brought into range.
    m_spin->selectAll();
    QTest::keyClicks(m_spin, QStringLiteral("150"));
    // Typed text has not reached the field yet, which still holds 12.
    QCOMPARE(items->field(QStringLiteral("QTY"))->asInteger(), 12);
    QVERIFY(leave());
    // On leaving, 150 is clamped and written as 100.
    QCOMPARE(items->field(QStringLiteral("QTY"))->asInteger(), 100);
    QCOMPARE(m_spin->text(), QStringLiteral("100"));

    m_spin->setFocus();
    m_spin->selectAll();
    QTest::keyClick(m_spin, Qt::Key_Delete);
    QVERIFY(leave());
    // An empty text is written as the minimum, 0.
    QCOMPARE(items->field(QStringLiteral("QTY"))->asInteger(), 0); // no number: the minimum
    QVERIFY(items->post());
    // The post stored 0 for ID 2, the current row.
    QCOMPARE(fixture.stored(QStringLiteral("SELECT QTY FROM ITEMS WHERE ID = 2")).toInt(), 0);

    // An empty field shows nothing; closing empties the control.
    QVERIFY(items->edit());
    // A cleared, empty field shows an empty text, not 0.
    items->field(QStringLiteral("QTY"))->clear();
    QCOMPARE(m_spin->text(), QString());
    items->cancel();
    items->close();
    QCOMPARE(m_spin->text(), QString());
    // Unbinding here matters because the spin lives in m_window until cleanup, after this test's
    // local fixture and its data source are gone.
    m_spin->setDataSource(nullptr);
}

void TestSpinEdit::boundSpinTypedValueSavedByNavigator()
{
    DataFixture fixture(itemsScript());
    db::DataSet* items = itemsDataSet(fixture);
    db::DataSource* source = fixture.source(items);
    items->open();
    m_spin->setDataSource(source);
    m_spin->setDataField(QStringLiteral("QTY"));
    auto* nav = new ui::DBNavigator(m_window.get());
    nav->setDataSource(source);
    m_window->layout()->addWidget(nav);

    m_spin->setFocus();
    m_spin->selectAll();
    QTest::keyClicks(m_spin, QStringLiteral("77"));
    QCOMPARE(items->state(), db::DataSetState::Edit);
    // Post has to take the spin's typed, unconfirmed 77 before saving.
    QTest::mouseClick(nav->button(ui::DBNavigator::Post), Qt::LeftButton);
    // The Post button took no focus, so the spin still has it.
    QVERIFY(m_spin->hasFocus());
    QCOMPARE(items->state(), db::DataSetState::Browse);
    QCOMPARE(fixture.stored(QStringLiteral("SELECT QTY FROM ITEMS WHERE ID = 1")).toInt(), 77);
    m_spin->setDataSource(nullptr);
    // The navigator is bound to the local fixture's source and would otherwise stay in m_window
    // after that source is destroyed.
    delete nav;
}

void TestSpinEdit::readOnlySpinDoesNotStep()
{
    m_spin->setValue(50);
    m_spin->setReadOnly(true);
    m_spin->setFocus();
    QTest::keyClick(m_spin, Qt::Key_Up);
    QTest::keyClick(m_spin, Qt::Key_PageDown);
    QTest::mouseClick(m_spin, Qt::LeftButton, {}, m_spin->buttonCentre(QStyle::SC_SpinBoxUp));
    QTest::keyClicks(m_spin, QStringLiteral("9"));
    QCOMPARE(m_spin->value(), 50);
    // A read-only spin reports no step in either direction, so neither the keys nor the arrows
    // change it.
    QCOMPARE(m_spin->stepEnabled(), QAbstractSpinBox::StepNone);
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
