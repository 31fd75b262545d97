// The pieces of the application shell, each on its own: the wait cursor, the message-processing
// wait, the splash window, the main window's frame, the report dialog shells and the
// single-instance guard.

#include "DialogReportParams1.h"
#include "DialogReportParams2.h"
#include "InstanceRegistration.h"
#include "MainForm.h"
#include "MessageWait.h"
#include "OneInstance.h"
#include "SplashForm.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <chrono>
#include <deque>
#include <ui/ProgramFonts.h>
#include <ui/WaitCursor.h>

class TestShellParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void waitCursorNests();
    void waitCursorRestoresTheCursorInForce();

    void messageWait_data();
    void messageWait();
    void messageWaitProcessesMessages();
    void tickCountIsMillisecondsOfTheMonotonicClock();

    void splashPictureIsA16ColourBitmap();
    void splashLayout();
    void splashLabels_data();
    void splashLabels();

    void mainFormFrame();
    void reportDialogShells();

    void instanceNames_data();
    void instanceNames();
    void registrationSeesAnotherRunOfTheSameName();
    void laterRunBringsTheFirstWindowToTheFront();
};

// Registers the Tahoma font that the splash labels and the main window are checked against;
// without it every later font check would fail, so the suite stops here.
void TestShellParts::initTestCase()
{
    QVERIFY2(ui::ProgramFonts::registerTahoma(), "Tahoma is not installed (fonts-wine)");
}

