// Bad input into the controls that edit data: both cards, the station dialog and the report
// dialogs, each given letters, signs out of place, numbers beyond the column's range, a text
// longer than the column, a notice of 100,000 characters pasted and text that WIN1251 can't
// hold, typed and pasted. Each is refused at the keystroke with the beep, or with a message when
// the control is left and again at Save, which keeps the row in edit and the text in the
// control; what the database holds is read through a connection of its own.

#include "DialogReportParams1.h"
#include "DialogReportParams2.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "ModalHandler.h"
#include "StationNoDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/DBGrid.h>
#include <ui/SpinEdit.h>

namespace {

// How a control answers an input.
enum class Answer
{
    Beep,    // refused at the keystroke, with inputRejected()
    Message, // taken into the control, refused with a message when left and at Save
    Stored,  // taken and stored as given
};

const QString Emoji = QString::fromUtf8("\xF0\x9F\x90\x9F"); // a fish, outside the BMP
const QString Chinese = QString::fromUtf8("\xE6\xB5\xB7");   // "sea"
const QString Notice = [] {
    // Cyrillic, Latin and digits in lines of 100 characters, 100,000 in all.
    const QString line =
        QString::fromUtf8("Проба взята в штиль; Secchi 4.5 m. ").repeated(3).left(99) + QStringLiteral("\n");
    return line.repeated(1000);
}();

QString textOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return memo->toPlainText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        return spin->text();
    return {};
}

// The line edit whose inputRejected() is the beep: the control, or the spin edit's own.
QLineEdit* lineEditOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    return control->findChild<QLineEdit*>();
}

// One key event per character, both halves of an emoji in one, as a keyboard or an input
// method sends them.
void typeText(QWidget* control, const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, n);
        QTest::sendKeyEvent(QTest::Press, control, Qt::Key_unknown, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, control, Qt::Key_unknown, character, Qt::NoModifier);
        i += n;
    }
}

// All of the control's text selected, then the input typed or pasted over it.
void enter(QWidget* control, const QString& input, bool pasted)
{
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    if (pasted) {
        QApplication::clipboard()->setText(input);
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeText(control, input);
    }
}

// The message boxes shown while it lives, each answered with OK; a modal window of another
// kind is closed and counted as a message of its class name.
class MessageCatch
{
public:
    MessageCatch()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_before || !modal->isVisible())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_texts << box->text();
                box->button(QMessageBox::Ok)->click();
            } else {
                m_texts << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    bool done() const { return !m_texts.isEmpty(); }
    // The first message's text.
    QString text() const { return m_texts.value(0); }
    qsizetype count() const { return m_texts.size(); }
    const QStringList& texts() const { return m_texts; }

private:
    QPointer<QWidget> m_before = QApplication::activeModalWidget(); // a dialog that asked
    QStringList m_texts;
    QTimer m_timer;
};

// A card's control: where it stands and where its field is stored.
struct CardControl
{
    const char* name;
    int page;
    const char* table;
    const char* column;
};

constexpr CardControl CardControls[] = {
    {"edtTo", 0, "SAMPLES_PL", "DEPTH_1"},
    {"edtFrom", 0, "SAMPLES_PL", "DEPTH_0"},
    {"edtTemperature1", 0, "SAMPLES_PL", "TEMPERATURE"},
    {"edtSalinity1", 0, "SAMPLES_PL", "SALINITY"},
    {"edtPh1", 0, "SAMPLES_PL", "PH"},
    {"DBMemo1", 0, "SAMPLES_PL", "COMMENTS"},
    {"edtTemperature2", 1, "SAMPLES_BE", "TEMPERATURE"},
    {"edtSalinity2", 1, "SAMPLES_BE", "SALINITY"},
    {"edtSquare", 1, "SAMPLES_BE", "SQUARE"},
    {"edtNumber", 1, "SAMPLES_BE", "SAMPLES_NUMBER"},
    {"edtSecci", 1, "SAMPLES_BE", "SECCI"},
    {"edtFlow", 1, "SAMPLES_BE", "FLOW_SPEED"},
    {"DBMemo2", 1, "SAMPLES_BE", "COMMENTS"},
};

