// Fields: types made from columns, metadata flags, trimmed text, typed input and its refusals,
// default expressions, lookup and calculated fields, and rows read as views need them.
#include "DbFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <db/DefaultValue.h>
#include <db/Error.h>

namespace {

// Builds the test database script: TAXA holds three taxa with IDs 1 to 3. COUNTS holds two rows;
// the second refers to taxon 9, which TAXA lacks, and leaves D1, CODE, BIG and AMOUNT NULL. MANY
// holds the rows that the fetch tests read in batches.
QString script()
{
    // Row 1 gives TWICE = 1.5 * 2 = 3.0, and its CODE 'ab' is stored blank-padded to CHAR(5). The
    // table definitions are committed before the inserts that fill them.
    QString s = QStringLiteral(R"(
CREATE TABLE TAXA (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40) NOT NULL);
CREATE TABLE COUNTS (ID INTEGER NOT NULL PRIMARY KEY, TAXON SMALLINT, D0 NUMERIC(5,1), D1 NUMERIC(5,1),
                     CODE CHAR(5), BIG BIGINT, AMOUNT DOUBLE PRECISION, WHEN_DONE TIMESTAMP, DAY_DONE DATE,
                     NOTE VARCHAR(3) DEFAULT 'n/a', TWICE COMPUTED BY (AMOUNT * 2));
CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER);
COMMIT;
INSERT INTO TAXA VALUES (1, 'Calanus');
INSERT INTO TAXA VALUES (2, 'Acartia');
INSERT INTO TAXA VALUES (3, 'Oithona');
INSERT INTO COUNTS (ID, TAXON, D0, D1, CODE, BIG, AMOUNT) VALUES (1, 2, 0, 10, 'ab', 1234567, 1.5);
INSERT INTO COUNTS (ID, TAXON, D0, D1, CODE, BIG, AMOUNT) VALUES (2, 9, 2.5, NULL, NULL, NULL, NULL);
)");
    // 230 rows with N = ID * 10, so batches of 50 end with a short batch of 30, and N = 2000 lies
    // on ID 200.
    for (int i = 1; i <= 230; ++i)
        s += QStringLiteral("INSERT INTO MANY VALUES (%1, %2);\n").arg(i).arg(i * 10);
    return s;
}

} // namespace

// Each slot builds fresh datasets over the one shared fixture and lists them in m_made. cleanup()
// deletes them after every test function and rolls back any open write transaction, so no test
// sees another's edits.
class FieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void fieldsFromColumns();
    void typedInput_data();
    void typedInput();
    void defaultExpressions_data();
    void defaultExpressions();
    void newRowDefaults();
    void lookupField();
    void calculatedField();
    void rowsReadAsNeeded();
    void fetchAllAtOpen();
    void controlsHearChanges();

private:
    // Makes a dataset over all COUNTS columns plus an expression column, with update and insert
    // statements, and registers it for deletion.
    db::DataSet* counts(db::PrepareOptions options = {});

    // Created once in initTestCase from script() and shared by every test function.
    std::unique_ptr<DbFixture> m_db;
    // Datasets made by the current test function, in creation order, so that cleanup() can delete
    // them newest first.
    std::vector<db::DataSet*> m_made;
};

void FieldsTest::initTestCase()
{
    m_db = std::make_unique<DbFixture>(script());
}

void FieldsTest::cleanupTestCase()
{
    m_db.reset();
}

void FieldsTest::cleanup()
{
    // Reverse order deletes a dataset before any dataset made earlier, e.g. counts before the taxa
    // it looks into in lookupField.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
        delete *it;
    m_made.clear();
    // A test that edited without finishing leaves the write transaction open, and the rollback
    // discards its changes.
    if (m_db->write.isActive())
        m_db->write.rollback();
}

