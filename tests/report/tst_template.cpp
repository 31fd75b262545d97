// Reading templates, their expressions and value formats, and page choices.

#include "ReportFixtures.h"

#include <QDate>
#include <QTest>
#include <report/PageRange.h>
#include <report/ValueFormat.h>

using report::ValueFormat;

// Registers ValueFormat as a metatype so it can serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(report::ValueFormat)

class TemplateTest : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryPart();
    void refusesMalformedTemplates_data();
    void refusesMalformedTemplates();
    void missingFileIsRefused();
    void expressions_data();
    void expressions();
    void formats_data();
    void formats();
    void pageRanges_data();
    void pageRanges();
};

namespace {

// A valid page with room to spare, used as the first child when building templates for the rows
// below.
const char* const Page = R"(<page width="210" height="297" margins="10"/>)";

QByteArray wrap(const QString& body)
{
    // The body goes inside a report root named t, as UTF-8 bytes, the form TemplateReader::read
    // takes.
    return QStringLiteral("<report name=\"t\">%1</report>").arg(body).toUtf8();
}

} // namespace

void TemplateTest::readsEveryPart()
{
    const report::Template t = report::TemplateReader::read(R"(<?xml version="1.0"?>
<report name="frxTest" font="Arial">
  <page name="Page1" width="210" height="297" margins="10 11 12 13" columns="2" column-width="90" column-positions="0 95"/>
  <band name="Master" kind="master-data" height="6" data="links" needs-detail-rows="true">
    <shape name="S" kind="round-rectangle" x="0" y="0" width="93" height="5" fill="#FFFF00" radius="1.5"/>
    <text name="T" x="4" y="1" width="19" height="5" size="9" style="bold italic" align="right" valign="center"
          wrap="false" auto-width="true" printf="%2.2f" decimal-separator="," frame="left bottom"
          fill="#CCFFCC" field="links.VALUE">[links."VALUE"] of [Page#]/[Totalpages#]</text>
  </band>
  <band name="Detail" kind="detail-data" height="5" data="details" master="Master">
    <line name="L" x="0" y="3" width="191"/>
  </band>
  <band name="Foot" kind="footer" height="9" footer-of="Detail"/>
</report>)");

    QCOMPARE(t.name, QStringLiteral("frxTest"));
    // Margins read as left 10, top 11, right 12, bottom 13: width 210 − 10 − 12 = 188 and height
    // 297 − 11 − 13 = 273.
    QCOMPARE(t.page.printableRect(), QRectF(10, 11, 210 - 22, 297 - 24));
    QCOMPARE(t.page.columns(), 2);
    QCOMPARE(t.page.columnPositions, (std::vector<double>{0, 95}));
    QCOMPARE(t.bands.size(), size_t(3));
    // Band names are turned into indexes: Detail's master="Master" becomes band 0, and Foot's
    // footer-of="Detail" becomes band 1.
    QCOMPARE(t.bands[1].master, 0);
    QCOMPARE(t.bands[2].footerOf, 1);
    // footerOf looks the other way: from the data band at index 1 to the footer band at index 2.
    QCOMPARE(t.footerOf(1), 2);
    QVERIFY(t.bands[0].needsDetailRows);
    // Each data link is listed once, in band order.
    QCOMPARE(t.dataLinks(), QStringList({"links", "details"}));

    // Objects are kept in document order in a variant; std::get throws if the object at that place
    // is of another kind, which fails the test.
    const auto& shape = std::get<report::ShapeObject>(t.bands[0].objects[0]);
    QCOMPARE(shape.kind, report::ShapeKind::RoundRectangle);
    QCOMPARE(shape.fill, QColor(255, 255, 0));
    QCOMPARE(shape.cornerRadius, 1.5);
    const auto& text = std::get<report::TextObject>(t.bands[0].objects[1]);
    QCOMPARE(text.box, QRectF(4, 1, 19, 5));
    // The text sets no family of its own, so it takes the report's font="Arial".
    QCOMPARE(text.font.family, QStringLiteral("Arial"));
    QCOMPARE(text.font.pointSize, 9.0);
    QVERIFY(text.font.bold && text.font.italic);
    QCOMPARE(text.horizontal, Qt::AlignRight);
    QCOMPARE(text.vertical, Qt::AlignVCenter);
    QVERIFY(!text.wordWrap);
    QVERIFY(text.autoWidth);
    QCOMPARE(text.format.kind(), ValueFormat::Kind::Printf);
    QCOMPARE(text.format.decimalSeparator(), QChar(u','));
    // frame="left bottom" becomes a combination of two edge flags.
    QCOMPARE(text.frame, report::FrameEdge::Left | report::FrameEdge::Bottom);
    // field="links.VALUE" is split at the dot into link and field.
    QCOMPARE(text.boundLink, QStringLiteral("links"));
    QCOMPARE(text.boundField, QStringLiteral("VALUE"));
    // Five segments: the field, " of ", the page number, "/" and the total pages.
    QCOMPARE(text.text.segments().size(), size_t(5));
    QVERIFY(text.text.usesTotalPages());
    const auto& line = std::get<report::LineObject>(t.bands[1].objects[0]);
    QCOMPARE(line.from, QPointF(0, 3));
    // A line has no height: width 191 from (0, 3) ends at (191, 3).
    QCOMPARE(line.to, QPointF(191, 3));
}

void TemplateTest::refusesMalformedTemplates_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");

    // A valid master band whose %1 receives the objects being tested.
    const QString band = QStringLiteral(R"(<band name="M" kind="master-data" height="5" data="d">%1</band>)");
    QTest::newRow("empty") << QByteArray() << "empty";
    // An empty reason is contained in any message, so this row only checks that reading fails with
    // the usual prefix.
    QTest::newRow("not XML") << QByteArray("<report><page") << "";
    QTest::newRow("another root") << QByteArray("<template/>") << "must begin with <report>";
    QTest::newRow("no page") << wrap({}) << "no <page>";
    QTest::newRow("page after a band")
        << wrap(QStringLiteral(R"(<band name="T" kind="report-title" height="5"/>)") + Page)
        << "<page> must come";
    QTest::newRow("two pages") << wrap(QString(Page) + Page) << "once";
    QTest::newRow("unknown element") << wrap(QString(Page) + "<picture/>") << "<picture>";
    QTest::newRow("unknown attribute")
        << wrap(QStringLiteral(R"(<page width="210" colour="red"/>)")) << "\"colour\"";
    QTest::newRow("not a number") << wrap(QStringLiteral(R"(<page width="wide"/>)")) << "\"wide\"";
    QTest::newRow("infinite number") << wrap(QStringLiteral(R"(<page width="inf"/>)")) << "\"inf\"";
    // Two 10 mm margins on a 20 mm wide page leave zero width.
    QTest::newRow("margins leave no room")
        << wrap(QStringLiteral(R"(<page width="20" margins="10"/>)")) << "no room";
    // Two columns need two positions; only one is given.
    QTest::newRow("columns without positions")
        << wrap(QStringLiteral(R"(<page columns="2" column-width="90" column-positions="0"/>)"))
        << "2 columns";
    // The second column would end at 95 + 100 = 195 mm; readsEveryPart shows the same positions
    // with width 90, ending at 185, being accepted.
    QTest::newRow("a column beyond the page")
        << wrap(QStringLiteral(R"(<page columns="2" column-width="100" column-positions="0 95"/>)"))
        << "doesn't fit";
    QTest::newRow("unknown band kind")
        << wrap(QString(Page) + R"(<band name="B" kind="summary" height="5"/>)") << "\"summary\"";
    // A 300 mm band cannot fit a 297 mm page, and the message quotes the value.
    QTest::newRow("band taller than the page")
        << wrap(QString(Page) + R"(<band name="B" kind="report-title" height="300"/>)") << "\"300\"";
    QTest::newRow("data band without data")
        << wrap(QString(Page) + R"(<band name="B" kind="master-data" height="5"/>)") << "needs \"data\"";
    QTest::newRow("detail without master")
        << wrap(QString(Page) + R"(<band name="B" kind="detail-data" height="5" data="d"/>)") << "\"master\"";
    QTest::newRow("master that isn't there")
        << wrap(QString(Page) + R"(<band name="B" kind="detail-data" height="5" data="d" master="X"/>)")
        << "not a band before it";
    // A sub-detail band must hang under a detail-data band, and M is master-data.
    QTest::newRow("sub-detail under a master")
        << wrap(QString(Page) + band.arg(QString()) +
                R"(<band name="S" kind="subdetail-data" height="5" data="e" master="M"/>)")
        << "detail-data";
    QTest::newRow("two titles") << wrap(QString(Page) + R"(<band name="A" kind="report-title" height="5"/>)" +
                                        R"(<band name="B" kind="report-title" height="5"/>)")
                                << "only one";
    QTest::newRow("footer of a title")
        << wrap(QString(Page) + R"(<band name="A" kind="report-title" height="5"/>)" +
                R"(<band name="F" kind="footer" height="5" footer-of="A"/>)")
        << "data band";
    QTest::newRow("needs detail rows without details")
        << wrap(QString(Page) +
                R"(<band name="M" kind="master-data" height="5" data="d" needs-detail-rows="true"/>)")
        << "no detail band";
    // The line takes the band's name M, so names must be unique across bands and objects together.
    QTest::newRow("name used twice") << wrap(QString(Page) +
                                             band.arg(R"(<line name="M" x="0" y="0" width="5"/>)"))
                                     << "used twice";
    // A name with a leading digit and a blank is refused.
    QTest::newRow("name that isn't one")
        << wrap(QString(Page) + band.arg(R"(<line name="1st line" x="0" y="0" width="5"/>)")) << "not a name";
    QTest::newRow("unclosed bracket")
        << wrap(QString(Page) + band.arg(R"(<text name="T" x="0" y="0" width="5" height="5">[d."A"</text>)"))
        << "not closed";
    QTest::newRow("unknown expression")
        << wrap(QString(Page) + band.arg(R"(<text name="T" x="0" y="0" width="5" height="5">[Date]</text>)"))
        << "[Date]";
    QTest::newRow("two formats")
        << wrap(QString(Page) +
                band.arg(R"(<text name="T" x="0" y="0" width="5" height="5" printf="%g" date="dd"/>)"))
        << "one format";
    QTest::newRow("bad printf")
        << wrap(QString(Page) + band.arg(R"(<text name="T" x="0" y="0" width="5" height="5" printf="%s"/>)"))
        << "\"%s\"";
    QTest::newRow("bad colour")
        << wrap(QString(Page) +
                band.arg(
                    R"(<shape name="S" kind="rectangle" x="0" y="0" width="5" height="5" fill="yellow"/>)"))
        << "#RRGGBB";
    QTest::newRow("bad bound field")
        << wrap(QString(Page) +
                band.arg(R"(<text name="T" x="0" y="0" width="5" height="5" field="TAXON"/>)"))
        << "link.FIELD";
    QTest::newRow("element inside a text")
        << wrap(QString(Page) +
                band.arg(R"(<text name="T" x="0" y="0" width="5" height="5"><b>x</b></text>)"))
        << "text only";
    QTest::newRow("text outside objects") << wrap(QString(Page) + band.arg("loose words")) << "loose words";
    QTest::newRow("a DTD") << QByteArray("<!DOCTYPE report [<!ENTITY x \"y\">]><report/>") << "DTD";
    // A second root element after the report makes the document unreadable; the empty reason again
    // checks only the prefix.
    QTest::newRow("something after the report") << QByteArray("<report><page/></report><report/>") << "";
    // The line has x but no y, and the message names the missing attribute.
    QTest::newRow("a missing size") << wrap(QString(Page) + band.arg(R"(<line name="L" x="0" width="5"/>)"))
                                    << "\"y\"";
}

