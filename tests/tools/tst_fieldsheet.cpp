// Field sheets read from memory, with no database: which lines become rows with which values,
// which are named unreadable, and which sheets are refused whole.

#include <FieldSheet.h>
#include <QtTest>
#include <stdexcept>

using exchange::FieldSheet;

namespace {

// The whole literal, NUL bytes included.
template <size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

} // namespace

class TestFieldSheet : public QObject
{
    Q_OBJECT

private slots:
    void readsLines_data();
    void readsLines();
};

void TestFieldSheet::readsLines_data()
{
    QTest::addColumn<QByteArray>("content");
    // One entry per row read: "line: values joined by |" or "line! error"; or "refused: message".
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("semicolons, columns in another order")
        << QByteArray("Taxon;Station;Depth_To;Date;Depth_From\r\nMoina mongolica; 32 ;10;2021-05-04;0,5\r\n")
        << QStringList{"2: 32||2021-05-04|0,5|10||||Moina mongolica||"};
    QTest::newRow("only a header, tabs, no line break")
        << QByteArray("station\tdate\tdepth_from\tdepth_to\ttaxon") << QStringList{};
    // The reader would take the line for an empty one and leave the row out unseen.
    QTest::newRow("NUL starting a line")
        << bytes("station,date,depth_from,depth_to,taxon\n32,2021-05-04,0,10,1\n\0"
                 "32,2021-05-04,0,10,2\n")
        << QStringList{
               "refused: sheet.csv holds a NUL character in line 3: it is no text in UTF-8 or CP1251 (a "
               "sheet saved as UTF-16 perhaps; save it as CSV in UTF-8)."};
    // The reader would end the last value at the NUL.
    QTest::newRow("NUL inside the last value")
        << bytes("station,date,depth_from,depth_to,taxon\n32,2021-05-04,0,10,Moina\0 mongolica\n")
        << QStringList{
               "refused: sheet.csv holds a NUL character in line 2: it is no text in UTF-8 or CP1251 (a "
               "sheet saved as UTF-16 perhaps; save it as CSV in UTF-8)."};
}

void TestFieldSheet::readsLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QStringList read;
    try {
        for (const FieldSheet::Row& row :
             FieldSheet::read(content, FieldSheet::Encoding::Utf8, QStringLiteral("sheet.csv"))) {
            read << (row.error.isEmpty() ? QStringLiteral("%1: %2").arg(row.line).arg(row.values.join(u'|'))
                                         : QStringLiteral("%1! %2").arg(row.line).arg(row.error));
        }
    } catch (const std::runtime_error& e) {
        read << QStringLiteral("refused: ") + QString::fromUtf8(e.what());
    }
    QCOMPARE(read, rows);
}

QTEST_GUILESS_MAIN(TestFieldSheet)
#include "tst_fieldsheet.moc"