const CardControl* cardControl(const QString& name)
{
    for (const CardControl& control : CardControls)
        if (name == QLatin1String(control.name))
            return &control;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cardControls_data();
    void cardControls();
    void stationDialog_data();
    void stationDialog();
    void reportDialogStations_data();
    void reportDialogStations();

private:
    std::unique_ptr<MainWindowFixture> m_window;
};

void TestBadInput::init()
{
    m_window = std::make_unique<MainWindowFixture>();
    QString error;
    QVERIFY2(m_window->open(&error), qPrintable(error));
}

void TestBadInput::cleanup()
{
    m_window.reset();
}

void TestBadInput::cardControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<Answer>("answer");
    // Beep: the part of the input the control keeps ("" for none); Message: a part of the
    // message; Stored: the text read back from the database.
    QTest::addColumn<QString>("expected");

    const QString range =
        QStringLiteral("is not a valid value for field '%1'. The allowed range is 0 to 9999.9");
    const QString notNumber = QStringLiteral("is not a valid floating point value");
    const QString win1251 = QStringLiteral("can't hold the character '%1'");
    const QString depth = QStringLiteral("12345.67");

    for (const char* edit : {"edtTo", "edtFrom"}) {
        const QString column = QLatin1String(cardControl(QLatin1String(edit))->column);
        QTest::addRow("%s: letters typed", edit) << edit << "abc" << false << Answer::Beep << "";
        QTest::addRow("%s: a depth beyond the column's range", edit)
            << edit << depth << false << Answer::Message << depth + u' ' + range.arg(column);
        QTest::addRow("%s: a negative depth", edit)
            << edit << "-5" << false << Answer::Message << "-5 " + range.arg(column);
        QTest::addRow("%s: the deepest depth", edit)
            << edit << "9999.9" << false << Answer::Stored << "9999.9";
    }
    for (const char* edit : {"edtTemperature1", "edtSalinity1", "edtPh1", "edtTemperature2", "edtSalinity2",
                             "edtSquare", "edtSecci", "edtFlow"}) {
        QTest::addRow("%s: letters typed", edit) << edit << "t=4" << false << Answer::Beep << "4";
        QTest::addRow("%s: letters pasted", edit) << edit << "4,5 C" << true << Answer::Beep << "";
        QTest::addRow("%s: a sign in the wrong place", edit)
            << edit << "4-5" << false << Answer::Message << "'4-5' " + notNumber;
        QTest::addRow("%s: a number beyond a double", edit)
            << edit << "1e999" << false << Answer::Message << "'1e999' " + notNumber;
        QTest::addRow("%s: the notice pasted", edit) << edit << Notice << true << Answer::Beep << "";
        QTest::addRow("%s: an emoji typed", edit) << edit << Emoji << false << Answer::Beep << "";
        QTest::addRow("%s: Chinese pasted", edit) << edit << Chinese << true << Answer::Beep << "";
    }
    QTest::newRow("edtNumber: letters typed") << "edtNumber"
                                              << "x2y" << false << Answer::Beep << "2";
    QTest::newRow("edtNumber: a sign in the wrong place") << "edtNumber"
                                                          << "3-" << false << Answer::Beep << "3";
    QTest::newRow("edtNumber: the notice pasted") << "edtNumber" << Notice << true << Answer::Beep << "";
    QTest::newRow("edtNumber: an emoji typed") << "edtNumber" << Emoji << false << Answer::Beep << "";
    // The spin edit keeps its value between 0 and 100: a number beyond is shown at the bound.
    QTest::newRow("edtNumber: beyond its range") << "edtNumber"
                                                 << "250" << false << Answer::Stored << "100";
    for (const char* memo : {"DBMemo1", "DBMemo2"}) {
        QTest::addRow("%s: the notice pasted", memo) << memo << Notice << true << Answer::Stored << Notice;
        QTest::addRow("%s: Chinese typed", memo)
            << memo << "Daphnia " + Chinese << false << Answer::Message << win1251.arg(Chinese);
        // Which half of the emoji the message quotes is the character set's own matter.
        QTest::addRow("%s: an emoji pasted", memo) << memo << "Daphnia " + Emoji << true << Answer::Message
                                                   << QStringLiteral("can't hold the character");
    }
}