db::DataSet* FieldsTest::counts(db::PrepareOptions options)
{
    // TWICE is computed by the database and MORE by the statement; fieldsFromColumns expects both
    // to be read-only. ORDER BY ID makes row index 0 ID 1 and index 1 ID 2.
    db::DataSet* ds =
        m_db->dataSet(QStringLiteral("dtsCounts"),
                      QStringLiteral("SELECT ID, TAXON, D0, D1, CODE, BIG, AMOUNT, WHEN_DONE, "
                                     "DAY_DONE, NOTE, TWICE, AMOUNT + 1 AS MORE FROM COUNTS ORDER BY ID"));
    // BIG, TWICE, MORE and ID are not written back, and the row is found by its old ID.
    ds->setUpdateSql(QStringLiteral(
        "UPDATE COUNTS SET TAXON = :TAXON, D0 = :D0, D1 = :D1, CODE = :CODE, AMOUNT = "
        ":AMOUNT, WHEN_DONE = :WHEN_DONE, DAY_DONE = :DAY_DONE, NOTE = :NOTE WHERE ID = :OLD_ID"));
    // A new row writes only ID and TAXON; the other columns take what the database gives them.
    ds->setInsertSql(QStringLiteral("INSERT INTO COUNTS (ID, TAXON) VALUES (:ID, :TAXON)"));
    ds->setPrepareOptions(options);
    ds->setAutoCommit(true);
    m_made.push_back(ds);
    return ds;
}

