// velmar-db export dwca on a copy of the demo collection with a few rows of the test's own: the
// archive's descriptor against its files, the links between the files, the IDs, what the
// database holds against what the archive says, and two exports of the same data.

#include "DemoDatabase.h"
#include "SqlProbe.h"
#include "ToolRun.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

namespace {

// A tab-separated file parsed as its header line and the rows below it. Fields are split only at
// tabs, so a value holding a tab or a line break would shift or split a row.
struct Table
{
    QStringList header;
    QList<QStringList> rows;

    // Returns -1 when the header has no such column.
    qsizetype column(const QString& name) const { return header.indexOf(name); }
    // Gives one entry per row. QStringList::value returns an empty string for an index of -1 or
    // past a short row, so a missing column gives empty strings rather than a crash. For example,
    // header {eventID, parentEventID} with row {"a"} gives {""} for parentEventID.
    QStringList values(const QString& name) const
    {
        QStringList out;
        const qsizetype c = column(name);
        for (const QStringList& row : rows)
            out << row.value(c);
        return out;
    }
};

Table readTable(const QByteArray& text)
{
    Table table;
    // "a\tb\nx\ty\n" splits into {"a\tb", "x\ty", ""}. The empty tail from the final line break is
    // dropped, so the result is header {a, b} and one row {x, y}. Empty input leaves both the
    // header and the rows empty.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = QString::fromUtf8(lines[i]).split(u'\t');
        if (i == 0)
            table.header = fields;
        else
            table.rows << fields;
    }
    return table;
}

// One core or extension element of meta.xml. idIndex stays -1 when the element has no id or coreid
// child.
struct MetaTable
{
    QString rowType;
    QString location;
    int idIndex = -1;
    QMap<int, QString> terms; // index -> term URI
};

// Each location, id, coreid or field element is given to the table opened last, so elements met
// before the first core or extension are ignored. error must point to a string, and it is written
// only when the parser fails.
QList<MetaTable> readMeta(const QByteArray& xml, QString* error)
{
    QList<MetaTable> tables;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        const auto attributes = reader.attributes();
        if (name == u"core" || name == u"extension")
            tables.append(MetaTable{attributes.value(QStringLiteral("rowType")).toString(), {}, -1, {}});
        else if (name == u"location" && !tables.isEmpty())
            tables.last().location = reader.readElementText();
        else if ((name == u"id" || name == u"coreid") && !tables.isEmpty())
            tables.last().idIndex = attributes.value(QStringLiteral("index")).toInt();
        else if (name == u"field" && !tables.isEmpty())
            tables.last().terms.insert(attributes.value(QStringLiteral("index")).toInt(),
                                       attributes.value(QStringLiteral("term")).toString());
    }
    // A parse error still returns the tables read up to that point; the caller checks error first.
    if (reader.hasError())
        *error = reader.errorString();
    return tables;
}

// The bounding box and dates that eml.xml states.
QMap<QString, QString> emlValues(const QByteArray& xml)
{
    QMap<QString, QString> values;
    QXmlStreamReader reader(xml);
    // Remembers whether beginDate or endDate was opened last, so the calendarDate inside it is
    // stored under that name. A calendarDate before either would be stored under an empty key.
    QString inside;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        if (name == QLatin1String("beginDate") || name == QLatin1String("endDate")) {
            inside = name;
        } else if (name == QLatin1String("calendarDate")) {
            values.insert(inside, reader.readElementText());
        } else if (name.endsWith(QLatin1String("BoundingCoordinate")) || name == QLatin1String("title") ||
                   name == QLatin1String("pubDate")) {
            values.insert(name, reader.readElementText());
        }
    }
    return values;
}

// Data file headers hold bare term names. Each is appended to this prefix to compare it with the
// term URIs in meta.xml.
const QString dwc = QStringLiteral("http://rs.tdwg.org/dwc/terms/");

} // namespace