void TestBadInput::cardControls()
{
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(Answer, answer);
    QFETCH(QString, expected);
    const CardControl* place = cardControl(control);
    QVERIFY(place);
    TMainDataModule* dm = m_window->module();
    db::DataSet* samples = place->page == 0 ? dm->dtsSamples1 : dm->dtsSamples2;
    auto* navigator = m_window->find<ui::DBNavigator>(place->page == 0 ? "dbnSamples1" : "dbnStations2");
    QVERIFY(m_window->showPage(place->page));
    QVERIFY(m_window->setEditMode(true));
    QTRY_VERIFY(samples->isActive() && !samples->isEmpty());
    const QVariant id = samples->field(QStringLiteral("ID"))->value();
    const QString storedSql = QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                  .arg(QLatin1String(place->column), QLatin1String(place->table));
    const QVariant storedBefore = m_window->stored(storedSql, {id});

    auto* widget = m_window->find<QWidget>(place->name);
    QVERIFY(widget && navigator);
    QVERIFY(clickInto(widget));
    QTRY_VERIFY(widget->hasFocus());
    const QString before = textOf(widget);
    QLineEdit* line = lineEditOf(widget);
    std::unique_ptr<QSignalSpy> rejected;
    if (line)
        rejected = std::make_unique<QSignalSpy>(line, &QLineEdit::inputRejected);
    enter(widget, input, pasted);
    const QString entered = textOf(widget);

    // Left for the next control of the card (a memo backwards: after it the card ends).
    const bool memo = qobject_cast<QPlainTextEdit*>(widget);
    MessageCatch onLeave;
    QTest::keyClick(widget, memo ? Qt::Key_Backtab : Qt::Key_Tab, memo ? Qt::ShiftModifier : Qt::NoModifier);

    switch (answer) {
    case Answer::Beep:
        QVERIFY(rejected && !rejected->isEmpty());
        QCOMPARE(entered, expected.isEmpty() ? before : expected);
        QVERIFY(waitForIdle(m_window->form()));
        QVERIFY2(!onLeave.done(), qPrintable(onLeave.text()));
        break;
    case Answer::Message: {
        QTRY_VERIFY(onLeave.done());
        onLeave.stop();
        QCOMPARE(onLeave.count(), 1);
        QVERIFY2(onLeave.text().contains(expected), qPrintable(onLeave.text()));
        QCOMPARE(entered, input);
        // Back in the control with the text kept, the row still in edit.
        QVERIFY(m_window->reactivate());
        QTRY_VERIFY(widget->hasFocus());
        QCOMPARE(textOf(widget), input);
        QCOMPARE(samples->state(), db::DataSetState::Edit);
        MessageCatch onSave;
        QVERIFY(clickButton(navigator, ui::DBNavigator::Post));
        QTRY_VERIFY(onSave.done());
        QVERIFY2(onSave.text().contains(expected), qPrintable(onSave.text()));
        QCOMPARE(samples->state(), db::DataSetState::Edit);
        QCOMPARE(textOf(widget), input);
        break;
    }
    case Answer::Stored:
        QVERIFY(waitForIdle(m_window->form()));
        QVERIFY2(!onLeave.done(), qPrintable(onLeave.text()));
        QCOMPARE(samples->state(), db::DataSetState::Edit);
        QVERIFY(clickButton(navigator, ui::DBNavigator::Post));
        QTRY_COMPARE(samples->state(), db::DataSetState::Browse);
        QCOMPARE(m_window->stored(storedSql, {id}).toString(), expected);
        return;
    }
    // Given up: nothing reached the database.
    QTest::keyClick(widget, Qt::Key_Escape);
    if (samples->isEditing())
        QVERIFY(clickButton(navigator, ui::DBNavigator::Cancel));
    QTRY_COMPARE(samples->state(), db::DataSetState::Browse);
    QCOMPARE(m_window->stored(storedSql, {id}), storedBefore);
}