void FieldsTest::fieldsFromColumns()
{
    // These options take read-only and required flags from the columns' metadata and read BIGINT
    // as Numeric. The dataset `plain`, opened without options, shows the opposite for each.
    db::DataSet* ds = counts(db::PrepareOption::SetReadOnlyFields | db::PrepareOption::SetRequiredFields |
                             db::PrepareOption::SqlInt64ToBcd);
    ds->open();
    // Eleven table columns plus MORE.
    QCOMPARE(ds->fieldCount(), 12);
    QCOMPARE(ds->field(QStringLiteral("TAXON"))->type(), db::FieldType::SmallInt);
    QCOMPARE(ds->field(QStringLiteral("D0"))->type(), db::FieldType::Numeric);
    QCOMPARE(ds->field(QStringLiteral("D0"))->decimals(), 1);
    QCOMPARE(ds->field(QStringLiteral("CODE"))->size(), 5);
    QCOMPARE(ds->field(QStringLiteral("BIG"))->type(), db::FieldType::Numeric); // BIGINT read as decimal
    QCOMPARE(ds->field(QStringLiteral("AMOUNT"))->type(), db::FieldType::Float);
    QCOMPARE(ds->field(QStringLiteral("WHEN_DONE"))->type(), db::FieldType::DateTime);
    // ID is declared NOT NULL; TAXON is nullable.
    QVERIFY(ds->field(QStringLiteral("ID"))->isRequired());
    QVERIFY(!ds->field(QStringLiteral("TAXON"))->isRequired());
    QVERIFY(ds->field(QStringLiteral("TWICE"))->isReadOnly()); // computed by the database
    QVERIFY(ds->field(QStringLiteral("MORE"))->isReadOnly());  // an expression of the statement
    QVERIFY(!ds->field(QStringLiteral("AMOUNT"))->isReadOnly());
    QVERIFY(!ds->field(QStringLiteral("TWICE"))->canModify());
    // Trailing blanks of CHAR values are gone; numbers show with their column's decimals.
    QCOMPARE(ds->field(QStringLiteral("CODE"))->value(), QVariant(QStringLiteral("ab")));
    // NUMERIC(5,1) gives one decimal, so 10 shows as "10.0".
    QCOMPARE(ds->field(QStringLiteral("D1"))->displayText(), QStringLiteral("10.0"));
    // Read as Numeric, BIG has no decimals, so 1234567 shows with none.
    QCOMPARE(ds->field(QStringLiteral("BIG"))->displayText(), QStringLiteral("1234567"));
    QCOMPARE(ds->field(QStringLiteral("AMOUNT"))->displayText(), QStringLiteral("1.5"));
    QCOMPARE(ds->field(QStringLiteral("TWICE"))->asFloat(), 3.0);
    // The mask drops the vertical bits, leaving the horizontal alignment of a numeric field.
    QCOMPARE(ds->field(QStringLiteral("ID"))->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    db::DataSet* plain = counts();
    plain->open();
    // Without SqlInt64ToBcd BIGINT keeps its integer type, and without the flag options no field
    // is read-only or required.
    QCOMPARE(plain->field(QStringLiteral("BIG"))->type(), db::FieldType::LargeInt);
    QVERIFY(!plain->field(QStringLiteral("TWICE"))->isReadOnly());
    QVERIFY(!plain->field(QStringLiteral("ID"))->isRequired());
}

// Each row names a field, the text typed into row ID 1, what must show afterwards or the error's
// message, and whether the text is refused.
void FieldsTest::typedInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // the display text afterwards, or the error message
    QTest::addColumn<bool>("refused");

    QTest::newRow("number with point") << "AMOUNT"
                                       << "2.25"
                                       << "2.25" << false;
    // Only a point is taken as the decimal separator.
    QTest::newRow("number with comma")
        << "AMOUNT"
        << "2,25"
        << "'2,25' is not a valid floating point value for field 'AMOUNT'" << true;
    QTest::newRow("number with letters")
        << "D0"
        << "12 m"
        << "'12 m' is not a valid floating point value for field 'D0'" << true;
    // typedInput sets D0's range to 0 to 9999.9, so 12345.67 lies above it and -0.5 below it.
    QTest::newRow("number beyond the field's range")
        << "D0"
        << "12345.67"
        << "12345.67 is not a valid value for field 'D0'. The allowed range is 0 to 9999.9" << true;
    QTest::newRow("number below the field's range")
        << "D0"
        << "-0.5"
        << "-0.5 is not a valid value for field 'D0'. The allowed range is 0 to 9999.9" << true;
    // The top of the range is accepted and shown with a group separator.
    QTest::newRow("the top of the field's range") << "D0"
                                                  << "9999.9"
                                                  << "9,999.9" << false;
    // A 100001-character text is quoted in the message by its first 40 characters followed by
    // "...".
    QTest::newRow("a page pasted into a number")
        << "AMOUNT" << QString(100000, u'7') + u'x'
        << "'" + QString(40, u'7') + "...' is not a valid floating point value for field 'AMOUNT'" << true;
    // Empty text stores NULL, which shows as empty text.
    QTest::newRow("empty number is NULL") << "AMOUNT"
                                          << ""
                                          << "" << false;
    QTest::newRow("small integer") << "TAXON"
                                   << "-7"
                                   << "-7" << false;
    // 40000 exceeds SMALLINT's top of 32767.
    QTest::newRow("small integer out of range")
        << "TAXON"
        << "40000"
        << "40000 is not a valid value for field 'TAXON'. The allowed range is -32768 to 32767" << true;
    QTest::newRow("integer with fraction") << "TAXON"
                                           << "1.5"
                                           << "'1.5' is not a valid integer value for field 'TAXON'" << true;
    // Day and month without leading zeros are taken and shown padded to two digits.
    QTest::newRow("date") << "DAY_DONE"
                          << "1.2.2021"
                          << "01.02.2021" << false;
    QTest::newRow("no such date") << "DAY_DONE"
                                  << "30.02.2021"
                                  << "'30.02.2021' is not a valid date for field 'DAY_DONE'" << true;
    // 15:04 shows in 12-hour form as 03:04 PM.
    QTest::newRow("date and time") << "WHEN_DONE"
                                   << "01.02.2021 15:04"
                                   << "01.02.2021 03:04 PM" << false;
    QTest::newRow("text") << "CODE"
                          << "xyz"
                          << "xyz" << false;
    // Six characters exceed CHAR(5).
    QTest::newRow("text too long") << "CODE"
                                   << "abcdef"
                                   << "'abcdef' is too long for field 'CODE': it holds at most 5 characters"
                                   << true;
    // Four Cyrillic letters fit both the five characters and the Windows-1251 set.
    QTest::newRow("Cyrillic text") << "CODE" << QString::fromUtf8("ёжик") << QString::fromUtf8("ёжик")
                                   << false;
    // The message names the first character that the set lacks.
    QTest::newRow("text outside WIN1251")
        << "CODE" << QString::fromUtf8("日本")
        << QString::fromUtf8("Field 'CODE' can't hold the character '日': the database stores text in the "
                             "Windows-1251 character set")
        << true;
}

