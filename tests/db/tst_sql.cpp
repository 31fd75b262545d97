// Named parameters of statements: where they are found, how they become positional, which ones
// turn into "IS NULL", and what the row lock takes from an update statement.
#include <QTest>
#include <db/ParsedSql.h>

// Data-driven QtTest cases: each _data slot fills a table of rows, and QtTest runs the slot of the
// same name once for each row.
class SqlTest : public QObject
{
    Q_OBJECT

private slots:
    void parameters_data();
    void parameters();
    void nullTests_data();
    void nullTests();
    void isNullRewrite();
    void updateParts();
};

void SqlTest::parameters_data()
{
    // Each row gives a statement, the parameter names ParsedSql should report, and the statement
    // with every parameter replaced by a question mark.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("positional");

    // Unquoted names come back upper-cased (:from_date gives FROM_DATE), while :"YEAR" gives the
    // name without its quotes and is replaced whole by one ?.
    QTest::newRow("plain and quoted")
        << "UPDATE YEARS SET \"YEAR\" = :\"YEAR\", FROM_DATE = :from_date WHERE ID = :OLD_ID"
        << QStringList{"YEAR", "FROM_DATE", "OLD_ID"}
        << "UPDATE YEARS SET \"YEAR\" = ?, FROM_DATE = ? WHERE ID = ?";
    QTest::newRow("quoted name keeps its case")
        << "SELECT 1 FROM T WHERE A = :\"Mixed\"" << QStringList{"Mixed"} << "SELECT 1 FROM T WHERE A = ?";
    // Colons inside single-quoted literals, including one after a doubled quote, are not
    // parameters.
    QTest::newRow("string literal skipped")
        << "SELECT ':NOT' || 'it''s :NOR' FROM T WHERE A = :A" << QStringList{"A"}
        << "SELECT ':NOT' || 'it''s :NOR' FROM T WHERE A = ?";
    QTest::newRow("comments skipped")
        << "SELECT /* :X */ A -- :Y\nFROM T WHERE B = :B /* :Z */" << QStringList{"B"}
        << "SELECT /* :X */ A -- :Y\nFROM T WHERE B = ? /* :Z */";
    QTest::newRow("quoted identifier is no parameter")
        << "SELECT \":A\" FROM T WHERE \"DATE\" BETWEEN :FROM_DATE AND :TILL_DATE"
        << QStringList{"FROM_DATE", "TILL_DATE"} << "SELECT \":A\" FROM T WHERE \"DATE\" BETWEEN ? AND ?";
    // :ID and :id count as one name, so names() lists it once, yet each occurrence gets its own ?,
    // making the list of names shorter than the count of ? marks.
    QTest::newRow("repeated name, one per occurrence")
        << "SELECT 1 FROM T WHERE A = :ID OR B = :id" << QStringList{"ID"}
        << "SELECT 1 FROM T WHERE A = ? OR B = ?";
    // The colon in '12:30' lies inside a string literal, so only :A is taken.
    QTest::newRow("time literal") << "SELECT TIME '12:30' FROM T WHERE A=:A" << QStringList{"A"}
                                  << "SELECT TIME '12:30' FROM T WHERE A=?";
}

void SqlTest::parameters()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QString, positional);
    const db::ParsedSql parsed(sql);
    QCOMPARE(parsed.names(), names);
    QCOMPARE(parsed.positionalSql(), positional);
}

void SqlTest::nullTests_data()
{
    QTest::addColumn<QString>("sql");
    // One flag per parameter in order of occurrence: true where the parameter follows = in a WHERE
    // condition, so that a NULL value could be written as IS NULL.
    QTest::addColumn<QList<bool>>("testable");

    QTest::newRow("where equality") << "SELECT A FROM T WHERE B = :B AND C=:C" << QList<bool>{true, true};
    QTest::newRow("other comparisons stay")
        << "SELECT A FROM T WHERE B <= :B AND C >= :C AND D <> :D AND E != :E AND F BETWEEN :F AND :G"
        << QList<bool>{false, false, false, false, false, false};
    // The SET assignments are not tests even though they use =; only :OLD_ID after WHERE is.
    QTest::newRow("assignments are no tests")
        << "UPDATE T SET A = :A, B = :B WHERE ID = :OLD_ID" << QList<bool>{false, false, true};
    QTest::newRow("inside parentheses of the condition")
        << "SELECT A FROM T WHERE( D BETWEEN :F AND :G ) and ( T.ID = :OLD_ID )"
        << QList<bool>{false, false, true};
    QTest::newRow("insert values") << "INSERT INTO T (A) VALUES (:A)" << QList<bool>{false};
    // The subquery's own WHERE counts as well: both :K and :A are tests.
    QTest::newRow("subquery in the select list")
        << "SELECT (SELECT X FROM U WHERE U.K = :K) FROM T WHERE T.A = :A ORDER BY 1"
        << QList<bool>{true, true};
    // An equality in a JOIN ... ON condition is not taken as a test.
    QTest::newRow("join condition is no where") << "SELECT A FROM T JOIN U ON U.K = :K" << QList<bool>{false};
}

