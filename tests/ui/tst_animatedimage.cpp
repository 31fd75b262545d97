// The animated image: frames in turn at the interval, a transparent colour, presses reported.
#include <QElapsedTimer>
#include <QtTest>
#include <ui/AnimatedImage.h>

namespace {

// A white 4 by 4 frame with only pixel (1, 1) in the given colour, so frames differ in one pixel
// and white can serve as the transparent colour.
QImage frame(QRgb centre)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(1, 1, centre);
    return image;
}

} // namespace

class TestAnimatedImage : public QObject
{
    Q_OBJECT

private slots:
    void framesTakeTurnsAtTheInterval();
    void transparentColourShowsWhatLiesBeneath();
    void reportsPresses();
};

void TestAnimatedImage::framesTakeTurnsAtTheInterval()
{
    ui::AnimatedImage image;
    image.setFrames({frame(qRgb(255, 0, 0)), frame(qRgb(0, 255, 255)), frame(qRgb(0, 0, 255))});
    image.setInterval(100);
    QCOMPARE(image.currentFrame(), 0);
    QSignalSpy changes(&image, &ui::AnimatedImage::frameChanged);
    QElapsedTimer clock;
    clock.start();
    image.setActive(true);
    QVERIFY(image.isActive());
    // Four changes from three frames must include the wrap from the last frame to the first; each
    // wait fails after a second without a change.
    while (changes.size() < 4)
        QVERIFY(changes.wait(1000));
    // No change before its interval has passed (timers may fire up to 5 % early).
    QVERIFY2(clock.elapsed() >= 4 * 95, qPrintable(QString::number(clock.elapsed())));
    QList<int> order;
    for (const QList<QVariant>& change : changes)
        order << change.at(0).toInt();
    // From frame 0 the changes run 1, 2, then wrap to 0 and go on to 1.
    QCOMPARE(order, (QList<int>{1, 2, 0, 1}));
    image.setActive(false);
    QVERIFY(!image.isActive());
}

void TestAnimatedImage::transparentColourShowsWhatLiesBeneath()
{
    QWidget beneath;
    beneath.setAutoFillBackground(true);
    QPalette green = beneath.palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    beneath.setPalette(green);
    beneath.resize(20, 20);
    auto* image = new ui::AnimatedImage(&beneath);
    image->setFrames({frame(qRgb(255, 0, 0))});
    image->setTransparentColor(Qt::white);
    // The widget is 8 by 8 but the frame only 4 by 4, so widget pixels from (6, 6) on lie beyond
    // the frame.
    image->setGeometry(2, 2, 8, 8);
    const QImage shown = beneath.grab().toImage();
    QCOMPARE(shown.pixel(3, 3), qRgb(255, 0, 0)); // the frame's pixel 1, 1
    QCOMPARE(shown.pixel(2, 2), qRgb(0, 128, 0)); // white: transparent
    QCOMPARE(shown.pixel(8, 8), qRgb(0, 128, 0)); // beyond the frame, not stretched
}

void TestAnimatedImage::reportsPresses()
{
    ui::AnimatedImage image;
    image.setFrames({frame(qRgb(255, 0, 0))});
    image.resize(4, 4);
    QSignalSpy presses(&image, &ui::AnimatedImage::mouseDown);
    // A right-button click must also be reported.
    QTest::mouseClick(&image, Qt::RightButton, {}, QPoint(1, 1));
    QCOMPARE(presses.size(), 1);
}

QTEST_MAIN(TestAnimatedImage)
#include "tst_animatedimage.moc"
