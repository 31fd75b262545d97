// The message hint: a text at a point of the screen until the next key press or click.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest>
#include <ui/MessageHint.h>
#include <ui/ProgramFonts.h>

namespace {

// Shows the hint from its press and leaves the press to its parent, as a control may.
class HintOnPress : public QWidget
{
public:
    // Keeps the hint it was given without owning it, so the hint must outlive this control.
    HintOnPress(ui::MessageHint* hint, QWidget* parent) : QWidget(parent), m_hint(hint) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The point is turned into screen coordinates because showMessage places the hint at a
        // global point.
        m_hint->showMessage(QStringLiteral("pressed"), mapToGlobal(event->position().toPoint()));
        // Ignoring the press passes it on to the parent window, so that window receives the same
        // press that showed the hint. staysThroughThePressThatShowedIt checks that the hint
        // survives it.
        event->ignore();
    }

private:
    ui::MessageHint* m_hint;
};

} // namespace

class TestMessageHint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsItsLinesAtThePoint();
    void showingAgainReplacesTheHint();
    void hidesAtTheNextKeyOrClick_data();
    void hidesAtTheNextKeyOrClick();
    void staysThroughThePressThatShowedIt();
};

void TestMessageHint::initTestCase()
{
    // Everything after this compares the font family, so a missing font fails here, and Qt runs no
    // test function once initTestCase fails.
    QVERIFY2(ui::ProgramFonts::registerMsSansSerif(), "MS Sans Serif is not installed (fonts-wine)");
}

void TestMessageHint::showsItsLinesAtThePoint()
{
    QWidget owner;
    ui::MessageHint hint(&owner);
    // A carriage return, a pair, a line feed: four lines.
    hint.showMessage(QStringLiteral("Station 7\rdepth 12.5 m\r\n45°10' N\n59°05' E"), QPoint(120, 90));
    QVERIFY(hint.isShowing());
    QLabel* window = hint.window();
    QCOMPARE(window->pos(), QPoint(120, 90));
    // A lone "\r", the "\r\n" pair and a lone "\n" each become one "\n". The pair counts as one
    // break, not two, so the label has four lines rather than five.
    QCOMPARE(window->text(), QStringLiteral("Station 7\ndepth 12.5 m\n45°10' N\n59°05' E"));
    // The label is tall enough for all four lines plus some margin, so no line is cut off.
    QVERIFY(window->height() > 4 * window->fontMetrics().height());
    QCOMPARE(QFontInfo(window->font()).family(), QStringLiteral("MS Sans Serif"));
    // The size is checked as a pixel size, not a point size, so it does not depend on screen
    // resolution.
    QCOMPARE(window->font().pixelSize(), 11);
    QCOMPARE(window->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::ToolTipText));
    // message() keeps the text exactly as passed; only the label's copy has its line breaks
    // normalised.
    QCOMPARE(hint.message(), QStringLiteral("Station 7\rdepth 12.5 m\r\n45°10' N\n59°05' E"));
    // It belongs to its owner's window and goes with it.
    QCOMPARE(window->parentWidget(), &owner);
}

void TestMessageHint::showingAgainReplacesTheHint()
{
    ui::MessageHint hint;
    hint.showMessage(QStringLiteral("first"), QPoint(10, 10));
    QLabel* window = hint.window();
    hint.showMessage(QStringLiteral("second"), QPoint(50, 60));
    // A second showMessage reuses the same label and moves it to the new point, rather than making
    // another one.
    QCOMPARE(hint.window(), window);
    QVERIFY(hint.isShowing());
    QCOMPARE(window->text(), QStringLiteral("second"));
    QCOMPARE(window->pos(), QPoint(50, 60));
    hint.hideMessage();
    QVERIFY(!hint.isShowing());
}

void TestMessageHint::hidesAtTheNextKeyOrClick_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("key press") << "key";
    QTest::newRow("left click") << "left";
    QTest::newRow("right click") << "right";
    // A click on the hint itself also hides it.
    QTest::newRow("click on the hint") << "hint";
    // Losing the application's activity is signalled in two ways, and the hint must hide on each
    // of them.
    QTest::newRow("application deactivated") << "deactivate";
    QTest::newRow("application inactive") << "inactive";
}

void TestMessageHint::hidesAtTheNextKeyOrClick()
{
    QFETCH(QString, what);
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui::MessageHint hint(&window);
    hint.showMessage(QStringLiteral("hint"), window.mapToGlobal(QPoint(20, 20)));
    QVERIFY(hint.isShowing());
    if (what == QLatin1String("key")) {
        QTest::keyClick(&window, Qt::Key_A);
    } else if (what == QLatin1String("left")) {
        // The click lands at (150, 80), away from the hint, which is at (20, 20) of this 200×100
        // window.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 80));
    } else if (what == QLatin1String("right")) {
        QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(150, 80));
    } else if (what == QLatin1String("hint")) {
        QTest::mouseClick(hint.window(), Qt::LeftButton, {}, QPoint(2, 2));
    } else if (what == QLatin1String("deactivate")) {
        QEvent deactivate(QEvent::ApplicationDeactivate);
        // sendEvent delivers the event at once, so the check below needs no wait in an event loop.
        QCoreApplication::sendEvent(qApp, &deactivate);
    } else {
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
    }
    QVERIFY(!hint.isShowing());
}

void TestMessageHint::staysThroughThePressThatShowedIt()
{
    QWidget window;
    window.resize(200, 100);
    ui::MessageHint hint(&window);
    auto* control = new HintOnPress(&hint, &window);
    control->setGeometry(10, 10, 50, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The press reaches the window too, after the control left it.
    QTest::mousePress(control, Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(hint.isShowing());
    QTest::mouseRelease(control, Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(hint.isShowing());
    // Only a later, separate click hides the hint.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 80));
    QVERIFY(!hint.isShowing());
}

QTEST_MAIN(TestMessageHint)
#include "tst_messagehint.moc"
