// The engine's layout on small templates of its own: columns and pages, the page header,
// auto width, the number of pages, bands that print only with rows below, and the data links.

#include "ReportFixtures.h"

#include <QTest>
#include <report/TextLayout.h>

using report::PreparedReport;
using report::PreparedText;

namespace {

// A title (7 mm, "Title"), a page header on later pages (8 mm, "Header"), rows of `rowHeight` mm
// showing their names, and a 9 mm page footer whose text begins 3 mm down.
std::shared_ptr<const report::Template> framedTemplate(double rowHeight, const QString& footer,
                                                       int columns = 1)
{
    // Title and footer have no on-first-page rule. The header has on-first-page="false", so it
    // first shows on page 2. The footer's text stands 3 mm into its band.
    return makeTemplate(QStringLiteral(R"(
        <band name="Title" kind="report-title" height="7"><text name="T" x="0" y="0" width="190" height="5">Title</text></band>
        <band name="Header" kind="page-header" height="8" on-first-page="false">
          <text name="H" x="0" y="0" width="190" height="5">Header</text></band>
        <band name="Rows" kind="master-data" height="%1" data="rows">
          <text name="Name" x="0" y="0" width="90" height="5">[rows."NAME"]</text></band>
        <band name="Footer" kind="page-footer" height="9">
          <text name="F" x="0" y="3" width="190" height="5">%2</text></band>)")
                            .arg(rowHeight)
                            .arg(footer),
                        columns);
}

} // namespace

// Each test builds a template through the fixtures, runs the builder over in-memory TableCursor
// links and checks prepared items in paper millimetres.
class LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void bandsFillColumnsThenPages_data();
    void bandsFillColumnsThenPages();
    void pageHeaderNotOnFirstPage();
    void autoWidth_data();
    void autoWidth();
    void totalPagesFilledInAfterLastPage();
    void emptyReportHasTitleAndFooter();
    void singleLineIsCutWrappedTextBreaks();
    void rowsPrintOnlyWithRowsBelow();
    void linkNoBandWalksIsReadWhereItStands();
    void missingDataLinkIsRefused();
    void linksClosedWhenBuildIsDropped();
};

// In paper coordinates, the 190 x 277 mm area begins at (10, 10). Column 1 stands at x = 10 and
// column 2 at 10 + 95 = 105, and a band fits while its bottom is at most 287.
void LayoutTest::bandsFillColumnsThenPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    // Two columns of 95 mm on 190 x 277 mm; no title or footer.
    QTest::newRow("first column, last row that fits") << 30 << 10.0 << "Row 27" << 0 << 10.0 << 270.0;
    QTest::newRow("second column starts at the top") << 30 << 10.0 << "Row 28" << 0 << 105.0 << 10.0;
    // Row 30 is third in column 2: 10 + 2 * 10 = 30.
    QTest::newRow("second column goes on down") << 30 << 10.0 << "Row 30" << 0 << 105.0 << 30.0;
    // With 100 mm rows, row 2 ends at 210 and row 3 would end at 310, so row 3 goes whole to the
    // top of column 2.
    QTest::newRow("a band that doesn't fit moves whole") << 5 << 100.0 << "Row 3" << 0 << 105.0 << 10.0;
    // Column 2 holds rows 3 and 4, so row 5 opens page index 1 at the top of column 1.
    QTest::newRow("after the second column a new page") << 5 << 100.0 << "Row 5" << 1 << 10.0 << 10.0;
    // With 138.5 mm rows, row 2 tops at 148.5 and ends at exactly 287, the bottom edge, and still
    // fits.
    QTest::newRow("a band that fits exactly stays") << 3 << 138.5 << "Row 2" << 0 << 10.0 << 148.5;
    QTest::newRow("exact fit, the next moves on") << 3 << 138.5 << "Row 3" << 0 << 105.0 << 10.0;
}

void LayoutTest::bandsFillColumnsThenPages()
{
    QFETCH(int, rows);
    QFETCH(double, height);
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(double, x);
    QFETCH(double, y);

    // Two columns. NAME gives the "Row N" text that findText looks up.
    const auto source = rowsTemplate(QStringLiteral("[rows.\"NAME\"]"), height, 2);
    TableCursor cursor(numberedRows(rows));
    const auto report = buildReport(source, {{QStringLiteral("rows"), &cursor}});

    const auto [foundPage, text] = findText(*report, name);
    QVERIFY2(text, qPrintable(name));
    QCOMPARE(foundPage, page);
    // The top-left corner is in paper coordinates, margin included.
    QCOMPARE(text->box.topLeft(), QPointF(x, y));
}