// initTestCase adds rows and exports the archive twice. Every other slot only reads m_first,
// m_second and the database, so no slot changes what the others see.
class TestDwca : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void metaDescribesEveryFile();
    void idsAreUniqueAndLinked();
    void twoExportsAreEqualButForTheDay();
    void archiveFollowsTheDatabase();
    void zeroCountIsAbsentAndNotesKeepTheirText();
    void numbersAreWrittenAsStored();
    void selectsSurveyAndDates();

private:
    // A file missing from the archive reads as an empty table.
    Table table(const QString& file) const { return readTable(m_first.value(file)); }
    QVariant sql(const QString& statement) const { return sqlprobe::value(m_db->params(), statement); }

    std::unique_ptr<DemoDatabase> m_db;
    // Maps each file name in the first archive to its bytes; m_second holds the same for the
    // second export.
    QMap<QString, QByteArray> m_first;
    QMap<QString, QByteArray> m_second;
    // IDs of the two PLANKTON rows inserted in initTestCase. Later slots look up their occurrences
    // by these IDs.
    int m_zeroCount = 0;
    int m_sumCount = 0;
};

void TestDwca::initTestCase()
{
    m_db = std::make_unique<DemoDatabase>();
    const fb::ConnectionParams& db = m_db->params();
    // A zero count, a note over two lines in Cyrillic, and a sub-taxon count stored under an
    // earlier taxon of its count, which says nothing about the count as it is now.
    sqlprobe::execute(
        db, QStringLiteral("INSERT INTO PLANKTON (SAMPLE, TAXON, ABUNDANCE, BIOMASS) VALUES (1, 40, 0, 0)"));
    // MAX(ID), read right after the insert, is taken as the new row's ID.
    m_zeroCount = sql(QStringLiteral("SELECT MAX(ID) FROM PLANKTON")).toInt();
    // The detail names PARENT_TAXON 1 while its count has TAXON 40. It therefore fails the join in
    // archiveFollowsTheDatabase, and its occurrence must be absent.
    sqlprobe::execute(
        db,
        QStringLiteral("INSERT INTO DETAILS_PL (PARENT, PARENT_TAXON, TAXON, ABUNDANCE, BIOMASS) "
                       "VALUES (?, 1, 10010, 5, 0.5)"),
        {m_zeroCount});
    // Values that carry a double's rounding noise, as a sum of sub-taxon counts does.
    sqlprobe::execute(
        db, QStringLiteral("INSERT INTO PLANKTON (SAMPLE, TAXON, ABUNDANCE, BIOMASS) VALUES (2, 40, ?, ?)"),
        {0.1 + 0.2, 1.1 * 3});
    // The row just inserted holds 0.1 + 0.2 and 1.1 * 3. In binary doubles these are
    // 0.30000000000000004 and 3.3000000000000003, which numbersAreWrittenAsStored expects to
    // appear as 0.3 and 3.3.
    m_sumCount = sql(QStringLiteral("SELECT MAX(ID) FROM PLANKTON")).toInt();
    // The comment holds a line break and a tab. Either, written raw, would break the tab-separated
    // event rows; the zero-count slot expects each to come out as a space.
    sqlprobe::execute(db, QStringLiteral("UPDATE SAMPLES_PL SET COMMENTS = ? WHERE ID = 1"),
                      {QString::fromUtf8("Пробы взяты\nв шторм\tночью")});

    const QString first = m_db->dirPath() + QStringLiteral("/first.zip");
    const QString second = m_db->dirPath() + QStringLiteral("/second.zip");
    // A failing QVERIFY returns from initTestCase, so a failed first export skips the second, and
    // QtTest then runs no other slot.
    for (const QString& out : {first, second}) {
        const toolrun::Result run =
            toolrun::velmarDb({QStringLiteral("export"), QStringLiteral("dwca"), m_db->path(), out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("events")));
    }
    // Unpacked, every file is readable by whoever gets the archive.
    const QMap<QString, int> modes = toolrun::unzipModes(first);
    QCOMPARE(modes.size(), 5);
    for (auto it = modes.constBegin(); it != modes.constEnd(); ++it)
        QVERIFY2(it.value() == 0644, qPrintable(it.key() + QStringLiteral(" %1").arg(it.value(), 0, 8)));
    m_first = toolrun::unzip(first);
    m_second = toolrun::unzip(second);
    // QMap keys come back sorted, hence the alphabetical list.
    QCOMPARE(m_first.keys(), (QStringList{QStringLiteral("eml.xml"), QStringLiteral("event.txt"),
                                          QStringLiteral("extendedmeasurementorfact.txt"),
                                          QStringLiteral("meta.xml"), QStringLiteral("occurrence.txt")}));
}

