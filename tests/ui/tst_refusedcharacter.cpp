// A character that WIN1251 can't hold, typed into an edit, is refused with a message that
// quotes the whole character: both halves of an emoji, not one of them.

#include "ui_DataFixture.h"
#include "ui_ItemsData.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <db/Error.h>
#include <ui/DBEdit.h>

class TestRefusedCharacter : public QObject
{
    Q_OBJECT

private slots:
    void messageQuotesTheWholeCharacter_data();
    void messageQuotesTheWholeCharacter();
};

void TestRefusedCharacter::messageQuotesTheWholeCharacter_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("emoji") << QStringLiteral("\U0001F600");
    QTest::newRow("CJK") << QStringLiteral("\u4E2D");
}

void TestRefusedCharacter::messageQuotesTheWholeCharacter()
{
    QFETCH(QString, character);
    DataFixture fixture(itemsScript());
    db::DataSet* items = itemsDataSet(fixture);
    items->open();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new ui::DBEdit(&window);
    edit->setDataSource(fixture.source(items));
    edit->setDataField(QStringLiteral("NAME"));
    auto* elsewhere = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(elsewhere);
    QStringList errors;
    connect(edit, &ui::DBEdit::errorOccurred, this,
            [&errors](const std::exception& e) { errors << db::errorText(e); });
    showActive(&window);

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7"));
    // One key event carries the whole character, as the keyboard or an input method sends it.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QApplication::sendEvent(edit, &press);
    QCOMPARE(edit->text(), QStringLiteral("7") + character);
    elsewhere->setFocus();

    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first(),
             QStringLiteral("Field 'NAME' can't hold the character '%1': the database stores text "
                            "in the Windows-1251 character set")
                 .arg(character));
    QCOMPARE(items->field(QStringLiteral("NAME"))->asString(), QStringLiteral("one"));
}

QTEST_MAIN(TestRefusedCharacter)
#include "tst_refusedcharacter.moc"