void LayoutTest::pageHeaderNotOnFirstPage()
{
    const auto source = framedTemplate(100, QStringLiteral("Page [Page#]"), 2);
    TableCursor cursor(numberedRows(6));
    const auto report = buildReport(source, {{QStringLiteral("rows"), &cursor}});

    // Six 100 mm rows in two columns: page 1 holds rows 1 to 4, and page 2 holds rows 5 and 6.
    QCOMPARE(report->pageCount(), 2);
    const QStringList first = report->page(0).texts();
    const QStringList second = report->page(1).texts();
    QVERIFY(first.contains(QStringLiteral("Title")));
    QVERIFY(!first.contains(QStringLiteral("Header")));
    QVERIFY(second.contains(QStringLiteral("Header")));
    QVERIFY(!second.contains(QStringLiteral("Title")));
    // Below the 7 mm title on page 1, the 8 mm header on page 2; the columns end above the
    // 9 mm page footer, at 278 mm: a third 100 mm band no longer fits in a column.
    QCOMPARE(findText(*report, QStringLiteral("Row 1")).second->box.top(), 17.0);
    QCOMPARE(findText(*report, QStringLiteral("Row 3")).second->box.topLeft(), QPointF(105, 17));
    QCOMPARE(findText(*report, QStringLiteral("Row 5")).first, 1);
    QCOMPARE(findText(*report, QStringLiteral("Row 5")).second->box.top(), 18.0);
    // The footer band begins at 287 - 9 = 278, and its text sits 3 mm down, at 281. [Page#] became
    // 2 on the second page.
    QCOMPARE(findText(*report, QStringLiteral("Page 2")).second->box.top(), 281.0);
}

void LayoutTest::autoWidth_data()
{
    QTest::addColumn<QString>("align");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("text");

    QTest::newRow("left edge stays") << "left" << 50.0 << "Station 12a";
    QTest::newRow("right edge stays") << "right" << 50.0 << "Station 12a";
    QTest::newRow("centre stays") << "center" << 50.0 << "Station 12a";
    // A 5 mm box is narrower than the text, so auto width must widen it past its given edges.
    QTest::newRow("grows beyond the box to the right") << "left" << 5.0 << "Station 12a";
    QTest::newRow("grows beyond the box to the left") << "right" << 5.0 << "Station 12a";
}

void LayoutTest::autoWidth()
{
    QFETCH(QString, align);
    QFETCH(double, width);
    QFETCH(QString, text);

    // The box stands at 20 mm in the band, 30 mm on the paper.
    const auto source = makeTemplate(QStringLiteral(R"(<band name="Title" kind="report-title" height="10">
          <text name="A" x="20" y="0" width="%1" height="5" size="10" align="%2" auto-width="true">%3</text></band>)")
                                         .arg(width)
                                         .arg(align, text));
    const auto report = buildReport(source, {});
    const PreparedText* item = findText(*report, text).second;
    QVERIFY(item);
    const QRectF box = item->box;
    // The horizontal gap between the box edge and the start of the text.
    const double inset = report::TextLayout::InsetX;
    const QPointF start = item->lines.front().baseline;

    // For both given widths, 50 and 5, the box was resized to the text rather than kept.
    QVERIFY(!qFuzzyCompare(box.width(), width)); // the box took the text's width
    QVERIFY(box.width() > 2 * inset);
    if (align == QLatin1String("left")) {
        // For left alignment, x = 20 in the band plus the 10 mm margin gives 30, and the first
        // baseline starts one inset further in.
        QCOMPARE(box.left(), 30.0);
        QCOMPARE(start.x(), 30.0 + inset);
    } else if (align == QLatin1String("right")) {
        // For right alignment, the right edge stays at 30 + width (80 for the 50 mm box), and the
        // box grows leftwards.
        QCOMPARE(box.right(), 30.0 + width);
        QCOMPARE(start.x(), box.left() + inset);
    } else {
        // For centre alignment, the centre stays at 30 + width / 2, which is 55 for the 50 mm box.
        QCOMPARE(box.center().x(), 30.0 + width / 2);
    }
    // After resizing, the text fits its box.
    QVERIFY(!item->overflows);
}