// Edits row ID 1 and types the text. Accepted text must show the same before and after the post.
// Refused text must throw db::Error with the expected message and leave the shown value as before,
// and the edit is then cancelled.
void FieldsTest::typedInput()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    db::DataSet* ds = counts();
    ds->open();
    // The range of D0 stands for a column's check (the depths' 0 to 9999.9).
    ds->field(QStringLiteral("D0"))->setValueRange(0, 9999.9);
    db::Field* f = ds->field(field);
    QVERIFY(ds->edit());
    // Kept to prove that refused text changes nothing.
    const QString before = f->displayText();
    try {
        f->setText(text);
        // The message is printed when a row marked refused took the text.
        QVERIFY2(!refused, "the text was taken");
        QCOMPARE(f->displayText(), shown);
        // Posting sends the UPDATE; comparing again checks that the value shows the same after
        // posting.
        QVERIFY(ds->post());
        QCOMPARE(f->displayText(), shown); // stored as shown
    } catch (const db::Error& e) {
        QVERIFY2(refused, qPrintable(e.message()));
        QCOMPARE(e.message(), shown);
        QCOMPARE(f->displayText(), before);
        // Cancel leaves edit mode so the dataset returns to its stored row.
        ds->cancel();
    }
    m_db->write.rollback(); // the next row's write transaction sees the row restored
    // Puts back the seed values of every column these rows can change, so each data row starts
    // from the same row ID 1.
    m_db->exec(
        QStringLiteral("UPDATE COUNTS SET TAXON = 2, D0 = 0, CODE = 'ab', AMOUNT = 1.5, WHEN_DONE = NULL, "
                       "DAY_DONE = NULL WHERE ID = 1"));
}

// The type column holds FieldType as int and is cast back in defaultExpressions. `now` is fixed so
// that the time-based expressions give exact values.
void FieldsTest::defaultExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    const QDateTime now(QDate(2021, 5, 6), QTime(7, 8, 9));
    QTest::newRow("number for float") << "0" << int(db::FieldType::Float) << QVariant(0.0);
    QTest::newRow("number for integer") << "1" << int(db::FieldType::SmallInt) << QVariant(1);
    QTest::newRow("NOW") << "NOW" << int(db::FieldType::DateTime) << QVariant(now);
    QTest::newRow("CURRENT_TIMESTAMP")
        << "CURRENT_TIMESTAMP" << int(db::FieldType::DateTime) << QVariant(now);
    QTest::newRow("CURRENT_TIME") << "CURRENT_TIME" << int(db::FieldType::Time) << QVariant(now.time());
    QTest::newRow("TODAY on a date") << "TODAY" << int(db::FieldType::Date) << QVariant(now.date());
    // CURRENT_DATE on a timestamp gives the date at midnight.
    QTest::newRow("CURRENT_DATE on a timestamp")
        << "CURRENT_DATE" << int(db::FieldType::DateTime) << QVariant(QDateTime(now.date(), QTime(0, 0)));
    // The quoted form evaluates like the bare NOW.
    QTest::newRow("quoted 'NOW' as the database writes it")
        << "'NOW'" << int(db::FieldType::Date) << QVariant(now.date());
    // A text literal gives a string value, distinct from the absent result of the last two rows.
    QTest::newRow("empty text literal") << "''" << int(db::FieldType::String) << QVariant(QString());
    QTest::newRow("quoted text") << "'it''s'" << int(db::FieldType::String)
                                 << QVariant(QStringLiteral("it's"));
    // Text that is no number gives no usable value for an integer field.
    QTest::newRow("number that isn't") << "abc" << int(db::FieldType::Integer) << QVariant();
    QTest::newRow("NULL on a text field") << "NULL" << int(db::FieldType::String) << QVariant();
}