void TemplateTest::refusesMalformedTemplates()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    try {
        report::TemplateReader::read(xml);
        QFAIL("the template was read");
    } catch (const report::TemplateError& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        // Every refusal, whatever its reason, must start with the same prefix.
        QVERIFY2(error.message().startsWith(QLatin1String("Report template")), qPrintable(error.message()));
    }
}

void TemplateTest::missingFileIsRefused()
{
    try {
        report::TemplateReader::readFile(QStringLiteral("/nonexistent/frxReport9.xml"));
        QFAIL("a missing file was read");
    } catch (const report::TemplateError& error) {
        // The message must name the missing file's path.
        QVERIFY2(error.message().contains(QLatin1String("/nonexistent/frxReport9.xml")),
                 qPrintable(error.message()));
    }
}

void TemplateTest::expressions_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("shape"); // L literal, F field, P page, T total pages

    QTest::newRow("literal only") << "Total:"
                                  << "L";
    QTest::newRow("field in text") << "Station [frxDBDataset10.\"STATION_NAME\"]"
                                   << "LF";
    QTest::newRow("page numbers") << "Page [Page#] ([Totalpages#])"
                                  << "LPLTL";
    // Expression names match in any letter case, and blanks inside the brackets are ignored.
    QTest::newRow("names in any case, blanks inside") << "[ page# ][TOTALPAGES#]"
                                                      << "PT";
    // Only an opening bracket starts an expression; a lone closing one stays literal text.
    QTest::newRow("a lone closing bracket is text") << "a] b"
                                                    << "L";
}

