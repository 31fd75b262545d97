// Field sheets read from memory, with no database: which lines become rows with which values,
// which are named unreadable, and which sheets are refused whole.

#include <FieldSheet.h>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

using exchange::FieldSheet;

// The CSV reader's 48 MB block handed out as memory used before may be: full of line breaks,
// which a read past the sheet's end would take for more lines.
void* operator new[](std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (size == std::size_t(3) << 24)
        std::memset(p, '\n', size);
    return p;
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The whole literal, NUL bytes included.
template <size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// One entry per row read: "line: values joined by |" or "line! error"; or "refused: message".
QStringList rowsOf(const QByteArray& content)
{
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
    return read;
}

// Reads in a thread of its own, so that a reader that never ends fails the test instead of
// hanging it.
QStringList rowsWithin(const QByteArray& content, std::chrono::seconds deadline)
{
    auto promise = std::make_shared<std::promise<QStringList>>();
    std::future<QStringList> rows = promise->get_future();
    std::thread([content, promise] { promise->set_value(rowsOf(content)); }).detach();
    if (rows.wait_for(deadline) != std::future_status::ready)
        return {QStringLiteral("still reading after %1 s").arg(deadline.count())};
    return rows.get();
}

const QString notText = QStringLiteral("it is no text in UTF-8 or CP1251 (a sheet saved as UTF-16 perhaps; "
                                       "save it as CSV in UTF-8).");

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
    QTest::addColumn<QStringList>("rows");

    const QByteArray header = "station,date,depth_from,depth_to,taxon\n";
    QTest::newRow("semicolons, columns in another order")
        << QByteArray("Taxon;Station;Depth_To;Date;Depth_From\r\nMoina mongolica; 32 ;10;2021-05-04;0,5\r\n")
        << QStringList{"2: 32||2021-05-04|0,5|10||||Moina mongolica||"};
    QTest::newRow("only a header, tabs, no line break")
        << QByteArray("station\tdate\tdepth_from\tdepth_to\ttaxon") << QStringList{};
    QTest::newRow("last line without its line break")
        << header + "32,2021-05-04,0,10,1\n32,2021-05-04,10,20,2"
        << QStringList{"2: 32||2021-05-04|0|10||||1||", "3: 32||2021-05-04|10|20||||2||"};
    // The reader took the line for an empty one and left the row out unseen.
    QTest::newRow("NUL starting a line")
        << header + bytes("32,2021-05-04,0,10,1\n\0"
                          "32,2021-05-04,0,10,2\n")
        << QStringList{"refused: sheet.csv holds a NUL character in line 3: " + notText};
    // The reader ended the last value at the NUL.
    QTest::newRow("NUL inside the last value")
        << header + bytes("32,2021-05-04,0,10,Moina\0 mongolica\n")
        << QStringList{"refused: sheet.csv holds a NUL character in line 2: " + notText};
    // The reader stayed on the line and gave the same error row for ever.
    QTest::newRow("line longer than 16 MB")
        << header + QByteArray(17 << 20, 'x') + "\n32,2021-05-04,0,10,1\n"
        << QStringList{"refused: sheet.csv: line 2 is longer than 16 MB; it is no field sheet."};
}

void TestFieldSheet::readsLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QCOMPARE(rowsWithin(content, std::chrono::seconds(20)), rows);
}

QTEST_GUILESS_MAIN(TestFieldSheet)
#include "tst_fieldsheet.moc"