// evaluateDefault returns an optional. An absent result compares as an invalid QVariant, and a
// present one must also carry the expected type.
void FieldsTest::defaultExpressions()
{
    QFETCH(QString, expression);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    const QDateTime now(QDate(2021, 5, 6), QTime(7, 8, 9));
    const auto value = db::evaluateDefault(expression, db::FieldType(type), now);
    QCOMPARE(value.value_or(QVariant()), expected);
    // Catches, e.g., "0" on a Float field coming back as int 0 instead of double 0.0.
    if (value)
        QCOMPARE(value->metaType(), expected.metaType());
}

// A row appended after the two seed rows becomes row index 2. Defaults set by expression and the
// column's declared DEFAULT fill it, and none of them marks the row modified.
void FieldsTest::newRowDefaults()
{
    db::DataSet* ds = counts();
    ds->open();
    ds->field(QStringLiteral("DAY_DONE"))->setDefaultExpression(QStringLiteral("TODAY"));
    ds->field(QStringLiteral("WHEN_DONE"))->setDefaultExpression(QStringLiteral("NOW"));
    ds->field(QStringLiteral("AMOUNT"))->setDefaultExpression(QStringLiteral("0.5"));
    // One second of slack before the append for the NOW comparison.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(ds->append());
    QCOMPARE(ds->currentRow(), 2);
    QCOMPARE(ds->field(QStringLiteral("DAY_DONE"))->value(), QVariant(QDate::currentDate()));
    QVERIFY(ds->field(QStringLiteral("WHEN_DONE"))->value().toDateTime() >= before);
    QCOMPARE(ds->field(QStringLiteral("AMOUNT"))->asFloat(), 0.5);
    QCOMPARE(ds->field(QStringLiteral("NOTE"))->asString(), QStringLiteral("n/a")); // declared DEFAULT 'n/a'
    QVERIFY(ds->field(QStringLiteral("TAXON"))->isNull());
    QVERIFY(!ds->isModified());
    ds->cancel();
    // "NULL" of its own overrides the declared default.
    ds->field(QStringLiteral("NOTE"))->setDefaultExpression(QStringLiteral("NULL"));
    // With NOTE's expression set to NULL, the appended row holds NULL in NOTE instead of the
    // declared 'n/a'.
    QVERIFY(ds->append());
    QVERIFY(ds->field(QStringLiteral("NOTE"))->isNull());
    ds->cancel();
    // Both appended rows were cancelled, so only the two seed rows remain.
    QCOMPARE(ds->recordCount(), 2);
}

// TAXON_NAME takes each row's TAXON, finds the taxa row whose ID equals it, and shows that row's
// NAME. Setting TAXON_NAME by name writes the matching ID back into TAXON.
void FieldsTest::lookupField()
{
    db::DataSet* taxa =
        m_db->dataSet(QStringLiteral("dtsTaxa"), QStringLiteral("SELECT ID, NAME FROM TAXA ORDER BY ID"));
    m_made.push_back(taxa);
    db::DataSet* ds = counts();
    ds->addField(QStringLiteral("ID"));
    ds->addField(QStringLiteral("TAXON"));
    // Size 40 matches NAME's VARCHAR(40).
    db::Field* name =
        ds->addLookupField(QStringLiteral("TAXON_NAME"), db::FieldType::String, 40, QStringLiteral("TAXON"),
                           taxa, QStringLiteral("ID"), QStringLiteral("NAME"));
    name->setDisplayLabel(QStringLiteral("Taxon"));
    ds->open();
    QVERIFY(taxa->isActive()); // opened with the dataset that looks into it
    // Row ID 1 has TAXON 2, which is Acartia.
    QCOMPARE(name->displayText(), QStringLiteral("Acartia"));
    // The argument is a row index: row 1 is ID 2, whose TAXON 9 has no match.
    QVERIFY(name->isNull(1)); // taxon 9 isn't listed
    const QList<db::LookupChoice> choices = name->lookupChoices();
    QCOMPARE(choices.size(), 3);
    // Choices follow the taxa dataset's ORDER BY ID, so index 2 is key 3.
    QCOMPARE(choices.at(2).key, QVariant(3));
    QCOMPARE(choices.at(2).text, QStringLiteral("Oithona"));
    QVERIFY(ds->edit());
    name->setText(QStringLiteral("Oithona"));
    QCOMPARE(ds->field(QStringLiteral("TAXON"))->asInteger(), 3);
    QCOMPARE(name->displayText(), QStringLiteral("Oithona"));
    // An unknown name throws and leaves TAXON at the 3 set above.
    QVERIFY_THROWS_EXCEPTION(db::Error, name->setText(QStringLiteral("Nonesuch")));
    QCOMPARE(ds->field(QStringLiteral("TAXON"))->asInteger(), 3);
    ds->cancel();
    // Cancel restores TAXON 2, and the lookup follows it back to Acartia.
    QCOMPARE(name->displayText(), QStringLiteral("Acartia"));
}

