// Prepared pages on their way out: PDF files (fonts embedded, text extractable, written whole
// or not at all, the pages chosen) and the printer (through a stand-in for the system's).

#include "ReportFixtures.h"

#include <ModalWatch.h>
#include <PdfText.h>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <report/PageRenderer.h>
#include <report/PdfExport.h>
#include <report/PrinterAccess.h>
#include <report/ReportPrinter.h>

namespace {

// Two 100 mm rows a page: five rows make three pages.
std::shared_ptr<report::PreparedReport> threePages()
{
    // The link name "rows" handed to buildReport must match the Rows band's data="rows" and its
    // [rows."NAME"] field; the footer's [Totalpages#] means every page's number text depends on
    // the final count, so the tests below expect "Page 3 (3)" on the last page.
    TableCursor cursor(numberedRows(5));
    const auto source = makeTemplate(QStringLiteral(R"(
        <band name="Title" kind="report-title" height="7">
          <text name="T" x="0" y="0" width="190" height="5" size="12" style="bold" align="center">Report title</text></band>
        <band name="Rows" kind="master-data" height="100" data="rows">
          <text name="Name" x="0" y="0" width="90" height="5">[rows."NAME"]</text></band>
        <band name="Footer" kind="page-footer" height="9">
          <text name="F" x="144" y="3" width="46" height="5" align="right" auto-width="true">Page [Page#] ([Totalpages#])</text></band>)"));
    // The pages hold no reference to the rows they were made from.
    return buildReport(source, {{QStringLiteral("rows"), &cursor}});
}

// Replaces the system's printer access: it answers whether a printer exists and stands in for the
// print dialog by steering the QPrinter into a PDF file, so printed pages can be read back as
// text.
class StandInPrinters : public report::PrinterAccess
{
public:
    // When false, hasPrinter answers no; the no-printer test relies on this to check that the
    // dialog is never opened.
    bool installed = true;
    QString file;
    // from and to are 1-based page numbers, as QPrinter::setFromTo takes them; from left at 0
    // keeps the printer's default range, so every page prints.
    int from = 0;
    int to = 0;
    // Counts calls to choose, that is how many times a print dialog would have been shown.
    int dialogs = 0;

    bool hasPrinter() const override { return installed; }
    // The page count and parent widget are ignored; returning true stands for the user confirming
    // the dialog.
    bool choose(QPrinter& printer, int, QWidget*) override
    {
        ++dialogs;
        // With PdfFormat and a file name, QPrinter writes a PDF file instead of sending pages to a
        // device.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        return true;
    }
};

} // namespace

class OutputTest : public QObject
{
    Q_OBJECT

private slots:
    void textIsCutAtItsBox();
    void pdfEmbedsFontsAndKeepsText();
    void pdfWritesTheChosenPages();
    void pdfCannotBeWritten_data();
    void pdfCannotBeWritten();
    void cancelledPdfLeavesTheOldFile();
    void printsTheChosenPages();
    void noPrinterPrintsNothing();
};

void OutputTest::textIsCutAtItsBox()
{
    const auto source = makeTemplate(QStringLiteral(R"(<band name="Title" kind="report-title" height="10">
          <text name="T" x="0" y="0" width="20" height="5" size="10" wrap="false">WWWWWWWWWWWWWWWWWWWWWWWW</text></band>)"));
    const auto report = buildReport(source, {});
    // 150 dpi expressed per millimetre: 150 / 25.4 ≈ 5.906 pixels, so the 20 mm text box spans
    // about 118 pixels.
    const double pixelsPerMm = 150 / 25.4;
    QImage page((report->pageSize() * pixelsPerMm).toSize(), QImage::Format_RGB32);
    // About 5906 dots per metre, so the image's own resolution agrees with the scale handed to
    // render and point-sized fonts come out at the matching size.
    page.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
    page.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
    // A new QImage holds undefined pixels; filling it white ensures only drawn ink reads as dark.
    page.fill(Qt::white);
    {
        // The painter lives in its own scope so painting has ended before the pixels are read.
        QPainter painter(&page);
        report::PageRenderer::render(painter, report->page(0), QPointF(0, 0), pixelsPerMm);
    }
    // Ink in millimetres from..to across, within the box's height (10 to 15 mm down the paper).
    auto inked = [&](double from, double to) {
        // A pixel counts as ink only when its grey value is below 128, so faint anti-aliased
        // fringes are ignored.
        for (int y = qRound(10 * pixelsPerMm); y < qRound(15 * pixelsPerMm); ++y)
            for (int x = qRound(from * pixelsPerMm); x < qRound(to * pixelsPerMm); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // Twenty-four W's at 10 pt are far wider than 20 mm, so with wrap="false" the text would run
    // well past 30 mm if it were not clipped.
    QVERIFY(inked(10, 30));    // the box: 10 to 30 mm
    // The scan starts half a millimetre past the box's edge to allow for anti-aliasing at the clip
    // line.
    QVERIFY(!inked(30.5, 80)); // the rest of the line is cut
}

void OutputTest::pdfEmbedsFontsAndKeepsText()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    const auto report = threePages();
    report::PdfExport exporter;
    QVERIFY(exporter.write(*report, report::PageRange::all(3), file));

    // One string per page, indexed from 0, so pages[2] is the third page.
    const QStringList pages = pdftext::pages(file);
    QCOMPARE(pages.size(), 3);
    QVERIFY2(pages[0].contains(QLatin1String("Report title")), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QLatin1String("Row 1")));
    QVERIFY(pages[2].contains(QLatin1String("Row 5")));
    QVERIFY(pages[2].contains(QLatin1String("Page 3 (3)")));

    // Arial is drawn as its metric twin, and every font travels with the file.
    const QStringList fonts = pdftext::fonts(file).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    bool liberationBold = false;
    for (const QString& line : fonts) {
        QVERIFY2(line.contains(QLatin1String("LiberationSans")), qPrintable(line));
        // Splitting into words and looking for a whole "yes" keeps the check from matching those
        // letters inside a font name.
        QVERIFY2(line.split(u' ', Qt::SkipEmptyParts).contains(QLatin1String("yes")), qPrintable(line));
        liberationBold = liberationBold || line.contains(QLatin1String("LiberationSans-Bold"));
    }
    // The bold title needs a bold face of its own, so at least one entry must be the bold
    // Liberation font.
    QVERIFY(liberationBold);
}

void OutputTest::pdfWritesTheChosenPages()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    const auto report = threePages();
    report::PdfExport exporter;
    // "2-3" over three pages selects pages 1 and 2 counted from 0; the footer keeps the original
    // numbering, so the first page written still reads "Page 2 (3)".
    QVERIFY(exporter.write(*report, *report::PageRange::parse(QStringLiteral("2-3"), 3), file));
    const QStringList pages = pdftext::pages(file);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QLatin1String("Page 2 (3)")));
    QVERIFY(pages[1].contains(QLatin1String("Page 3 (3)")));
}

void OutputTest::pdfCannotBeWritten_data()
{
    QTest::addColumn<QString>("target"); // below a fresh folder

    // "missing" is never created, so the target's parent folder does not exist.
    QTest::newRow("folder that doesn't exist") << "missing/out.pdf";
    // The test creates "folder" before every row, so this target names an existing directory.
    QTest::newRow("a folder's name") << "folder";
}

void OutputTest::pdfCannotBeWritten()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString file = dir.filePath(target);
    const auto report = threePages();
    report::PdfExport exporter;
    // The write must throw report::Error; returning at all, whether true or false, fails the test.
    try {
        exporter.write(*report, report::PageRange::all(3), file);
        QFAIL("the export claimed success");
    } catch (const report::Error& error) {
        // The message must name the target path with native separators, such as backslashes on
        // Windows.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(file)), qPrintable(error.message()));
    }
    // No file, hidden ones included, may remain beside "folder", so no partly written or temporary
    // file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void OutputTest::cancelledPdfLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old report");
    }
    const auto report = threePages();
    report::PdfExport exporter;
    int calls = 0;
    // The callback returns false to cancel. Judging by the expected two calls, done counts
    // finished pages from 1: after page 1, 1 < 2 continues; after page 2, 2 < 2 stops, so write
    // returns false before page 3.
    QVERIFY(!exporter.write(*report, report::PageRange::all(3), file, [&calls](int done, int total) {
        ++calls;
        return done < total - 1;
    }));
    QCOMPARE(calls, 2);
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // A cancelled export must not touch the existing file's contents.
    QCOMPARE(kept.readAll(), QByteArray("the old report"));
    // Only out.pdf may remain, so no temporary file from the cancelled export is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.pdf"}));
}