void TemplateTest::expressions()
{
    QFETCH(QString, source);
    QFETCH(QString, shape);
    const report::TextExpression expression = report::TextExpression::parse(source);
    QString kinds;
    for (const auto& segment : expression.segments())
        kinds += QStringLiteral("LFPT").at(static_cast<int>(segment.kind));
    QCOMPARE(kinds, shape);
    if (shape == QLatin1String("LF")) {
        // The link and field are split at the dot, and the quotes around the field name are
        // removed.
        QCOMPARE(expression.segments()[1].link, QStringLiteral("frxDBDataset10"));
        QCOMPARE(expression.segments()[1].field, QStringLiteral("STATION_NAME"));
    }
}

void TemplateTest::formats_data()
{
    QTest::addColumn<ValueFormat>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    const ValueFormat general = ValueFormat::printf(QStringLiteral("%g"));
    const ValueFormat fixedComma = ValueFormat::printf(QStringLiteral("%2.2f"), u',');
    const ValueFormat fixedPoint = ValueFormat::printf(QStringLiteral("%2.2f"), u'.');
    QTest::newRow("%g fraction") << general << QVariant(12.5) << "12.5";
    QTest::newRow("%g whole") << general << QVariant(3.0) << "3";
    // 0.1 + 0.2 is not exactly 0.3 as a double; the expected text shows that the tiny error does
    // not reach the output.
    QTest::newRow("%g 15 digits") << general << QVariant(0.1 + 0.2) << "0.3";
    // A large value is written with a capital E and no plus sign or leading exponent zeros.
    QTest::newRow("%g large") << general << QVariant(1e20) << "1E20";
    QTest::newRow("%g comma") << ValueFormat::printf(QStringLiteral("%g"), u',') << QVariant(2.5) << "2,5";
    QTest::newRow("%2.2f comma") << fixedComma << QVariant(0.1234) << "0,12";
    QTest::newRow("%2.2f point") << fixedPoint << QVariant(0.1234) << "0.12";
    // 0.125 is exact in binary, so "0.13" shows that an exact tie rounds up.
    QTest::newRow("%2.2f rounds half up") << fixedPoint << QVariant(0.125) << "0.13";
    QTest::newRow("%2.2f negative") << fixedPoint << QVariant(-1.5) << "-1.50";
    // An integer value still takes the fixed format and gains two decimals.
    QTest::newRow("%2.2f integer value") << fixedPoint << QVariant(5) << "5.00";
    // 2.25 rounds up to 2.3 and is padded on the left to six characters.
    QTest::newRow("%6.1f pads") << ValueFormat::printf(QStringLiteral("%6.1f")) << QVariant(2.25) << "   2.3";
    // The minus flag puts the padding on the right.
    QTest::newRow("%-6d pads right") << ValueFormat::printf(QStringLiteral("%-6d")) << QVariant(42)
                                     << "42    ";
    QTest::newRow("#0.00") << ValueFormat::number(QStringLiteral("#0.00")) << QVariant(1500.25) << "1500.25";
    QTest::newRow("#0.00 small") << ValueFormat::number(QStringLiteral("#0.00")) << QVariant(0.5) << "0.50";
    // Here mm stands for the month, as the expected text shows, not minutes as in Qt's own
    // formats.
    QTest::newRow("date") << ValueFormat::date(QStringLiteral("dd.mm.yyyy")) << QVariant(QDate(2024, 3, 5))
                          << "05.03.2024";
    QTest::newRow("null is empty") << fixedPoint << QVariant() << "";
    QTest::newRow("text under a number format shows as it is")
        << fixedPoint << QVariant(QStringLiteral("n/a")) << "display";
}