// HORIZON is filled by the calcFields handler from D0 and D1, with "?" for NULL. The handler runs
// for each row read and again when the row changes.
void FieldsTest::calculatedField()
{
    db::DataSet* ds = counts();
    ds->addField(QStringLiteral("ID"));
    ds->addField(QStringLiteral("D0"));
    ds->addField(QStringLiteral("D1"));
    db::Field* horizon = ds->addCalculatedField(QStringLiteral("HORIZON"), db::FieldType::String, 15);
    int calculations = 0;
    connect(ds, &db::DataSet::calcFields, this, [&] {
        ++calculations;
        auto depth = [&](const char* name) {
            db::Field* f = ds->field(QString::fromLatin1(name));
            return f->isNull() ? QStringLiteral("?") : f->asString();
        };
        // left(15) keeps the text within the field's size of 15.
        horizon->setValue(QStringLiteral("%1 - %2 m").arg(depth("D0"), depth("D1")).left(15));
    });
    ds->open();
    QCOMPARE(calculations, 2); // once per row read
    // asString gives 10 without the display decimals, so the text is "0 - 10 m", not "0 - 10.0 m".
    QCOMPARE(horizon->displayText(), QStringLiteral("0 - 10 m"));
    // Row index 1 has D0 2.5 and D1 NULL.
    QCOMPARE(horizon->displayText(1), QStringLiteral("2.5 - ? m"));
    QVERIFY(!horizon->canModify());
    QVERIFY(ds->edit());
    ds->field(QStringLiteral("D1"))->setText(QStringLiteral("20.5"));
    QCOMPARE(horizon->displayText(), QStringLiteral("0 - 20.5 m")); // again as the row changes
    ds->cancel();
    QCOMPARE(horizon->displayText(), QStringLiteral("0 - 10 m"));
    // Outside the calcFields handler a calculated field refuses a value.
    QVERIFY_THROWS_EXCEPTION(db::Error, horizon->setValue(QStringLiteral("x")));
}