void TestDwca::metaDescribesEveryFile()
{
    QString error;
    const QList<MetaTable> tables = readMeta(m_first.value(QStringLiteral("meta.xml")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The order is the core Event table first, then the Occurrence and ExtendedMeasurementOrFact
    // extensions.
    QCOMPARE(tables.size(), 3);
    QCOMPARE(tables[0].rowType, dwc + QStringLiteral("Event"));
    QCOMPARE(tables[1].rowType, dwc + QStringLiteral("Occurrence"));
    QCOMPARE(tables[2].rowType, QStringLiteral("http://rs.iobis.org/obis/terms/ExtendedMeasurementOrFact"));
    for (const MetaTable& meta : tables) {
        QVERIFY2(m_first.contains(meta.location), qPrintable(meta.location));
        // Every file keeps its ID in column 0, and column 0 is eventID. The extensions thus link
        // to the core by eventID.
        QCOMPARE(meta.idIndex, 0);
        QCOMPARE(meta.terms.value(0), dwc + QStringLiteral("eventID"));
        const Table data = table(meta.location);
        // The header names the terms in the descriptor's order, and every row has one value each.
        QCOMPARE(data.header.size(), meta.terms.size());
        for (int i = 0; i < data.header.size(); ++i)
            QCOMPARE(dwc + data.header[i], meta.terms.value(i));
        QVERIFY(!data.rows.isEmpty());
        for (const QStringList& row : data.rows)
            QVERIFY2(row.size() == meta.terms.size(), qPrintable(meta.location + u' ' + row.join(u'|')));
    }
}

void TestDwca::idsAreUniqueAndLinked()
{
    const Table events = table(QStringLiteral("event.txt"));
    const Table occurrences = table(QStringLiteral("occurrence.txt"));
    const Table measurements = table(QStringLiteral("extendedmeasurementorfact.txt"));
    // True only without duplicates. For {a, b, a} the set has 2 members against 3 list entries.
    const auto unique = [](const QStringList& ids) {
        return QSet<QString>(ids.begin(), ids.end()).size() == ids.size();
    };
    QVERIFY(unique(events.values(QStringLiteral("eventID"))));
    QVERIFY(unique(occurrences.values(QStringLiteral("occurrenceID"))));
    QVERIFY(unique(measurements.values(QStringLiteral("measurementID"))));

    const QStringList eventList = events.values(QStringLiteral("eventID"));
    const QSet<QString> eventIds(eventList.begin(), eventList.end());
    const QStringList occurrenceList = occurrences.values(QStringLiteral("occurrenceID"));
    const QSet<QString> occurrenceIds(occurrenceList.begin(), occurrenceList.end());
    for (const QString& parent : events.values(QStringLiteral("parentEventID")))
        QVERIFY2(parent.isEmpty() || eventIds.contains(parent), qPrintable(parent));
    for (const QString& id : occurrences.values(QStringLiteral("eventID")))
        QVERIFY2(eventIds.contains(id), qPrintable(id));
    for (const QString& id : measurements.values(QStringLiteral("eventID")))
        QVERIFY2(eventIds.contains(id), qPrintable(id));
    for (const QString& id : measurements.values(QStringLiteral("occurrenceID")))
        QVERIFY2(id.isEmpty() || occurrenceIds.contains(id), qPrintable(id));
}

void TestDwca::twoExportsAreEqualButForTheDay()
{
    QCOMPARE(m_second.keys(), m_first.keys());
    for (auto it = m_first.constBegin(); it != m_first.constEnd(); ++it) {
        QByteArray a = it.value();
        QByteArray b = m_second.value(it.key());
        if (it.key() == QLatin1String("eml.xml")) {
            // pubDate is removed from both copies because two runs may fall on different days.
            // Every other byte of every file must match. Being static, the expression is compiled
            // once.
            static const QRegularExpression day(QStringLiteral("<pubDate>[^<]*</pubDate>"));
            a = QString::fromUtf8(a).remove(day).toUtf8();
            b = QString::fromUtf8(b).remove(day).toUtf8();
        }
        QVERIFY2(a == b, qPrintable(it.key()));
    }
}

void TestDwca::archiveFollowsTheDatabase()
{
    const Table events = table(QStringLiteral("event.txt"));
    const Table occurrences = table(QStringLiteral("occurrence.txt"));
    // Each plankton visit, plankton sample and benthos sample is one event. RDB$DATABASE has a
    // single row, so the subselects come back as one value.
    const int visitsAndSamples = sql(QStringLiteral("SELECT (SELECT COUNT(*) FROM STATIONS_P) + "
                                                    "(SELECT COUNT(*) FROM SAMPLES_PL) + "
                                                    "(SELECT COUNT(*) FROM SAMPLES_BE) FROM RDB$DATABASE"))
                                     .toInt();
    QCOMPARE(events.rows.size(), visitsAndSamples);
    // Counts, and the sub-taxon counts that hold a value under their count's present taxon.
    const int counts =
        sql(QStringLiteral("SELECT (SELECT COUNT(*) FROM PLANKTON) + (SELECT COUNT(*) FROM BENTHOS) + "
                           "(SELECT COUNT(*) FROM DETAILS_PL D JOIN PLANKTON P ON P.ID = D.PARENT "
                           " AND P.TAXON = D.PARENT_TAXON "
                           " WHERE D.ABUNDANCE IS NOT NULL OR D.BIOMASS IS NOT NULL) FROM RDB$DATABASE"))
            .toInt();
    // The detail inserted in initTestCase has a PARENT_TAXON that differs from its count's TAXON,
    // so the join drops it from this total.
    QCOMPARE(occurrences.rows.size(), counts);

    // A layer hangs under its visit, a sub-layer under its layer.
    const qsizetype id = events.column(QStringLiteral("eventID"));
    const qsizetype parent = events.column(QStringLiteral("parentEventID"));
    // eventID to parentEventID, taken from the archive's event rows.
    QHash<QString, QString> parentOf;
    for (const QStringList& row : events.rows)
        parentOf.insert(row[id], row[parent]);
    const QList<QVariantList> layers =
        sqlprobe::rows(m_db->params(), QStringLiteral("SELECT ID, STATION, PARENT FROM SAMPLES_PL"));
    for (const QVariantList& layer : layers) {
        // A layer with PARENT NULL hangs under its visit, taken from STATION; otherwise it hangs
        // under the sample numbered PARENT. Row (7, 3, NULL) expects the visit ID built from 3,
        // and row (8, 3, 7) the sample ID built from 7.
        const QString expected = layer[2].isNull()
                                     ? QStringLiteral("velmar:pl:visit:%1").arg(layer[1].toInt())
                                     : QStringLiteral("velmar:pl:sample:%1").arg(layer[2].toInt());
        // A sample missing from the archive gives an empty string here and fails.
        QCOMPARE(parentOf.value(QStringLiteral("velmar:pl:sample:%1").arg(layer[0].toInt())), expected);
    }

    // The stated coverage is that of the events.
    const QList<QVariantList> box = sqlprobe::rows(
        m_db->params(),
        QStringLiteral("SELECT MIN(C.LAT_DEG + C.LAT_MIN / 60e0), MAX(C.LAT_DEG + C.LAT_MIN / 60e0), "
                       "MIN(C.LON_DEG + C.LON_MIN / 60e0), MAX(C.LON_DEG + C.LON_MIN / 60e0), "
                       "MIN(S.D), MAX(S.D) FROM COORDINATES C JOIN ("
                       "SELECT STATION, ST_CHAR, \"DATE\" AS D FROM STATIONS_P UNION ALL "
                       "SELECT STATION, ST_CHAR, \"DATE\" FROM SAMPLES_BE) S "
                       "ON S.STATION = C.STATION AND S.ST_CHAR = C.ST_CHAR"));
    // box has one row of aggregates. Positions are degrees plus minutes / 60, and 60e0 forces a
    // floating division: 45° 30' gives 45.5. Dates come from visits and benthos samples, counted
    // only where a COORDINATES row matches both STATION and ST_CHAR.
    const QMap<QString, QString> eml = emlValues(m_first.value(QStringLiteral("eml.xml")));
    // A missing value converts to 0.0 and fails the comparison; QCOMPARE on doubles allows for
    // rounding.
    QCOMPARE(eml.value(QStringLiteral("southBoundingCoordinate")).toDouble(), box[0][0].toDouble());
    QCOMPARE(eml.value(QStringLiteral("northBoundingCoordinate")).toDouble(), box[0][1].toDouble());
    QCOMPARE(eml.value(QStringLiteral("westBoundingCoordinate")).toDouble(), box[0][2].toDouble());
    QCOMPARE(eml.value(QStringLiteral("eastBoundingCoordinate")).toDouble(), box[0][3].toDouble());
    // Dates are compared as ISO text, yyyy-MM-dd.
    QCOMPARE(eml.value(QStringLiteral("beginDate")), box[0][4].toDate().toString(Qt::ISODate));
    QCOMPARE(eml.value(QStringLiteral("endDate")), box[0][5].toDate().toString(Qt::ISODate));
    QVERIFY(!eml.value(QStringLiteral("title")).isEmpty());
}

void TestDwca::zeroCountIsAbsentAndNotesKeepTheirText()
{
    const Table occurrences = table(QStringLiteral("occurrence.txt"));
    const QString zero = QStringLiteral("velmar:pl:count:%1").arg(m_zeroCount);
    // The row index is -1 when the count was not exported.
    const qsizetype row = occurrences.values(QStringLiteral("occurrenceID")).indexOf(zero);
    QVERIFY(row >= 0);
    QCOMPARE(occurrences.rows[row][occurrences.column(QStringLiteral("occurrenceStatus"))],
             QStringLiteral("absent"));
    QCOMPARE(occurrences.rows[row][occurrences.column(QStringLiteral("scientificName"))],
             QStringLiteral("Ostracoda"));
    // The inserted zero count must be the only absent occurrence in the archive.
    QCOMPARE(occurrences.values(QStringLiteral("occurrenceStatus")).count(QStringLiteral("absent")), 1);
    // The sub-taxon count stored under another taxon of the count is left out.
    const QString detail = sql(QStringLiteral("SELECT MAX(ID) FROM DETAILS_PL")).toString();
    // MAX(ID) of DETAILS_PL is the detail inserted in initTestCase.
    QVERIFY(!occurrences.values(QStringLiteral("occurrenceID"))
                 .contains(QStringLiteral("velmar:pl:subcount:") + detail));

    const Table measurements = table(QStringLiteral("extendedmeasurementorfact.txt"));
    const qsizetype m =
        measurements.values(QStringLiteral("measurementID")).indexOf(zero + QStringLiteral(":abundance"));
    QVERIFY(m >= 0);
    QCOMPARE(measurements.rows[m][measurements.column(QStringLiteral("measurementValue"))],
             QStringLiteral("0"));
    QCOMPARE(measurements.rows[m][measurements.column(QStringLiteral("measurementUnit"))],
             QString::fromUtf8("ind./m³"));

    const Table events = table(QStringLiteral("event.txt"));
    const qsizetype sample =
        events.values(QStringLiteral("eventID")).indexOf(QStringLiteral("velmar:pl:sample:1"));
    QVERIFY(sample >= 0);
    // The line break and the tab stored in COMMENTS each come out as a single space.
    QCOMPARE(events.rows[sample][events.column(QStringLiteral("eventRemarks"))],
             QString::fromUtf8("Пробы взяты в шторм ночью"));
}

void TestDwca::numbersAreWrittenAsStored()
{
    const Table measurements = table(QStringLiteral("extendedmeasurementorfact.txt"));
    const QString count = QStringLiteral("velmar:pl:count:%1").arg(m_sumCount);
    const QStringList ids = measurements.values(QStringLiteral("measurementID"));
    const qsizetype value = measurements.column(QStringLiteral("measurementValue"));
    const qsizetype abundance = ids.indexOf(count + QStringLiteral(":abundance"));
    const qsizetype biomass = ids.indexOf(count + QStringLiteral(":biomass"));
    QVERIFY(abundance >= 0 && biomass >= 0);
    // The stored 0.1 + 0.2 and 1.1 * 3 must appear as the short decimals 0.3 and 3.3, not with
    // their double rounding noise.
    QCOMPARE(measurements.rows[abundance][value], QStringLiteral("0.3"));
    QCOMPARE(measurements.rows[biomass][value], QStringLiteral("3.3"));
}

void TestDwca::selectsSurveyAndDates()
{
    const QString out = m_db->dirPath() + QStringLiteral("/benthos2010.zip");
    // --benthos limits the export to benthos samples. --from is given as yyyy-MM-dd and --till as
    // dd.MM.yyyy, and the SQL below counts both bounds as included.
    const toolrun::Result run = toolrun::velmarDb({QStringLiteral("export"), QStringLiteral("dwca"),
                                                   m_db->path(), out, QStringLiteral("--benthos"),
                                                   QStringLiteral("--from"), QStringLiteral("2010-01-01"),
                                                   QStringLiteral("--till"), QStringLiteral("31.12.2010")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QMap<QString, QByteArray> archive = toolrun::unzip(out);
    const Table events = readTable(archive.value(QStringLiteral("event.txt")));
    // The count equals the benthos samples of 2010 alone, so no visits and no plankton events are
    // exported.
    QCOMPARE(events.rows.size(),
             sql(QStringLiteral(
                     "SELECT COUNT(*) FROM SAMPLES_BE WHERE \"DATE\" BETWEEN '2010-01-01' AND '2010-12-31'"))
                 .toInt());
    for (const QStringList& row : events.rows) {
        // Column 0 is eventID, as metaDescribesEveryFile requires.
        QVERIFY(row[0].startsWith(QLatin1String("velmar:be:sample:")));
        QVERIFY(row[events.column(QStringLiteral("eventDate"))].startsWith(QLatin1String("2010-")));
    }
    const Table occurrences = readTable(archive.value(QStringLiteral("occurrence.txt")));
    QCOMPARE(occurrences.rows.size(),
             sql(QStringLiteral("SELECT COUNT(*) FROM BENTHOS O JOIN SAMPLES_BE B ON B.ID = O.SAMPLE "
                                "WHERE B.\"DATE\" BETWEEN '2010-01-01' AND '2010-12-31'"))
                 .toInt());
    const Table measurements = readTable(archive.value(QStringLiteral("extendedmeasurementorfact.txt")));
    // The benthos units and the sediment type measurement must appear in the limited archive.
    QVERIFY(measurements.values(QStringLiteral("measurementUnit")).contains(QString::fromUtf8("g/m²")));
    QVERIFY(measurements.values(QStringLiteral("measurementType")).contains(QStringLiteral("sediment type")));
}

QTEST_GUILESS_MAIN(TestDwca)
#include "tst_dwca.moc"
