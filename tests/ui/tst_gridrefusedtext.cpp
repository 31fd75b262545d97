// A grid cell whose typed text its field refuses keeps the text after the error box, as the
// memo does, for the user to correct; nothing of it is stored meanwhile. Another window taking
// the focus leaves the cell's editor open.

#include "ui_DataFixture.h"
#include "ui_GridData.h"
#include "ui_MessageBoxes.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>

using ui::DBGrid;
using ui::GridColumn;

class TestGridRefusedText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedTextStaysInTheCell_data();
    void refusedTextStaysInTheCell();
    void editorShowsAChangeMadeWhileADialogIsOpen();

private:
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(m_grid->cellEditor()); }

    std::unique_ptr<DataFixture> m_fixture;
    db::DataSet* m_counts = nullptr;
    std::unique_ptr<QWidget> m_window;
    DBGrid* m_grid = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
};

void TestGridRefusedText::init()
{
    m_fixture = std::make_unique<DataFixture>(countsScript());
    m_counts = countsDataSet(*m_fixture);
    db::DataSource* source = m_fixture->source(m_counts);
    m_counts->open();
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_navigator = new ui::DBNavigator(m_window.get());
    m_navigator->setDataSource(source);
    m_navigator->setVisibleButtons(ui::DBNavigator::AllButtons);
    m_grid = new DBGrid(m_window.get());
    m_grid->setDataSource(source);
    m_grid->setColumns({GridColumn("TAXON_NAME"), GridColumn("NOTE")});
    m_grid->setRowSelect(false);
    layout->addWidget(m_navigator);
    layout->addWidget(m_grid);
    // Errors go to the controls' own error boxes.
    showActive(m_window.get());
    m_grid->setCurrentIndex(m_grid->model()->index(1, 1));
    QTRY_COMPARE(m_counts->currentRow(), 1);
    m_grid->setFocus();
    QTRY_VERIFY(m_grid->hasFocus());
}

void TestGridRefusedText::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

void TestGridRefusedText::refusedTextStaysInTheCell_data()
{
    // What hands the text over: the navigator's Save, or a key in the cell.
    QTest::addColumn<int>("key");
    QTest::newRow("Save") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Down to the next row") << int(Qt::Key_Down);
}

void TestGridRefusedText::refusedTextStaysInTheCell()
{
    QFETCH(int, key);
    const QString typed = QStringLiteral("7\U0001F600");
    MessageBoxes boxes;
    QTest::keyClick(m_grid, '7');
    QVERIFY(editor());
    // The emoji comes in one key event, as a keyboard or an input method sends it.
    QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\U0001F600"));
    QApplication::sendEvent(editor(), &emoji);
    QCOMPARE(editor()->text(), typed);

    if (key == 0)
        QTest::mouseClick(m_navigator->button(ui::DBNavigator::Post), Qt::LeftButton);
    else
        QTest::keyClick(editor(), Qt::Key(key));
    QTRY_COMPARE(boxes.count(), 1);
    QVERIFY2(boxes.texts().first().contains(QStringLiteral("\U0001F600")), qPrintable(boxes.texts().first()));
    QVERIFY(MessageBoxes::settle());
    showActive(m_window.get());
    QVERIFY(editor());
    QCOMPARE(editor()->text(), typed);
    QCOMPARE(m_counts->state(), db::DataSetState::Edit);
    QCOMPARE(m_fixture->stored("SELECT NOTE FROM COUNTS WHERE ID = 2").toString(), QStringLiteral("second"));
    // The row stays where the text is.
    QTRY_COMPARE(m_grid->currentIndex(), m_grid->model()->index(1, 1));
    QCOMPARE(m_counts->currentRow(), 1);

    // Corrected, the text is stored by Save.
    QTRY_VERIFY(editor() && editor()->hasFocus());
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QCOMPARE(editor()->text(), QStringLiteral("7"));
    QTest::mouseClick(m_navigator->button(ui::DBNavigator::Post), Qt::LeftButton);
    QCOMPARE(m_counts->state(), db::DataSetState::Browse);
    QCOMPARE(m_fixture->stored("SELECT NOTE FROM COUNTS WHERE ID = 2").toString(), QStringLiteral("7"));
    QCOMPARE(boxes.count(), 1);
}

void TestGridRefusedText::editorShowsAChangeMadeWhileADialogIsOpen()
{
    // The editor stays open while a dialog has the focus; a change of the row made there shows
    // in it, and closing the editor doesn't write its old text back.
    QTest::keyClick(m_grid, Qt::Key_F2);
    QVERIFY(editor());
    QDialog dialog(m_window.get());
    QTimer::singleShot(0, &dialog, [this, &dialog] {
        m_counts->edit();
        m_counts->field("NOTE")->setValue(QStringLiteral("dialog"));
        dialog.accept();
    });
    dialog.exec();
    showActive(m_window.get());
    QVERIFY(editor());
    QCOMPARE(editor()->text(), QStringLiteral("dialog"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QTRY_VERIFY(!editor());
    QVERIFY(m_counts->post());
    QCOMPARE(m_fixture->stored("SELECT NOTE FROM COUNTS WHERE ID = 2").toString(), QStringLiteral("dialog"));
}

QTEST_MAIN(TestGridRefusedText)
#include "tst_gridrefusedtext.moc"
