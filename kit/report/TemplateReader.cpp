/*
 * Reads the XML of a report template into a Template in one forward pass of QXmlStreamReader. The
 * root <report> holds one <page>, then <band> elements whose children are <text>, <shape> and
 * <line> objects. Each element's attributes are checked against its own list, numbers against
 * ranges, and names against every band and object read before. Band references may point only to
 * bands already read. fail() throws TemplateError with the reader's line and column. Checks that
 * need the whole file run after </report>, and readFile adds the path to any error.
 */
#include "TemplateReader.h"

#include "Error.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

namespace report {

namespace {

// Sizes beyond these are faults of the file, not paper.
constexpr double MaxPageSide = 2000;
// Bounds for the page's columns attribute.
constexpr int MaxColumns = 20;
// Bounds in points for a text's size attribute.
constexpr double MinFontSize = 1;
constexpr double MaxFontSize = 400;

// Built once on first use; its keys are the values of a band's kind attribute, and key() maps a
// kind back to its word for messages.
const QHash<QString, BandKind>& bandKinds()
{
    static const QHash<QString, BandKind> kinds{
        {QStringLiteral("report-title"), BandKind::ReportTitle},
        {QStringLiteral("page-header"), BandKind::PageHeader},
        {QStringLiteral("master-data"), BandKind::MasterData},
        {QStringLiteral("detail-data"), BandKind::DetailData},
        {QStringLiteral("subdetail-data"), BandKind::SubdetailData},
        {QStringLiteral("footer"), BandKind::Footer},
        {QStringLiteral("page-footer"), BandKind::PageFooter},
    };
    return kinds;
}

class Reader
{
public:
    // Emptiness is judged on the bytes before parsing, so a blank file gets its own message
    // instead of a parser error.
    explicit Reader(const QByteArray& xml) : m_xml(xml), m_empty(xml.trimmed().isEmpty()) {}

    Template read()
    {
        if (m_empty)
            throw TemplateError(QStringLiteral("The template is empty"));
        // Comments and whitespace before the root are passed over; the first element found must be
        // <report>.
        nextElement();
        if (m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("The template must begin with <report>, not <%1>").arg(m_xml.name()));
        const QXmlStreamAttributes report = attributes({"name", "font"});
        m_result.name = optionalName(report, "name");
        // The family for text objects that name none: the report's font attribute, else Arial.
        m_defaultFamily =
            report.hasAttribute(QLatin1String("font")) ? family(report, "font") : QStringLiteral("Arial");

        bool pageRead = false;
        while (nextChild()) {
            if (m_xml.name() == QLatin1String("page")) {
                // A second <page>, or one after a band, is refused, so the bands can rely on the
                // page size when their heights are checked.
                if (pageRead || !m_result.bands.empty())
                    fail(QStringLiteral("<page> must come once, before the bands"));
                readPage();
                pageRead = true;
            } else if (m_xml.name() == QLatin1String("band")) {
                if (!pageRead)
                    fail(QStringLiteral("<page> must come before the bands"));
                readBand();
            } else {
                fail(QStringLiteral("<%1> doesn't belong in <report>").arg(m_xml.name()));
            }
        }
        if (!pageRead)
            fail(QStringLiteral("The template has no <page>"));
        // After </report> only tokens that checkToken lets pass may follow, such as whitespace and
        // comments.
        expectEnd();
        checkWhole();
        // The reader is used once, so its result is moved out.
        return std::move(m_result);
    }

private:
    [[noreturn]] void fail(const QString& message) const
    {
        // The position is where the reader stands, which is at or just after the token that
        // failed.
        throw TemplateError(message, m_xml.lineNumber(), m_xml.columnNumber());
    }

    // The next start element of the document, skipping what carries no content.
    void nextElement()
    {
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return;
            // Tokens that carry no content, such as comments and processing instructions, pass;
            // stray text, a DTD or entities fail in checkToken.
            checkToken(token);
        }
        // Reaching the end without an element fails with the parser's message if it has one, else
        // as empty.
        checkParser();
        fail(QStringLiteral("The template is empty"));
    }

