// Parts of the chart window that need no database: the title lines and axis titles by kind and
// tab, and the figure files, written whole or not at all.

#include "BarMark.h"
#include "ChartFigure.h"
#include "ChartLegend.h"
#include "ChartTexts.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// A scene with enough drawn in it that every format's file takes some kilobytes.
void fillScene(QGraphicsScene* scene)
{
    // The 640 by 400 rect fixes the figure's proportions, which the PNG, SVG and PDF checks below
    // rely on.
    scene->setSceneRect(0, 0, 640, 400);
    scene->addRect(10, 10, 620, 380, QPen(Qt::black), QBrush(Qt::white));
    // Sixty bars 8 units wide step 10 units right, from x 20 to x 610, and rise from y 300. The
    // hues `i * 6` run from 0 to 354, inside the 0 to 359 range that `QColor::fromHsv` takes. The
    // text rows run from y 20 to y 374, so everything stays inside the frame.
    for (int i = 0; i < 60; ++i) {
        scene->addRect(20 + i * 10, 300 - i * 4, 8, i * 4, QPen(Qt::black),
                       QBrush(QColor::fromHsv(i * 6, 255, 200)));
        scene->addSimpleText(QStringLiteral("Category %1: %2").arg(i).arg(i * 12.5))->setPos(20, 20 + i * 6);
    }
}

// Files larger than `bytes` can't be written while it lives (a disk that fills up).
class FileSizeLimit
{
public:
    // Keeps the current limits so the destructor can restore them, and sets SIGXFSZ to be ignored.
    // With the signal ignored, a write past the limit fails with an error instead of ending the
    // process. Only the soft limit `rlim_cur` is lowered; the hard limit stays, so the destructor
    // is allowed to raise the soft limit back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // `std::signal` returns the handler that was in place, and it is kept for the destructor.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old SIGXFSZ handling returns, so no oversized write can
        // meet the default handling while the low limit still holds.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limits and the handler a second time, from a stale saved state.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class TestChartParts : public QObject
{
    Q_OBJECT

private slots:
    void titles_data();
    void titles();
    void figure_data();
    void figure();
    void failedFigureKeepsTheOldFile_data();
    void failedFigureKeepsTheOldFile();
    void unknownFormatWritesNothing();
    void figureDrawsTextAsShown();
};

// The row names tie `kind` 0 to zooplankton and 1 to zoobenthos, and `tab` 0 to abundance and 1 to
// biomass. Empty `date` or `depth` strings stand for values that are absent.
void TestChartParts::titles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("axis");

    // The rows show the rules: the date line appears only for a non-empty date, the depth line
    // only for a non-empty depth, and the layer is joined to the depth line only for kind 0.
    QTest::newRow("zooplankton abundance")
        << 0 << 0 << "03.04.2004"
        << "51.7"
        << "0 - 51.5 m"
        << QStringList{"ZOOPLANKTON, ABUNDANCE", "Station 12a", "Date: 03.04.2004",
                       "Depth 51.7 m; layer 0 - 51.5 m"}
        << "Abundance, ind./cu.m";
    QTest::newRow("zooplankton biomass without a date")
        << 0 << 1 << ""
        << "20"
        << "0 - 5 m" << QStringList{"ZOOPLANKTON, BIOMASS", "Station 12a", "Depth 20 m; layer 0 - 5 m"}
        << "Biomass, mg/qu.m";
    // A layer given without a depth adds nothing, because the layer has no line of its own.
    QTest::newRow("zooplankton without a depth")
        << 0 << 0 << "03.04.2004"
        << ""
        << "0 - 5 m" << QStringList{"ZOOPLANKTON, ABUNDANCE", "Station 12a", "Date: 03.04.2004"}
        << "Abundance, ind./cu.m";
    // Kind 1 is given a layer here too, so the row proves that the layer is dropped and not merely
    // absent.
    QTest::newRow("zoobenthos abundance, never a layer")
        << 1 << 0 << "01.06.2005"
        << "12.5"
        << "0 - 5 m"
        << QStringList{"ZOOBENTHOS, ABUNDANCE", "Station 12a", "Date: 01.06.2005", "Depth 12.5 m"}
        << "Abundance, ind./sq.m";
    QTest::newRow("zoobenthos biomass, neither date nor depth")
        << 1 << 1 << ""
        << ""
        << "" << QStringList{"ZOOBENTHOS, BIOMASS", "Station 12a"} << "Biomass, g/sq.m";
}

void TestChartParts::titles()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(QString, date);
    QFETCH(QString, depth);
    QFETCH(QString, layer);
    QFETCH(QStringList, lines);
    QFETCH(QString, axis);
    // The station is passed bare as "12a"; `titleLines` is expected to add the "Station " prefix
    // itself.
    QCOMPARE(TChartTexts::titleLines(kind, tab, QStringLiteral("12a"), date, depth, layer), lines);
    QCOMPARE(TChartTexts::valueAxisTitle(kind, tab), axis);
}

void TestChartParts::figure_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << "png";
    QTest::newRow("svg") << "svg";
    QTest::newRow("pdf") << "pdf";
}