void TestBadInput::stationDialog_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("expected"); // as in cardControls

    QTest::newRow("edtNo: letters typed") << "edtNo"
                                          << "No7" << false << Answer::Beep << "7";
    QTest::newRow("edtNo: letters pasted") << "edtNo"
                                           << "7a" << true << Answer::Beep << "";
    QTest::newRow("edtNo: a sign in the wrong place")
        << "edtNo"
        << "7-" << false << Answer::Message << "'7-' is not a valid integer value";
    QTest::newRow("edtNo: beyond the column's range")
        << "edtNo"
        << "99999" << false << Answer::Message << "The allowed range is -32768 to 32767";
    // An emoji is two UTF-16 units: in a one-letter field it was cut to a half that no
    // character set holds.
    QTest::newRow("edtIdx: an emoji typed") << "edtIdx" << Emoji << false << Answer::Beep << "";
    QTest::newRow("edtIdx: an emoji pasted") << "edtIdx" << Emoji << true << Answer::Beep << "";
    QTest::newRow("edtIdx: Chinese pasted")
        << "edtIdx" << Chinese << true << Answer::Message << "can't hold the character '" + Chinese + "'";
    QTest::newRow("edtIdx: longer than the column") << "edtIdx"
                                                    << "ab" << false << Answer::Beep << "a";
    QTest::newRow("edtIdx: the notice pasted") << "edtIdx" << Notice << true << Answer::Beep << "";
    QTest::newRow("edtDate: letters typed") << "edtDate"
                                            << "May" << false << Answer::Beep << "";
    QTest::newRow("edtDate: no such day")
        << "edtDate"
        << "31.02.2020" << false << Answer::Message << "'31.02.2020' is not a valid date";
    const QString range =
        QStringLiteral("is not a valid value for field 'Depth'. The allowed range is 0 to 9999.9");
    QTest::newRow("edtDepth: letters typed") << "edtDepth"
                                             << "far" << false << Answer::Beep << "";
    QTest::newRow("edtDepth: beyond the column's range")
        << "edtDepth"
        << "12345.67" << false << Answer::Message << "12345.67 " + range;
    QTest::newRow("edtDepth: a negative depth") << "edtDepth"
                                                << "-5" << false << Answer::Message << "-5 " + range;
    QTest::newRow("edtDepth: the deepest depth") << "edtDepth"
                                                 << "9999.9" << false << Answer::Stored << "9999.9";
}