void SqlTest::nullTests()
{
    QFETCH(QString, sql);
    QFETCH(QList<bool>, testable);
    const db::ParsedSql parsed(sql);
    // Checks first that exactly one parameter was found per expected flag, so the loop below stays
    // within params().
    QCOMPARE(parsed.params().size(), size_t(testable.size()));
    for (qsizetype i = 0; i < testable.size(); ++i)
        QVERIFY2(parsed.params()[size_t(i)].nullTestable == testable.at(i), qPrintable(QString::number(i)));
}

void SqlTest::isNullRewrite()
{
    const db::ParsedSql parsed(
        QStringLiteral("SELECT A FROM T WHERE PARENT = :ID\nAND PARENT_TAXON = :TAXON"));
    // Bit i of the mask stands for the i-th parameter: 0b01 rewrites :ID only, 0b11 both, and each
    // rewritten parameter loses its = and becomes IS NULL.
    QCOMPARE(parsed.positionalSql(0b01),
             QStringLiteral("SELECT A FROM T WHERE PARENT IS NULL\nAND PARENT_TAXON = ?"));
    QCOMPARE(parsed.positionalSql(0b11),
             QStringLiteral("SELECT A FROM T WHERE PARENT IS NULL\nAND PARENT_TAXON IS NULL"));
    const db::ParsedSql unspaced(QStringLiteral("SELECT A FROM T WHERE T.ID=:ID AND (B=:B)"));
    // Without spaces around =, T.ID=:ID still becomes T.ID IS NULL with single spaces, and the
    // parenthesis after :B stays in place.
    QCOMPARE(unspaced.positionalSql(0b11),
             QStringLiteral("SELECT A FROM T WHERE T.ID IS NULL AND (B IS NULL)"));
    // A parameter that can't be a NULL test stays a parameter whatever the mask says.
    const db::ParsedSql between(QStringLiteral("SELECT A FROM T WHERE D BETWEEN :F AND :G"));
    QCOMPARE(between.positionalSql(0b11), QStringLiteral("SELECT A FROM T WHERE D BETWEEN ? AND ?"));
}

void SqlTest::updateParts()
{
    const db::ParsedSql update(
        QStringLiteral("UPDATE SEASONS\nSET\n    \"YEAR\" = :\"YEAR\",\n    FROM_DATE = "
                       ":FROM_DATE\nWHERE\n    SEASON_ID = :OLD_SEASON_ID\n    and SEASON "
                       "= :OLD_SEASON"));
    // updateTable() is the name that follows UPDATE.
    QCOMPARE(update.updateTable(), QStringLiteral("SEASONS"));
    // The first column after SET keeps its quotes as written.
    QCOMPARE(update.firstAssignedColumn(), QStringLiteral("\"YEAR\""));
    // whereClause() runs from the WHERE keyword to the end of the statement, keeping its line
    // breaks, indentation and the lower-case and.
    QCOMPARE(update.whereClause(),
             QStringLiteral("WHERE\n    SEASON_ID = :OLD_SEASON_ID\n    and SEASON = :OLD_SEASON"));
    const db::ParsedSql qualified(QStringLiteral("UPDATE T SET T.A = :A WHERE ID = :OLD_ID"));
    // A table qualifier before the column is dropped: T.A gives A.
    QCOMPARE(qualified.firstAssignedColumn(), QStringLiteral("A"));
}

QTEST_GUILESS_MAIN(SqlTest)
#include "tst_sql.moc"