    // The next child element of the current one; false at its end element.
    bool nextChild()
    {
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return true;
            // Returning false consumes the parent's end element, so each read method leaves the
            // reader just after its own element.
            if (token == QXmlStreamReader::EndElement)
                return false;
            checkToken(token);
        }
        checkParser();
        fail(QStringLiteral("The template ends too early"));
    }

    void checkToken(QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::Characters:
            // Whitespace between elements is allowed; any other text outside <text> fails.
            if (!m_xml.isWhitespace())
                fail(QStringLiteral("Text \"%1\" outside a <text> object").arg(m_xml.text().trimmed()));
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // fail() never returns, so this case doesn't run on into the next.
            fail(QStringLiteral("A template may not declare a DTD or entities"));
        // An Invalid token means the parser stopped on an error, which checkParser reports.
        case QXmlStreamReader::Invalid:
            checkParser();
            break;
        default:
            break;
        }
    }

    void checkParser() const
    {
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    void expectEnd()
    {
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // A second root element is refused.
            if (token == QXmlStreamReader::StartElement)
                fail(QStringLiteral("Nothing may follow </report>"));
            checkToken(token);
        }
        checkParser();
    }

    // An element's attributes, refusing those it doesn't have.
    QXmlStreamAttributes attributes(std::initializer_list<const char*> allowed) const
    {
        const QXmlStreamAttributes all = m_xml.attributes();
        for (const QXmlStreamAttribute& attribute : all) {
            bool known = false;
            for (const char* name : allowed)
                known = known || attribute.qualifiedName() == QLatin1String(name);
            if (!known)
                fail(QStringLiteral("<%1> has no attribute \"%2\"")
                         .arg(m_xml.name(), attribute.qualifiedName()));
        }
        return all;
    }

    QString required(const QXmlStreamAttributes& attributes, const char* name) const
    {
        if (!attributes.hasAttribute(QLatin1String(name)))
            fail(QStringLiteral("<%1> needs the attribute \"%2\"").arg(m_xml.name(), QLatin1String(name)));
        // A present but empty attribute gives an empty string here; the callers' own checks decide
        // whether that passes.
        return attributes.value(QLatin1String(name)).toString();
    }

    QString optionalName(const QXmlStreamAttributes& attributes, const char* name) const
    {
        if (!attributes.hasAttribute(QLatin1String(name)))
            return {};
        // The attribute may be left out, but when present it must be an identifier.
        return identifier(attributes.value(QLatin1String(name)).toString(), name);
    }

    QString identifier(const QString& text, const char* what) const
    {
        // One to 63 characters, starting with a letter or underscore, then letters, digits and
        // underscores; "2col" fails and "col_2" passes.
        static const QRegularExpression Syntax(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
        if (!Syntax.match(text).hasMatch())
            fail(QStringLiteral("\"%1\" is not a name for %2 (letters, digits and _, a letter first)")
                     .arg(text, QLatin1String(what)));
        return text;
    }

    QString name(const QXmlStreamAttributes& attributes) const
    {
        const QString result = identifier(required(attributes, "name"), "name");
        // m_names holds every band and object name read so far, so a text can't share a name with
        // a band or a shape.
        if (m_names.contains(result))
            fail(QStringLiteral("The name %1 is used twice").arg(result));
        return result;
    }

    double number(const QString& text, const char* what, double minimum, double maximum) const
    {
        bool ok = false;
        // The C locale fixes the decimal point, so "12.5" reads the same on any system and "12,5"
        // fails; isfinite refuses inf and nan.
        const double value = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(value) || value < minimum || value > maximum)
            fail(QStringLiteral("\"%1\" is not a number from %2 to %3 for %4")
                     .arg(text)
                     .arg(minimum)
                     .arg(maximum)
                     .arg(QLatin1String(what)));
        return value;
    }

    double number(const QXmlStreamAttributes& attributes, const char* name, double minimum, double maximum,
                  std::optional<double> fallback = std::nullopt) const
    {
        // The fallback applies only when the attribute is absent; without a fallback, required()
        // makes a missing attribute an error. A present value is always range-checked.
        if (fallback && !attributes.hasAttribute(QLatin1String(name)))
            return *fallback;
        return number(required(attributes, name), name, minimum, maximum);
    }

    std::vector<double> numbers(const QString& text, const char* what, double minimum, double maximum) const
    {
        std::vector<double> result;
        // Values are separated by spaces; repeated spaces give no empty parts.
        for (const QString& part : text.split(u' ', Qt::SkipEmptyParts))
            result.push_back(number(part, what, minimum, maximum));
        return result;
    }

    bool flag(const QXmlStreamAttributes& attributes, const char* name, bool fallback) const
    {
        if (!attributes.hasAttribute(QLatin1String(name)))
            return fallback;
        const QStringView value = attributes.value(QLatin1String(name));
        // Only the exact lowercase words are accepted; "True" or "1" fail.
        if (value == QLatin1String("true"))
            return true;
        if (value == QLatin1String("false"))
            return false;
        fail(QStringLiteral("\"%1\" must be true or false, not \"%2\"").arg(QLatin1String(name), value));
    }

    QColor colour(const QXmlStreamAttributes& attributes, const char* name) const
    {
        // An absent colour gives an invalid QColor, which the objects take to mean no colour.
        if (!attributes.hasAttribute(QLatin1String(name)))
            return {};
        // Exactly six hex digits after #, with no alpha and no colour names.
        static const QRegularExpression Syntax(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        const QString text = attributes.value(QLatin1String(name)).toString();
        if (!Syntax.match(text).hasMatch())
            fail(QStringLiteral("\"%1\" is not a colour #RRGGBB for %2").arg(text, QLatin1String(name)));
        return QColor(text);
    }

    QString family(const QXmlStreamAttributes& attributes, const char* name) const
    {
        const QString text = attributes.value(QLatin1String(name)).toString().trimmed();
        // The trimmed family must have 1 to 64 characters.
        if (text.isEmpty() || text.size() > 64)
            fail(QStringLiteral("\"%1\" is not a font family").arg(text));
        return text;
    }

    QChar separator(const QXmlStreamAttributes& attributes) const
    {
        if (!attributes.hasAttribute(QLatin1String("decimal-separator")))
            return u'.';
        const QString text = attributes.value(QLatin1String("decimal-separator")).toString();
        if (text.size() != 1)
            fail(QStringLiteral("The decimal separator must be one character, not \"%1\"").arg(text));
        return text.at(0);
    }

    void readPage()
    {
        const QXmlStreamAttributes a =
            attributes({"name", "width", "height", "margins", "columns", "column-width", "column-positions"});
        PageSetup& page = m_result.page;
        page.name = optionalName(a, "name");
        // Each side defaults to A4, 210 × 297 mm, and must lie between 10 and 2000 mm.
        page.size =
            QSizeF(number(a, "width", 10, MaxPageSide, 210), number(a, "height", 10, MaxPageSide, 297));
        if (a.hasAttribute(QLatin1String("margins"))) {
            const std::vector<double> m =
                numbers(a.value(QLatin1String("margins")).toString(), "margins", 0, MaxPageSide);
            if (m.size() != 1 && m.size() != 4)
                fail(QStringLiteral("margins are one number or four (left top right bottom)"));
            // One number sets all four margins; four go left, top, right, bottom. "5" gives 5 mm
            // all round, and "5 10" fails because it has two numbers.
            page.margins =
                m.size() == 1 ? QMarginsF(m[0], m[0], m[0], m[0]) : QMarginsF(m[0], m[1], m[2], m[3]);
        }
        const QRectF printable = page.printableRect();
        // At least 1 mm must remain each way; a 210 mm page with margins of 105 mm leaves 0 and
        // fails.
        if (printable.width() < 1 || printable.height() < 1)
            fail(QStringLiteral("The margins leave no room on the page"));
        const int columns = static_cast<int>(number(a, "columns", 1, MaxColumns, 1));
        // The value is read again and compared with its truncation, so "2.5" (2 against 2.5)
        // fails.
        if (columns != number(a, "columns", 1, MaxColumns, 1))
            fail(QStringLiteral("columns must be a whole number"));
        // An explicit width must lie between 1 mm and the printable width; the default, for
        // example 190 / 3 = 63.33 mm, is returned unchecked, hence the test that follows.
        page.columnWidth = number(a, "column-width", 1, printable.width(), printable.width() / columns);
        // The width that the columns share out when none is given has the same lower bound.
        if (page.columnWidth < 1)
            fail(QStringLiteral("%1 columns in %2 mm make columns narrower than 1 mm")
                     .arg(columns)
                     .arg(printable.width()));
        // Explicit positions each lie within the printable width, measured from the left margin.
        if (a.hasAttribute(QLatin1String("column-positions"))) {
            page.columnPositions = numbers(a.value(QLatin1String("column-positions")).toString(),
                                           "column-positions", 0, printable.width());
        } else {
            page.columnPositions.clear();
            // Without positions the columns sit side by side from 0: three columns of 63.33 mm
            // start at 0, 63.33 and 126.67.
            for (int i = 0; i < columns; ++i)
                page.columnPositions.push_back(i * page.columnWidth);
        }
        // Explicit positions must number exactly as many as the columns.
        if (page.columns() != columns)
            fail(QStringLiteral("%1 columns need %1 column positions").arg(columns));
        // The 0.01 mm slack absorbs rounding, so the last default column (126.67 + 63.33) still
        // counts as fitting in 190 mm.
        for (double position : page.columnPositions)
            if (position + page.columnWidth > printable.width() + 0.01)
                fail(QStringLiteral("A column at %1 mm doesn't fit in the printable width").arg(position));
        // Any child element fails; the loop ends on </page>.
        while (nextChild())
            fail(QStringLiteral("<page> has no children"));
    }

    int bandReference(const QXmlStreamAttributes& attributes, const char* name) const
    {
        const QString target = required(attributes, name);
        // Only bands already appended are searched, so a reference to a later band, or to the band
        // itself, fails.
        const int index = m_result.indexOf(target);
        if (index < 0)
            fail(QStringLiteral("%1 names %2, which is not a band before it")
                     .arg(QLatin1String(name), target));
        return index;
    }

    void readBand()
    {
        const QXmlStreamAttributes a = attributes(
            {"name", "kind", "height", "data", "master", "footer-of", "needs-detail-rows", "on-first-page"});
        Band band;
        band.name = name(a);
        const QString kind = required(a, "kind");
        if (!bandKinds().contains(kind))
            fail(QStringLiteral("\"%1\" is not a kind of band").arg(kind));
        band.kind = bandKinds().value(kind);
        // The height is required and lies between 0 and the printable height of the page read
        // before.
        band.height = number(a, "height", 0, m_result.page.printableRect().height());

        const bool data = band.isData();
        const bool single = band.kind == BandKind::ReportTitle || band.kind == BandKind::PageHeader ||
                            band.kind == BandKind::PageFooter;
        // Title, page header and page footer may each appear once.
        if (single && m_result.bandOf(band.kind) >= 0)
            fail(QStringLiteral("A template has only one band of kind %1").arg(kind));
        // The data attribute is required on data bands and refused on all others.
        if (data != a.hasAttribute(QLatin1String("data")))
            fail(data ? QStringLiteral("A data band needs \"data\"")
                      : QStringLiteral("Only data bands have \"data\""));
        if (data)
            band.dataLink = identifier(a.value(QLatin1String("data")).toString(), "a data link");

        const bool hasMaster = band.kind == BandKind::DetailData || band.kind == BandKind::SubdetailData;
        if (hasMaster != a.hasAttribute(QLatin1String("master")))
            fail(hasMaster ? QStringLiteral("A detail band needs \"master\"")
                           : QStringLiteral("Only detail bands have \"master\""));
        if (hasMaster) {
            band.master = bandReference(a, "master");
            // A detail band hangs under a master band and a sub-detail band under a detail band.
            const BandKind above =
                band.kind == BandKind::DetailData ? BandKind::MasterData : BandKind::DetailData;
            if (m_result.bands[band.master].kind != above)
                fail(QStringLiteral("The master of %1 must be a %2 band")
                         .arg(band.name, bandKinds().key(above)));
        }

        const bool footer = band.kind == BandKind::Footer;
        if (footer != a.hasAttribute(QLatin1String("footer-of")))
            fail(footer ? QStringLiteral("A footer needs \"footer-of\"")
                        : QStringLiteral("Only footers have \"footer-of\""));
        if (footer) {
            band.footerOf = bandReference(a, "footer-of");
            if (!m_result.bands[band.footerOf].isData())
                fail(QStringLiteral("A footer belongs to a data band"));
            // A data band gets at most one footer, which is what Template::footerOf relies on.
            if (m_result.footerOf(band.footerOf) >= 0)
                fail(QStringLiteral("%1 has a footer already").arg(m_result.bands[band.footerOf].name));
        }

        if (!data && a.hasAttribute(QLatin1String("needs-detail-rows")))
            fail(QStringLiteral("Only data bands have \"needs-detail-rows\""));
        band.needsDetailRows = flag(a, "needs-detail-rows", false);
        if (band.kind != BandKind::PageHeader && a.hasAttribute(QLatin1String("on-first-page")))
            fail(QStringLiteral("Only the page header has \"on-first-page\""));
        // Defaults to true, and only the page header may set it.
        band.onFirstPage = flag(a, "on-first-page", true);

        // The band's name is registered before its objects are read, so none of them can reuse it.
        m_names.insert(band.name);
        while (nextChild())
            band.objects.push_back(readObject());
        // The band is appended only after its objects, so a band can be referenced only by bands
        // that follow it.
        m_result.bands.push_back(std::move(band));
    }

    ReportObject readObject()
    {
        if (m_xml.name() == QLatin1String("text"))
            return readText();
        if (m_xml.name() == QLatin1String("shape"))
            return readShape();
        if (m_xml.name() == QLatin1String("line"))
            return readLine();
        fail(QStringLiteral("<%1> is not an object of a band").arg(m_xml.name()));
    }

    QRectF box(const QXmlStreamAttributes& a) const
    {
        const double side = MaxPageSide;
        // Position and size are all required: x and y from -2000 to 2000 mm, width and height from
        // 0 to 2000.
        return QRectF(number(a, "x", -side, side), number(a, "y", -side, side), number(a, "width", 0, side),
                      number(a, "height", 0, side));
    }

    TextObject readText()
    {
        const QXmlStreamAttributes a =
            attributes({"name",       "x",     "y",      "width",  "height", "font",
                        "size",       "style", "colour", "align",  "valign", "wrap",
                        "auto-width", "field", "date",   "printf", "number", "decimal-separator",
                        "fill",       "frame"});
        TextObject text;
        text.name = name(a);
        text.box = box(a);
        text.font.family = a.hasAttribute(QLatin1String("font")) ? family(a, "font") : m_defaultFamily;
        // Ten points when no size is given.
        text.font.pointSize = number(a, "size", MinFontSize, MaxFontSize, 10);
        readStyle(a, text.font);
        if (a.hasAttribute(QLatin1String("colour")))
            text.font.colour = colour(a, "colour");
        text.horizontal = alignment(
            a, "align", {{"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}});
        text.vertical = alignment(
            a, "valign", {{"top", Qt::AlignTop}, {"center", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}});
        text.wordWrap = flag(a, "wrap", true);
        text.autoWidth = flag(a, "auto-width", false);
        text.fill = colour(a, "fill");
        text.frame = frame(a);
        readFormat(a, text.format);
        // "orders.TOTAL" binds link orders to field TOTAL; the link part can't contain a dot, so
        // "a.b.c" gives link a and field "b.c". The field may not contain spaces or quotes.
        if (a.hasAttribute(QLatin1String("field"))) {
            static const QRegularExpression Syntax(
                QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\.([^\\s\"]+)$"));
            const QString field = a.value(QLatin1String("field")).toString();
            const QRegularExpressionMatch match = Syntax.match(field);
            if (!match.hasMatch())
                fail(QStringLiteral("field \"%1\" must name a data link and a field: link.FIELD").arg(field));
            text.boundLink = match.captured(1);
            text.boundField = match.captured(2);
        }
        // Registered before the content is read, after all of the attributes have passed.
        m_names.insert(text.name);

        QString content;
        // Character tokens, whitespace included, are joined in order; comments pass through
        // checkToken and any child element fails.
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Characters) {
                content += m_xml.text();
            } else if (token == QXmlStreamReader::EndElement) {
                // Since child elements fail, the first end element is the object's own </text>.
                break;
            } else if (token == QXmlStreamReader::StartElement) {
                fail(QStringLiteral("A <text> holds text only"));
            } else {
                checkToken(token);
            }
        }
        // A loop that ended without </text> stopped on a parser error, which is reported here.
        checkParser();
        try {
            text.text = TextExpression::parse(content);
        } catch (const Error& error) {
            // Expression errors are given the object's name and the reader's position, which lies
            // after </text>.
            fail(QStringLiteral("%1: %2").arg(text.name, error.message()));
        }
        return text;
    }

    void readStyle(const QXmlStreamAttributes& a, TemplateFont& font) const
    {
        if (!a.hasAttribute(QLatin1String("style")))
            return;
        for (const QString& word :
             a.value(QLatin1String("style")).toString().split(u' ', Qt::SkipEmptyParts)) {
            // Words combine, so "bold italic" sets both; repeating a word changes nothing.
            if (word == QLatin1String("bold"))
                font.bold = true;
            else if (word == QLatin1String("italic"))
                font.italic = true;
            else
                fail(QStringLiteral("\"%1\" is not a font style (bold, italic)").arg(word));
        }
    }

    Qt::Alignment alignment(const QXmlStreamAttributes& a, const char* name,
                            std::initializer_list<std::pair<const char*, Qt::Alignment>> choices) const
    {
        if (!a.hasAttribute(QLatin1String(name)))
            return choices.begin()->second;
        const QStringView value = a.value(QLatin1String(name));
        for (const auto& [text, alignment] : choices)
            if (value == QLatin1String(text))
                return alignment;
        fail(QStringLiteral("\"%1\" is not a choice of %2").arg(value, QLatin1String(name)));
    }

    FrameEdges frame(const QXmlStreamAttributes& a) const
    {
        FrameEdges edges;
        if (!a.hasAttribute(QLatin1String("frame")))
            return edges;
        for (const QString& word :
             a.value(QLatin1String("frame")).toString().split(u' ', Qt::SkipEmptyParts)) {
            if (word == QLatin1String("left"))
                edges |= FrameEdge::Left;
            else if (word == QLatin1String("top"))
                edges |= FrameEdge::Top;
            else if (word == QLatin1String("right"))
                edges |= FrameEdge::Right;
            else if (word == QLatin1String("bottom"))
                edges |= FrameEdge::Bottom;
            else if (word == QLatin1String("all"))
                edges = FrameEdge::Left | FrameEdge::Top | FrameEdge::Right | FrameEdge::Bottom;
            else
                fail(QStringLiteral("\"%1\" is not an edge of a frame (left, top, right, bottom, all)")
                         .arg(word));
        }
        return edges;
    }

    void readFormat(const QXmlStreamAttributes& a, ValueFormat& format) const
    {
        const bool date = a.hasAttribute(QLatin1String("date"));
        const bool printf = a.hasAttribute(QLatin1String("printf"));
        const bool number = a.hasAttribute(QLatin1String("number"));
        // At most one of date, printf and number may be given.
        if (int(date) + int(printf) + int(number) > 1)
            fail(QStringLiteral("A text has one format: date, printf or number"));
        if (date && a.hasAttribute(QLatin1String("decimal-separator")))
            fail(QStringLiteral("A date has no decimal separator"));
        // A separator is accepted only with a printf or number format.
        if (!date && !printf && !number && a.hasAttribute(QLatin1String("decimal-separator")))
            fail(QStringLiteral("A decimal separator belongs to a printf or number format"));
        try {
            if (date)
                format = ValueFormat::date(a.value(QLatin1String("date")).toString());
            else if (printf)
                format = ValueFormat::printf(a.value(QLatin1String("printf")).toString(), separator(a));
            else if (number)
                format = ValueFormat::number(a.value(QLatin1String("number")).toString(), separator(a));
        } catch (const Error& error) {
            // Errors from ValueFormat are thrown again with the reader's position.
            fail(error.message());
        }
    }

    ShapeObject readShape()
    {
        const QXmlStreamAttributes a =
            attributes({"name", "kind", "x", "y", "width", "height", "fill", "radius"});
        ShapeObject shape;
        shape.name = name(a);
        const QString kind = required(a, "kind");
        if (kind == QLatin1String("rectangle"))
            shape.kind = ShapeKind::Rectangle;
        else if (kind == QLatin1String("round-rectangle"))
            shape.kind = ShapeKind::RoundRectangle;
        else
            fail(QStringLiteral("\"%1\" is not a kind of shape (rectangle, round-rectangle)").arg(kind));
        shape.box = box(a);
        shape.fill = colour(a, "fill");
        // A plain rectangle refuses a radius, though it still receives the default 1.0 below.
        if (shape.kind != ShapeKind::RoundRectangle && a.hasAttribute(QLatin1String("radius")))
            fail(QStringLiteral("Only a round rectangle has a radius"));
        shape.cornerRadius = number(a, "radius", 0, MaxPageSide, 1.0);
        m_names.insert(shape.name);
        while (nextChild())
            fail(QStringLiteral("<shape> has no children"));
        return shape;
    }

    LineObject readLine()
    {
        const QXmlStreamAttributes a = attributes({"name", "x", "y", "width", "height"});
        LineObject line;
        line.name = name(a);
        const double side = MaxPageSide;
        line.from = QPointF(number(a, "x", -side, side), number(a, "y", -side, side));
        // The end point is the start plus width and height, which default to 0 and may be
        // negative: x 10, y 5, width -3 ends at (7, 5).
        line.to =
            line.from + QPointF(number(a, "width", -side, side, 0), number(a, "height", -side, side, 0));
        m_names.insert(line.name);
        while (nextChild())
            fail(QStringLiteral("<line> has no children"));
        return line;
    }

    // What can only be told once every band is read.
    void checkWhole() const
    {
        // A master band comes before its detail bands, so whether it has any can only be told once
        // every band is read.
        for (size_t i = 0; i < m_result.bands.size(); ++i) {
            const Band& band = m_result.bands[i];
            if (band.needsDetailRows && m_result.detailBands(static_cast<int>(i)).empty())
                throw TemplateError(
                    QStringLiteral("%1 needs detail rows but has no detail band").arg(band.name));
        }
    }

    QXmlStreamReader m_xml;
    bool m_empty;
    Template m_result;
    QString m_defaultFamily;
    QSet<QString> m_names;
};

} // namespace

Template TemplateReader::readFile(const QString& path)
{
    QFile file(path);
    // An unopenable file reports position 0, 0 along with the path.
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("can't be read: %1").arg(file.errorString()), 0, 0, path);
    try {
        return read(file.readAll());
    } catch (const TemplateError& error) {
        // Errors from parsing are thrown again with the file's path added.
        throw error.inFile(path);
    }
}

Template TemplateReader::read(const QByteArray& xml)
{
    return Reader(xml).read();
}

} // namespace report