// The wait cursor keeps a depth count: each start raises it and each end lowers it, and the
// override cursor is set once waiting begins and removed only when the count is back at zero.
void TestShellParts::waitCursorNests()
{
    // Checks on entry that no wait is open, so an earlier case that left one open would fail here.
    QCOMPARE(ui::WaitCursor::depth(), 0);
    ui::WaitCursor::end(); // never below zero
    QCOMPARE(ui::WaitCursor::depth(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());

    ui::WaitCursor::start();
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
        // A scope object counts as one more start while it lives and ends it when destroyed, here
        // taking the depth from 1 to 2 and back.
        const ui::WaitCursorScope inner;
        QCOMPARE(ui::WaitCursor::depth(), 2);
    }
    QCOMPARE(ui::WaitCursor::depth(), 1);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::WaitCursor::end();
    QCOMPARE(ui::WaitCursor::depth(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A cursor set elsewhere before the waits must be back in force after them; the third end, at
// depth zero, changes nothing.
void TestShellParts::waitCursorRestoresTheCursorInForce()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    ui::WaitCursor::start();
    ui::WaitCursor::start();
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::WaitCursor::end();
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::WaitCursor::end();
    ui::WaitCursor::end();
    QCOMPARE(ui::WaitCursor::depth(), 0);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Removes the test's own cross cursor, so no override is left for later cases.
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestShellParts::messageWait_data()
{
    // The tick count readings, the first one noted at the start; the wait reads no further
    // than the reading it ends on.
    QTest::addColumn<QList<quint32>>("ticks");
    QTest::addColumn<int>("rounds");
    // Starts at 5000; 6000 is exactly 1000 later and ends the wait, so 9999 is never read: three
    // rounds, four readings.
    QTest::newRow("ends at 1000") << QList<quint32>{5000, 5400, 5999, 6000, 9999} << 3;
    // 1500 ticks past the start at the first round, so one round is enough.
    QTest::newRow("ends past 1000") << QList<quint32>{0, 1500, 9999} << 1;
    // 0xFFFFF3E8 is exactly 1000 past 0xFFFFF000 without a wrap, so the wait ends there and 7 is
    // never read.
    QTest::newRow("near the top") << QList<quint32>{0xFFFFF000u, 0xFFFFF100u, 0xFFFFF3E8u, 7} << 2;
    // The counter wraps to 3 after the second reading; the wait ends on that reading after two
    // rounds, and 5000 is never read.
    QTest::newRow("wrapped") << QList<quint32>{0xFFFFFF00u, 0xFFFFFF80u, 3, 5000} << 2;
    // Readings that stand still each take a round, until one is 1000 past the start.
    QTest::newRow("stands still then moves") << QList<quint32>{7, 7, 7, 1007} << 3;
}

void TestShellParts::messageWait()
{
    QFETCH(QList<quint32>, ticks);
    QFETCH(int, rounds);
    // Readings are taken from the front, and the last one stays to be returned again, so a wait
    // that read too far would still get a value and show up only in the count.
    std::deque<quint32> readings(ticks.begin(), ticks.end());
    int read = 0;
    const int ran = MessageWait::run(1000, [&] {
        ++read;
        const quint32 value = readings.front();
        if (readings.size() > 1)
            readings.pop_front();
        return value;
    });
    QCOMPARE(ran, rounds);
    // One reading at the start plus one per round.
    QCOMPARE(read, rounds + 1);
}

void TestShellParts::messageWaitProcessesMessages()
{
    bool taken = false;
    // A queued call runs only when events are processed, so taken becomes true only if the wait
    // processes them.
    QMetaObject::invokeMethod(
        this, [&] { taken = true; }, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    MessageWait::run(300);
    QVERIFY(taken);
    // The tick count is read in whole milliseconds, so 300 ticks last more than 299 ms.
    QVERIFY2(timer.nsecsElapsed() >= 299'000'000, qPrintable(QString::number(timer.nsecsElapsed())));
}

void TestShellParts::tickCountIsMillisecondsOfTheMonotonicClock()
{
    // Read between two readings of the steady clock, in its milliseconds cut to 32 bits.
    using namespace std::chrono;
    const auto milliseconds = [] {
        return quint32(
            duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    const quint32 before = milliseconds();
    const quint32 ticks = MessageWait::systemTickCount();
    const quint32 after = milliseconds();
    // Unsigned differences stay right across a wrap of the counter.
    QVERIFY2(quint32(ticks - before) <= quint32(after - before),
             qPrintable(QStringLiteral("%1 %2 %3").arg(before).arg(ticks).arg(after)));
}

void TestShellParts::splashPictureIsA16ColourBitmap()
{
    QFile file(QStringLiteral(":/velmar/splash.bmp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    // At least a 54-byte header and 16 four-byte palette entries, so the reads below stay inside
    // the data.
    QVERIFY(bmp.size() > 54 + 64);
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bmp.constData() + at); };
    const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(bmp.constData() + at); };
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(i32(18), 272);        // width
    QCOMPARE(i32(22), 272);        // height, rows bottom up
    QCOMPARE(u16(28), quint16(4)); // bits per pixel
    QCOMPARE(i32(30), 0);          // uncompressed

    // The standard 16-colour palette, blue-green-red-reserved.
    const QList<QRgb> standard{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                               0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // The palette follows the 14-byte file header and the info header, whose size is stored at
    // offset 14; with a 40-byte info header it starts at 54.
    const int paletteAt = 14 + i32(14);
    for (int i = 0; i < 16; ++i) {
        const auto* entry = reinterpret_cast<const uchar*>(bmp.constData() + paletteAt + 4 * i);
        // The mask drops the alpha that qRgb sets, leaving only the colour to compare.
        QCOMPARE(qRgb(entry[2], entry[1], entry[0]) & 0xFFFFFF, standard[i]);
    }

    // Qt's own reader must also accept the file and see the same size.
    const QImage image(QStringLiteral(":/velmar/splash.bmp"));
    QCOMPARE(image.size(), QSize(272, 272));
}

void TestShellParts::splashLayout()
{
    TSplashForm splash;
    QCOMPARE(splash.objectName(), QStringLiteral("SplashForm"));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A 2-pixel black frame around a client area of the picture's size.
    QCOMPARE(splash.size(), QSize(276, 276));
    QCOMPARE(splash.palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(splash.autoFillBackground());
    auto* image = splash.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(image);
    // The picture sits just inside the 2-pixel frame and fills the client area.
    QCOMPARE(image->mapTo(&splash, QPoint(0, 0)), QPoint(2, 2));
    QCOMPARE(image->size(), QSize(272, 272));
    QCOMPARE(image->pixmap().size(), QSize(272, 272));

    splash.showAtOnce();
    QVERIFY(splash.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the whole screen to within a pixel, allowing for rounding.
    QVERIFY(qAbs(splash.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(splash.frameGeometry().center().y() - screen.center().y()) <= 1);
}

void TestShellParts::splashLabels_data()
{
    // Each row gives a label's box in the client area, its text, its font pixel size, its text
    // colour and whether it wraps.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("Label3") << "Label3" << QRect(8, 36, 257, 29) << "VELMAR SEA" << 27 << QColor(0, 255, 0)
                            << false;
    QTest::newRow("Label1") << "Label1" << QRect(7, 84, 257, 125) << "Zooplankton\n&\nzoobenthos\n(data base)"
                            << 24 << QColor(0, 255, 255) << true;
}

void TestShellParts::splashLabels()
{
    QFETCH(QString, name);
    QFETCH(QRect, box);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(QColor, colour);
    QFETCH(bool, wraps);
    TSplashForm splash;
    auto* label = splash.findChild<QLabel*>(name);
    QVERIFY(label);
    // Boxes are given in the client area, inside the frame.
    QCOMPARE(QRect(label->mapTo(&splash, QPoint(0, 0)) - QPoint(2, 2), label->size()), box);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
    QCOMPARE(label->wordWrap(), wraps);
    QVERIFY(!label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    const QFontInfo font(label->font());
    QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    QVERIFY(font.bold());
    QCOMPARE(font.pixelSize(), pixelSize);

    // The picture shows through the label: the label's pixels outside its text are the
    // picture's.
    const QImage shot = splash.grab().toImage();
    const QImage picture(QStringLiteral(":/velmar/splash.bmp"));
    // One pixel inside the label's top-left corner, a point expected to lie outside its text; for
    // Label3 the picture's (9, 37) is compared with the grab's (11, 39), shifted by the frame.
    const QPoint corner = box.topLeft() + QPoint(1, 1);
    QCOMPARE(shot.pixelColor(corner + QPoint(2, 2)), picture.pixelColor(corner));
}

void TestShellParts::mainFormFrame()
{
    TMainForm form;
    QCOMPARE(form.objectName(), QStringLiteral("MainForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Velmar Sea - zooplankton"));
    QCOMPARE(TMainForm::zoobenthosCaption(), QStringLiteral("Velmar Sea - zoobenthos"));
    // Minimum and maximum equal the size, so the window can't be resized, and it has no maximize
    // button.
    QCOMPARE(form.size(), QSize(748, 566));
    QCOMPARE(form.minimumSize(), QSize(748, 566));
    QCOMPARE(form.maximumSize(), QSize(748, 566));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("Tahoma"));
    QCOMPARE(form.font().pixelSize(), 13);
    // A child made later takes the form's 13-pixel font.
    auto* child = new QLabel(&form);
    QCOMPARE(child->font().pixelSize(), 13);
    QVERIFY(form.findChild<TOneInstance*>(QStringLiteral("LMDOneInstance1")));

    form.show();
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred on the screen's available area to within a pixel, where the splash uses the whole
    // screen.
    QVERIFY(qAbs(form.geometry().center().x() - desktop.center().x()) <= 1);
    QVERIFY(qAbs(form.geometry().center().y() - desktop.center().y()) <= 1);
}

void TestShellParts::reportDialogShells()
{
    TDialogReportParams1 dialog1;
    TDialogReportParams2 dialog2;
    QCOMPARE(dialog1.objectName(), QStringLiteral("DialogReportParams1"));
    QCOMPARE(dialog2.objectName(), QStringLiteral("DialogReportParams2"));
    // Both dialogs are modal and stay hidden after construction.
    QVERIFY(dialog1.isModal());
    QVERIFY(dialog2.isModal());
    QVERIFY(!dialog1.isVisible());
    QVERIFY(!dialog2.isVisible());
}

void TestShellParts::instanceNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // The name is the file name without its folder, upper-cased, with dots and dashes kept, so
    // copies in different folders share it.
    QTest::newRow("build") << "/work/build/app/velmar"
                           << "VELMAR";
    QTest::newRow("copy") << "/tmp/x/Velmar"
                          << "VELMAR";
    QTest::newRow("other") << "/tmp/x/velmar-copy"
                           << "VELMAR-COPY";
    QTest::newRow("dots") << "velmar.bin"
                          << "VELMAR.BIN";
}

void TestShellParts::instanceNames()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(InstanceRegistration::nameFor(path), name);
}

void TestShellParts::registrationSeesAnotherRunOfTheSameName()
{
    // The process id keeps the name apart from other runs of this test at the same time.
    const QString name = QStringLiteral("tst-velmar-%1").arg(QCoreApplication::applicationPid());
    InstanceRegistration first(QStringLiteral("/opt/a/") + name);
    QVERIFY(!first.anotherRunExisted());
    QCOMPARE(InstanceRegistration::current(), &first);
    {
        // Another folder and upper case still give the same name, so this run sees the first one
        // and shares its channel.
        InstanceRegistration sameName(QStringLiteral("/opt/b/") + name.toUpper());
        QVERIFY(sameName.anotherRunExisted());
        QCOMPARE(sameName.channelName(), first.channelName());
        // A different file name gives another channel and no earlier run.
        InstanceRegistration otherName(QStringLiteral("/opt/a/") + name + QStringLiteral("-copy"));
        QVERIFY(!otherName.anotherRunExisted());
        QVERIFY(otherName.channelName() != first.channelName());
    }
}

void TestShellParts::laterRunBringsTheFirstWindowToTheFront()
{
    const QString path = QStringLiteral("/opt/tst-velmar-front-%1").arg(QCoreApplication::applicationPid());
    InstanceRegistration firstRun(path);
    QWidget firstWindow;
    auto* firstGuard = new TOneInstance(&firstWindow);
    QCOMPARE(firstGuard->objectName(), QStringLiteral("LMDOneInstance1"));
    QVERIFY(firstGuard->isFirstRun());
    firstWindow.show();
    firstWindow.showMinimized();
    // Minimizing goes through the window system, so the test waits until it has taken effect
    // before the later run starts.
    QTRY_VERIFY(firstWindow.isMinimized());
    // Attached before the later run starts, so the signal can't be missed.
    QSignalSpy activated(firstGuard, &TOneInstance::activated);

    InstanceRegistration laterRun(path);
    QVERIFY(laterRun.anotherRunExisted());
    QWidget laterWindow;
    auto* laterGuard = new TOneInstance(&laterWindow);
    QVERIFY(!laterGuard->isFirstRun());

    // The later guard reaches the first one, which signals activated and brings its window back
    // from minimized within 5 s.
    QVERIFY(activated.wait(5000));
    QVERIFY(!firstWindow.isMinimized());
}

QTEST_MAIN(TestShellParts)
#include "tst_shellparts.moc"