void TestBadInput::stationDialog()
{
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(Answer, answer);
    QFETCH(QString, expected);
    static const QMap<QString, QString> columns = {{QStringLiteral("edtNo"), QStringLiteral("STATION")},
                                                   {QStringLiteral("edtIdx"), QStringLiteral("ST_CHAR")},
                                                   {QStringLiteral("edtDate"), QStringLiteral("\"DATE\"")},
                                                   {QStringLiteral("edtDepth"), QStringLiteral("DEPTH")}};
    db::DataSet* stations = m_window->module()->dtsStations;
    auto* navigator = m_window->find<ui::DBNavigator>("dbnStations1");
    QVERIFY(navigator);
    QVERIFY(m_window->setEditMode(true));
    QTRY_VERIFY(stations->isActive() && !stations->isEmpty());
    const QVariant id = stations->field(QStringLiteral("ID"))->value();
    const QString storedSql =
        QStringLiteral("SELECT %1 FROM STATIONS_P WHERE ID = ?").arg(columns.value(control));
    const QVariant storedBefore = m_window->stored(storedSql, {id});

    // What happened in the dialog, checked once it has closed.
    QString before, entered, message, kept;
    int rejections = 0;
    bool stayedOpen = false;
    bool focusBack = false;
    ModalHandler fill([&](QWidget* modal) {
        auto* dialog = qobject_cast<TdlgStationNo*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(control);
        if (!edit) {
            dialog->BitBtn2->click();
            return;
        }
        edit->setFocus(Qt::TabFocusReason);
        before = edit->text();
        QSignalSpy rejected(edit, &QLineEdit::inputRejected);
        enter(edit, input, pasted);
        entered = edit->text();
        rejections = int(rejected.size());
        if (answer != Answer::Message) {
            (answer == Answer::Stored ? dialog->BitBtn1 : dialog->BitBtn2)->click();
            return;
        }
        // Enter from the edit, which keeps the focus: a click on OK would leave the edit first.
        MessageCatch onOk;
        QTest::keyClick(edit, Qt::Key_Return);
        message = onOk.texts().join(QStringLiteral(" | "));
        stayedOpen = dialog->isVisible();
        focusBack = dialog->focusWidget() == edit;
        kept = edit->text();
        dialog->BitBtn2->click();
    });
    QVERIFY(clickButton(navigator, ui::DBNavigator::Edit));
    QVERIFY2(fill.done(), qPrintable(fill.failure()));
    QTRY_VERIFY(!QApplication::activeModalWidget());

    switch (answer) {
    case Answer::Beep:
        QVERIFY(rejections > 0);
        QCOMPARE(entered, expected.isEmpty() ? before : expected);
        break;
    case Answer::Message:
        QCOMPARE(entered, input);
        QVERIFY2(message.contains(expected) && !message.contains(QStringLiteral(" | ")), qPrintable(message));
        QVERIFY(stayedOpen);
        QVERIFY(focusBack);
        QCOMPARE(kept, input);
        break;
    case Answer::Stored:
        QCOMPARE(stations->state(), db::DataSetState::Edit);
        QVERIFY(clickButton(navigator, ui::DBNavigator::Post));
        QTRY_COMPARE(stations->state(), db::DataSetState::Browse);
        QCOMPARE(m_window->stored(storedSql, {id}).toString(), expected);
        return;
    }
    // Cancel gave the edit up: nothing reached the database.
    QCOMPARE(stations->state(), db::DataSetState::Browse);
    QCOMPARE(m_window->stored(storedSql, {id}), storedBefore);
}

void TestBadInput::reportDialogStations_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("shown"); // when typed
    QTest::addColumn<int>("value");     // when left
    QTest::addColumn<bool>("beep");

    for (int dialog : {1, 2}) {
        QTest::addRow("%d: letters typed", dialog) << dialog << "1a2" << false << "12" << 12 << true;
        QTest::addRow("%d: letters pasted", dialog) << dialog << "12a" << true << "0" << 0 << true;
        QTest::addRow("%d: a sign in the wrong place", dialog) << dialog << "7-" << false << "7" << 7 << true;
        QTest::addRow("%d: the notice pasted", dialog) << dialog << Notice << true << "0" << 0 << true;
        QTest::addRow("%d: Chinese typed", dialog) << dialog << Chinese << false << "0" << 0 << true;
        // The station range is 0 to 114: a number beyond is shown at the bound when left.
        QTest::addRow("%d: beyond the stations", dialog) << dialog << "999" << false << "999" << 114 << false;
        QTest::addRow("%d: a negative station", dialog) << dialog << "-3" << false << "-3" << 0 << false;
    }
}

void TestBadInput::reportDialogStations()
{
    QFETCH(int, dialog);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(QString, shown);
    QFETCH(int, value);
    QFETCH(bool, beep);
    std::unique_ptr<TDialogReportParams> params;
    if (dialog == 1)
        params = std::make_unique<TDialogReportParams1>(m_window->form());
    else
        params = std::make_unique<TDialogReportParams2>(m_window->form());
    params->show();
    QVERIFY(QTest::qWaitForWindowActive(params.get()));
    for (ui::SpinEdit* spin : {params->spEdit1, params->spEdit2}) {
        spin->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(spin->hasFocus());
        QSignalSpy rejected(lineEditOf(spin), &QLineEdit::inputRejected);
        enter(spin, input, pasted);
        QCOMPARE(spin->text(), shown);
        QCOMPARE(!rejected.isEmpty(), beep);
        spin->clearFocus();
        QCOMPARE(spin->value(), value);
        QCOMPARE(spin->text(), QString::number(value));
    }
    params->reject();
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