void LayoutTest::totalPagesFilledInAfterLastPage()
{
    const auto source = makeTemplate(QStringLiteral(R"(
        <band name="Rows" kind="master-data" height="100" data="rows">
          <text name="Name" x="0" y="0" width="90" height="5">[rows."NAME"]</text></band>
        <band name="Footer" kind="page-footer" height="9">
          <text name="Memo1" x="144" y="3" width="46" height="5" align="right" auto-width="true">Page [Page#] ([Totalpages#])</text></band>)"));
    TableCursor cursor(numberedRows(5)); // two bands a page
    const auto report = buildReport(source, {{QStringLiteral("rows"), &cursor}});

    QVERIFY(report->isFinished());
    // The rows run from 10 to 278, above the 9 mm footer. 100 mm rows end at 110 and 210, and a
    // third would end at 310, so 5 rows give pages of 2, 2 and 1.
    QCOMPARE(report->pageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        // [Totalpages#] is known only after the last page, yet page 1 must already read "Page 1
        // (3)".
        const QString expected = QStringLiteral("Page %1 (3)").arg(page + 1);
        const auto [foundPage, text] = findText(*report, expected);
        QCOMPARE(foundPage, page);
        // Laid out with its final text: the right edge stays at the band's right edge.
        QCOMPARE(text->box.right(), 200.0);
        // No page keeps a pending item once the report is finished.
        QVERIFY(report->page(page).pending.empty());
    }
}

void LayoutTest::emptyReportHasTitleAndFooter()
{
    const auto source = framedTemplate(10, QStringLiteral("Page [Page#] ([Totalpages#])"));
    // With zero rows the master band never prints, yet one page is still made.
    TableCursor cursor(numberedRows(0));
    const auto report = buildReport(source, {{QStringLiteral("rows"), &cursor}});

    QCOMPARE(report->pageCount(), 1);
    // The header is off on the first page, so only the title and the footer show. With one page,
    // the footer reads "Page 1 (1)".
    QCOMPARE(report->page(0).texts(), QStringList({"Title", "Page 1 (1)"}));
}

void LayoutTest::singleLineIsCutWrappedTextBreaks()
{
    // Too long for a 20 mm box at size 8.
    const QString longText = QStringLiteral("Calanus finmarchicus copepodite stage five");
    const auto source = makeTemplate(QStringLiteral(R"(<band name="Title" kind="report-title" height="30">
          <text name="Single" x="0" y="0" width="20" height="5" size="8" wrap="false">%1</text>
          <text name="Wrapped" x="0" y="10" width="20" height="20" size="8">%1</text></band>)")
                                         .arg(longText));
    const auto report = buildReport(source, {});
    const report::PreparedPage& page = report->page(0);
    const auto& single = std::get<PreparedText>(page.items[0]);
    const auto& wrapped = std::get<PreparedText>(page.items[1]);

    // With wrap="false" the whole text stays on one line, flagged as overflowing, and the box
    // keeps its 20 mm width.
    QCOMPARE(single.lines.size(), size_t(1));
    QCOMPARE(single.lines.front().text, longText);
    QVERIFY(single.overflows);
    QCOMPARE(single.box.width(), 20.0);

    // Splitting each line on spaces and joining the words again must give back the original text,
    // so no word is lost or cut across lines.
    QVERIFY(wrapped.lines.size() > 2);
    QStringList words;
    for (const report::TextLine& line : wrapped.lines) {
        words += line.text.split(u' ');
        QVERIFY2(line.baseline.y() > wrapped.box.top(), qPrintable(line.text));
    }
    QCOMPARE(words.join(u' '), longText);
    // Each line starts below the one before.
    for (size_t i = 1; i < wrapped.lines.size(); ++i)
        QVERIFY(wrapped.lines[i].baseline.y() > wrapped.lines[i - 1].baseline.y());
}

void LayoutTest::rowsPrintOnlyWithRowsBelow()
{
    // Stations and Visits print only with rows below them. Taxa is the innermost detail, and Total
    // is the footer of Taxa.
    const auto source = makeTemplate(QStringLiteral(R"(
        <band name="Stations" kind="master-data" height="6" data="stations" needs-detail-rows="true">
          <text name="S" x="0" y="0" width="90" height="5">Station [stations."NAME"]</text></band>
        <band name="Visits" kind="detail-data" height="5" data="visits" master="Stations" needs-detail-rows="true">
          <text name="V" x="0" y="0" width="90" height="5">Visit [visits."NAME"]</text></band>
        <band name="Taxa" kind="subdetail-data" height="5" data="taxa" master="Visits">
          <text name="X" x="0" y="0" width="90" height="5">[taxa."NAME"]</text></band>
        <band name="Total" kind="footer" height="6" footer-of="Taxa">
          <text name="F" x="0" y="0" width="90" height="5">Total [visits."SUM"], last [taxa."NAME"]</text></band>)"));
    // Visits follow stations by ID = STATION, and taxa follow visits by ID = VISIT.
    TableCursor stations(
        {{{"ID", 1}, {"NAME", "A"}}, {{"ID", 2}, {"NAME", "B"}}, {{"ID", 3}, {"NAME", "C"}}});
    TableCursor visits({{{"ID", 10}, {"STATION", 1}, {"NAME", "v1"}, {"SUM", 7}},
                        {{"ID", 11}, {"STATION", 1}, {"NAME", "v2"}, {"SUM", 0}},
                        {{"ID", 20}, {"STATION", 2}, {"NAME", "v3"}, {"SUM", 0}}},
                       &stations, "ID", "STATION");
    // Only visit 10 (v1) has taxa, so v2 and v3 print nothing. Station B's only visit is v3, so B
    // drops too, and C has no visits at all.
    TableCursor taxa({{{"VISIT", 10}, {"NAME", "Acartia"}}, {{"VISIT", 10}, {"NAME", "Oithona"}}}, &visits,
                     "ID", "VISIT");
    const auto report = buildReport(source, {{QStringLiteral("stations"), &stations},
                                             {QStringLiteral("visits"), &visits},
                                             {QStringLiteral("taxa"), &taxa}});

    // The footer after Taxa reads the current visit's SUM, 7, and the last taxon, Oithona.
    QCOMPARE(report->page(0).texts(),
             QStringList({"Station A", "Visit v1", "Acartia", "Oithona", "Total 7, last Oithona"}));
    // Looking ahead read each detail once for each row above it: no statement ran twice.
    QCOMPARE(stations.reads, 1);
    // Visits are read once for each of A, B and C. Taxa are read once for each of v1, v2 and v3,
    // and never under C, which has no visits.
    QCOMPARE(visits.reads, 3);
    QCOMPARE(taxa.reads, 3);
    // Each link is closed exactly once when the build ends.
    QCOMPARE(stations.closes, 1);
    QCOMPARE(visits.closes, 1);
    QCOMPARE(taxa.closes, 1);
}

void LayoutTest::linkNoBandWalksIsReadWhereItStands()
{
    // A list a dialog left on its chosen row: printed in the title and every page header, never
    // moved, closed with the report.
    class ChosenRow : public TableCursor
    {
    public:
        // An empty row list. first() and next() only count calls and never move, and value()
        // answers TAXON alone.
        ChosenRow() : TableCursor({}) {}
        void first() override { ++moves; }
        void next() override { ++moves; }
        QVariant value(const QString& column) const override
        {
            return column == QLatin1String("TAXON") ? QVariant(QStringLiteral("Acartia tonsa")) : QVariant();
        }
        int moves = 0;
    } chosen;
    const auto source = makeTemplate(QStringLiteral(R"(
        <band name="Title" kind="report-title" height="13">
          <text name="T" x="3" y="5" width="51" height="5" field="chosen.TAXON">[chosen."TAXON"]</text></band>
        <band name="Header" kind="page-header" height="7" on-first-page="false">
          <text name="H" x="3" y="0" width="51" height="5">Taxon: [chosen."TAXON"]</text></band>
        <band name="Rows" kind="master-data" height="150" data="rows">
          <text name="Name" x="0" y="0" width="90" height="5">[rows."NAME"]</text></band>)"));
    // With 150 mm rows below the 13 mm title, row 1 spans 23 to 173, and row 2 would end at 323,
    // so it starts page 2 under the header.
    TableCursor rows(numberedRows(2));
    const auto report =
        buildReport(source, {{QStringLiteral("rows"), &rows}, {QStringLiteral("chosen"), &chosen}});

    QCOMPARE(report->pageCount(), 2);
    QCOMPARE(report->page(0).texts().first(), QStringLiteral("Acartia tonsa"));
    QCOMPARE(report->page(1).texts().first(), QStringLiteral("Taxon: Acartia tonsa"));
    // The link that no band walks is never moved; it is only read and then closed with the others.
    QCOMPARE(chosen.moves, 0);
    QCOMPARE(chosen.closes, 1);
}

void LayoutTest::missingDataLinkIsRefused()
{
    // The text reads from link "other", which is not among the links given.
    const auto source = rowsTemplate(QStringLiteral("[other.\"NAME\"]"));
    TableCursor cursor(numberedRows(1));
    report::ReportBuilder builder(source, {{QStringLiteral("rows"), &cursor}});
    try {
        builder.start();
        QFAIL("a template naming a link the report lacks was built");
    } catch (const report::Error& error) {
        QVERIFY2(error.message().contains(QLatin1String("other")), qPrintable(error.message()));
    }
    // The refusal comes before any link is read.
    QCOMPARE(cursor.reads, 0);
}

void LayoutTest::linksClosedWhenBuildIsDropped()
{
    const auto source = rowsTemplate(QStringLiteral("[rows.\"NAME\"]"));
    TableCursor cursor(numberedRows(100));
    {
        // The builder lives only in this inner scope. One step is taken, and then it is destroyed
        // unfinished.
        report::ReportBuilder builder(source, {{QStringLiteral("rows"), &cursor}});
        builder.start();
        QVERIFY(builder.step());
        QCOMPARE(cursor.closes, 0);
    }
    // Destroying an unfinished builder closes its link exactly once.
    QCOMPARE(cursor.closes, 1);
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