void TestChartParts::figure()
{
    QFETCH(QString, suffix);
    QGraphicsScene scene;
    fillScene(&scene);
    QTemporaryDir folder;
    // The file lands inside the temporary folder, which is removed with its contents when `folder`
    // goes out of scope.
    const QString file = folder.filePath(QStringLiteral("figure.") + suffix);
    QString error;
    QVERIFY2(TChartFigure::save(&scene, scene.sceneRect(), file, &error), qPrintable(error));
    if (suffix == QLatin1String("png")) {
        const QImage image(file);
        // 16 cm at 300 dpi gives 16 / 2.54 * 300 = 1889.76, so the width is 1890 px. The height is
        // 1890 * 400 / 640 = 1181.25, so it is 1181 px. 300 dpi is 300 / 0.0254 = 11811 dots per
        // metre.
        QCOMPARE(image.size(), QSize(1890, 1181));
        QVERIFY(qAbs(image.dotsPerMeterY() - 11811) <= 1);
        // Drawn, not blank: the scene's black frame crosses the middle row.
        QVERIFY(image.pixelColor(image.width() / 2, qRound(10 * 1890.0 / 640)).value() < 128);
    } else if (suffix == QLatin1String("svg")) {
        QSvgRenderer svg(file);
        QVERIFY(svg.isValid());
        // The view box keeps scene units, while the physical size is carried by the width
        // attribute checked next.
        QCOMPARE(svg.viewBoxF(), QRectF(0, 0, 640, 400));
        // 16 cm wide on paper.
        QFile text(file);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("<svg width=\"([0-9.]+)mm\""))
                                                  .match(QString::fromUtf8(text.readAll()));
        QVERIFY(width.hasMatch());
        // A tolerance of 0.1 mm allows for rounding in the written width.
        QVERIFY2(qAbs(width.captured(1).toDouble() - 160) <= 0.1, qPrintable(width.captured(1)));
    } else {
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // One page 16 cm by 10 cm, in points.
        const QRegularExpressionMatch box =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                .match(QString::fromLatin1(bytes));
        QVERIFY(box.hasMatch());
        // 16 cm is 160 / 25.4 * 72 = 453.5 points, and 10 cm is 283.5 points. 10 cm is also 16 cm
        // * 400 / 640, so the page keeps the scene's proportions. Each side is allowed 1 point of
        // rounding.
        QVERIFY2(qAbs(box.captured(1).toDouble() - 453.5) <= 1, qPrintable(box.captured(1)));
        QVERIFY2(qAbs(box.captured(2).toDouble() - 283.5) <= 1, qPrintable(box.captured(2)));
    }
}

void TestChartParts::failedFigureKeepsTheOldFile_data()
{
    // The same three suffixes are reused, so each format's failure path is run.
    figure_data();
}

void TestChartParts::failedFigureKeepsTheOldFile()
{
    QFETCH(QString, suffix);
    QGraphicsScene scene;
    fillScene(&scene);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("figure.") + suffix);
    {
        // The inner block closes the file so that its 23 bytes are on disk before the save is
        // tried.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the figure of yesterday");
    }
    QString error;
    bool saved = true;
    {
        // Each format's file from `fillScene` exceeds 2048 bytes, so the save must fail while
        // writing. The limit ends with the block, so the reads below run without it.
        const FileSizeLimit limit(2048);
        saved = TChartFigure::save(&scene, scene.sceneRect(), file, &error);
    }
    QVERIFY(!saved);
    // The message must name the target in the platform's native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the figure of yesterday"));
    // Only the original file may remain: no partly written or temporary file may be left beside
    // it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("figure.") + suffix});
}

void TestChartParts::unknownFormatWritesNothing()
{
    QGraphicsScene scene;
    fillScene(&scene);
    QTemporaryDir folder;
    QString error;
    // ".bmp" is none of the three suffixes that `figure_data` saves.
    QVERIFY(!TChartFigure::save(&scene, scene.sceneRect(), folder.filePath(QStringLiteral("figure.bmp")),
                                &error));
    // The error must name ".png"; the test checks only that string.
    QVERIFY2(error.contains(QStringLiteral(".png")), qPrintable(error));
    // The save must fail before it creates anything in the folder.
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestChartParts::figureDrawsTextAsShown()
{
    // A mark and the legend in a 300 dpi figure: their texts scale with the figure as the rest
    // does, as in the same picture drawn at the screen's resolution.
    QGraphicsScene scene;
    scene.setSceneRect(0, 0, 400, 200);
    auto* mark = new TBarMark(QStringLiteral("12345.6789"), QFont(), 20);
    mark->setPos(50, 50);
    scene.addItem(mark);
    auto* legend = new TChartLegend;
    legend->setLegendFont(QFont());
    legend->setEntries(
        {{Qt::red, QStringLiteral("Copepoda")}, {Qt::green, QStringLiteral("Other zooplankton")}});
    // The legend's size comes from `sizeFor(300)`, and it is placed at (50, 120), below the mark
    // at (50, 50).
    legend->setGeometry(QRectF(QPointF(50, 120), legend->sizeFor(300)));
    scene.addItem(legend);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("figure.png"));
    QString error;
    QVERIFY2(TChartFigure::save(&scene, scene.sceneRect(), file, &error), qPrintable(error));
    const QImage figure(file);
    // The reference is painted at the figure's pixel size on a white ground, through
    // `TChartFigure::render`. Any difference in dark pixels then comes from how the texts are
    // scaled, not from the image size.
    QImage screen(figure.size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        TChartFigure::render(&scene, scene.sceneRect(), &painter, screen.rect());
    }
    // Counts the pixels whose HSV value is below 128, the same darkness test the figure check
    // uses.
    const auto ink = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += image.pixelColor(x, y).value() < 128 ? 1 : 0;
        return dark;
    };
    const int shown = ink(screen);
    QVERIFY(shown > 0);
    // The figure may differ from the reference by at most a tenth, in integer division. For
    // example, with 5000 dark pixels shown, the figure must have between 4500 and 5500.
    QVERIFY2(qAbs(ink(figure) - shown) <= shown / 10,
             qPrintable(QStringLiteral("%1 dark pixels, %2 as shown").arg(ink(figure)).arg(shown)));
}

QTEST_MAIN(TestChartParts)
#include "tst_parts.moc"