void TemplateTest::formats()
{
    QFETCH(ValueFormat, format);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(format.apply(value, QStringLiteral("display")), text);
}

void TemplateTest::pageRanges_data()
{
    QTest::addColumn<QString>("text");
    // Page numbers are typed from 1 but returned from 0, in ascending order and each once.
    QTest::addColumn<QList<int>>("pages"); // from 0; empty: refused

    QTest::newRow("empty is all") << "" << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("list and range") << "1, 3-4" << QList<int>{0, 2, 3};
    // An open range runs to the last page, page 5.
    QTest::newRow("open range") << "4-" << QList<int>{3, 4};
    QTest::newRow("overlaps once") << "2-3,3,2" << QList<int>{1, 2};
    QTest::newRow("beyond the end is cut") << "4-9" << QList<int>{3, 4};
    // A range left with no pages once cut to the five pages is refused outright.
    QTest::newRow("only beyond the end") << "7" << QList<int>{};
    // Pages count from 1, so page 0 is not a page.
    QTest::newRow("page 0") << "0" << QList<int>{};
    QTest::newRow("backwards") << "3-1" << QList<int>{};
    QTest::newRow("words") << "first" << QList<int>{};
}

void TemplateTest::pageRanges()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, pages);
    // Every row is parsed against a report of five pages.
    const auto range = report::PageRange::parse(text, 5);
    if (pages.isEmpty()) {
        QVERIFY(!range);
        return;
    }
    QVERIFY(range);
    QCOMPARE(QList<int>(range->pages().begin(), range->pages().end()), pages);
}

QTEST_MAIN(TemplateTest)
#include "tst_template.moc"