// With batches of 50, open reads rows 1 to 50. Each move, locate or last beyond the rows read
// fetches further batches up to the 230 rows.
void FieldsTest::rowsReadAsNeeded()
{
    db::DataSet* ds =
        m_db->dataSet(QStringLiteral("dtsMany"), QStringLiteral("SELECT ID, N FROM MANY ORDER BY ID"));
    m_made.push_back(ds);
    ds->setFetchBatch(50);
    db::DataSource* source = m_db->source(ds);
    // rowsAppended is not emitted for the first batch read at open; it is emitted once per
    // fetchMore.
    QSignalSpy appended(source, &db::DataSource::rowsAppended);
    ds->open();
    QCOMPARE(ds->recordCount(), 50);
    QVERIFY(ds->canFetchMore());
    QCOMPARE(ds->fetchMore(), 50);
    QCOMPARE(appended.count(), 1);
    // The signal carries the first and last new row index: 50 and 99.
    QCOMPARE(appended.at(0).at(0).toInt(), 50);
    QCOMPARE(appended.at(0).at(1).toInt(), 99);
    QCOMPARE(ds->recordCount(), 100);
    // Moving past the rows read reads on.
    ds->setCurrentRow(99);
    ds->next();
    QCOMPARE(ds->field(QStringLiteral("ID"))->asInteger(), 101);
    QCOMPARE(ds->recordCount(), 150);
    // N = 2000 is ID 200, so locate reads one more batch, up to 200.
    QVERIFY(ds->locate(QStringLiteral("N"), 2000));
    QCOMPARE(ds->recordCount(), 200);
    // last reads the remaining 30 rows.
    ds->last();
    QCOMPARE(ds->recordCount(), 230);
    QVERIFY(!ds->canFetchMore());
    QVERIFY(ds->eof());
    QCOMPARE(ds->field(QStringLiteral("ID"))->asInteger(), 230);
    // next on the last row stays there.
    ds->next();
    QCOMPARE(ds->field(QStringLiteral("ID"))->asInteger(), 230);
    // Every N is a multiple of 10, so nothing matches 5.
    QVERIFY(!ds->locate(QStringLiteral("N"), 5));
}

void FieldsTest::fetchAllAtOpen()
{
    db::DataSet* ds =
        m_db->dataSet(QStringLiteral("dtsMany"), QStringLiteral("SELECT ID, N FROM MANY ORDER BY ID"));
    m_made.push_back(ds);
    // FetchAll reads all 230 rows at open, so a later fetchAll adds nothing.
    ds->setOptions(db::Option::FetchAll);
    ds->open();
    QCOMPARE(ds->recordCount(), 230);
    QVERIFY(!ds->canFetchMore());
    ds->fetchAll();
    QCOMPARE(ds->recordCount(), 230);
}

// Spies on the signals through which a DataSource tells its controls of opening, state changes,
// field changes and moves.
void FieldsTest::controlsHearChanges()
{
    db::DataSet* ds = counts();
    db::DataSource* source = m_db->source(ds);
    QSignalSpy active(source, &db::DataSource::activeChanged);
    QSignalSpy state(source, &db::DataSource::stateChanged);
    QSignalSpy record(source, &db::DataSource::recordChanged);
    QSignalSpy scrolled(source, &db::DataSource::scrolled);
    ds->open();
    QCOMPARE(active.count(), 1);
    ds->next();
    QCOMPARE(scrolled.count(), 1);
    // The signal carries the new row index.
    QCOMPARE(scrolled.at(0).at(0).toInt(), 1);
    source->setAutoEdit(false);
    // With auto-edit off, the source refuses to put the dataset into edit and returns false.
    QVERIFY(!source->edit());
    source->setAutoEdit(true);
    QVERIFY(source->edit());
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).value<db::DataSetState>(), db::DataSetState::Edit);
    db::Field* amount = ds->field(QStringLiteral("AMOUNT"));
    amount->setText(QStringLiteral("4"));
    QCOMPARE(record.count(), 1);
    // recordChanged names the field that was set.
    QCOMPARE(record.at(0).at(0).value<db::Field*>(), amount);
    ds->cancel();
    QCOMPARE(state.count(), 2);
    // Row index 1 has AMOUNT NULL, and cancel brings that back.
    QVERIFY(amount->isNull());
    ds->close();
    QCOMPARE(active.count(), 2);
    // The second activeChanged, from close, carries false.
    QVERIFY(!active.at(1).at(0).toBool());

    // A read-only dataset: controls are told no, not thrown at.
    db::DataSet* list = m_db->dataSet(QStringLiteral("dtsTaxa"), QStringLiteral("SELECT ID, NAME FROM TAXA"));
    m_made.push_back(list);
    db::DataSource* listSource = m_db->source(list);
    list->open();
    QVERIFY(!listSource->edit());
    QVERIFY(!list->field(QStringLiteral("NAME"))->canModify());
    QVERIFY_THROWS_EXCEPTION(db::Error, list->edit());
    QCOMPARE(list->state(), db::DataSetState::Browse);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(FieldsTest)
#include "tst_fields.moc"