void OutputTest::printsTheChosenPages()
{
    QTemporaryDir dir;
    StandInPrinters printers;
    printers.file = dir.filePath(QStringLiteral("printed.pdf"));
    printers.from = 2;
    printers.to = 3;
    const auto report = threePages();
    // Returns true once pages have gone to the printer; the StandInPrinters object decides both
    // the range and the output file.
    QVERIFY(report::ReportPrinter::printInteractively(*report, 0, printers, nullptr));
    QCOMPARE(printers.dialogs, 1);
    const QStringList pages = pdftext::pages(printers.file);
    QCOMPARE(pages.size(), 2);
    // Two rows fit on each page, so page 2 begins with Row 3.
    QVERIFY2(pages[0].contains(QLatin1String("Row 3")), qPrintable(pages[0]));
    QVERIFY(pages[1].contains(QLatin1String("Page 3 (3)")));
}

void OutputTest::noPrinterPrintsNothing()
{
    QTemporaryDir dir;
    StandInPrinters printers;
    printers.installed = false;
    printers.file = dir.filePath(QStringLiteral("printed.pdf"));
    const auto report = threePages();

    QString message;
    // The handler records the box's text and accepts it so the modal box closes and
    // printInteractively can return.
    ModalWatch<QMessageBox> watch([&message](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    // With no printer installed, nothing is printed and the call returns false.
    QVERIFY(!report::ReportPrinter::printInteractively(*report, 0, printers, nullptr));
    QVERIFY(watch.seen());
    QCOMPARE(message, report::ReportPrinter::noPrinterMessage());
    QVERIFY(message.contains(QLatin1String("No printer")));
    QCOMPARE(printers.dialogs, 0);
    QVERIFY(!QFile::exists(printers.file));
}

QTEST_MAIN(OutputTest)
#include "tst_output.moc"
