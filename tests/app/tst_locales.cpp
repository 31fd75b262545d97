// The whole program under regional settings that write numbers with a decimal comma (German,
// Russian): it still shows a point before the fraction digits, groups thousands with the
// system's separator (a no-break space where the system's is a point), and reads a typed number
// with a point. The program's own entry (app/main.cpp, its main renamed) runs in a process of
// its own started with such a locale, under the offscreen platform; a probe drives its main
// window once it shows and prints what it saw.
//
// The locales are made with localedef into a folder of the build (LOCPATH), so the machine
// needn't have them.

#include "MainDataModule.h"
#include "MainForm.h"
#include "SqlProbe.h"
#include "VelmarDatabase.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <QtTest>
#include <clocale>
#include <db/DataSet.h>
#include <ui/DBEdit.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>

int velmarMain(int argc, char* argv[]); // app/main.cpp

namespace {

const char* const ProbeVariable = "VELMAR_LOCALE_PROBE";

// A visit 1500 m deep whose sample starts at 1234.5 m: both shown with thousands grouped.
const char* const Rows = R"(
INSERT INTO SEASONS (SEASON_ID, "YEAR", FROM_DATE, TILL_DATE, SEASON) VALUES (1, 2010, '2010-04-01', '2010-06-30', 1);
INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, "DATE", DEPTH) VALUES (1, 5, '', '2010-04-10', 1500);
INSERT INTO SAMPLES_PL (ID, STATION, PARENT, DEPTH_0, DEPTH_1, TEMPERATURE) VALUES (1, 1, NULL, 1234.5, 2000, 4);
)";

// --- the program's process ---

// Drives the main window once it shows: what it shows, then a temperature typed into the sample
// card and saved; then closes it, which ends the run.
class Probe : public QObject
{
public:
    Probe() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_started && MainForm && watched == MainForm.data()) {
            m_started = true;
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        TMainForm* form = MainForm;
        TMainDataModule* m = MainDataModule;
        if (!QTest::qWaitFor([m] { return m->dtsSamples1->isActive() && !m->dtsSamples1->isEmpty(); },
                             10000)) {
            out << "no sample" << Qt::endl;
            form->close();
            return;
        }
        out << "c-decimal=" << std::localeconv()->decimal_point << Qt::endl;
        out << "sample-from=" << form->findChild<ui::DBEdit*>(QStringLiteral("edtFrom"))->text() << Qt::endl;
        auto* stations = form->findChild<ui::DBGrid*>(QStringLiteral("dbgStations1"));
        out << "visit-depth="
            << stations->model()->index(0, stations->columnOf(QStringLiteral("DEPTH"))).data().toString()
            << Qt::endl;

        QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("tbtnEdit")), Qt::LeftButton);
        auto* temperature = form->findChild<ui::DBEdit*>(QStringLiteral("edtTemperature1"));
        QTest::mouseClick(temperature, Qt::LeftButton);
        if (!QTest::qWaitFor([temperature] { return temperature->hasFocus(); }))
            out << "the temperature took no focus" << Qt::endl;
        temperature->selectAll();
        // The comma is refused as the user types it; the point is read as the decimal point.
        QTest::keyClicks(temperature, QStringLiteral("1234,5"));
        out << "typed-comma=" << temperature->text() << Qt::endl;
        temperature->selectAll();
        QTest::keyClicks(temperature, QStringLiteral("1234.5"));
        auto* navigator = form->findChild<ui::DBNavigator*>(QStringLiteral("dbnSamples1"));
        QTest::mouseClick(navigator->button(ui::DBNavigator::Post), Qt::LeftButton);
        // Shown with its display format once the focus has gone.
        QTest::mouseClick(form->findChild<ui::DBEdit*>(QStringLiteral("edtSalinity1")), Qt::LeftButton);
        out << "saved-shown=" << temperature->text() << Qt::endl;
        form->close();
    }

    bool m_started = false;
};

void installProbe()
{
    if (qEnvironmentVariableIsSet(ProbeVariable))
        new Probe; // lives as long as the run
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

// --- the test ---

class TestLocales : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pointWhateverTheRegion_data();
    void pointWhateverTheRegion();

private:
    // The folder for LOCPATH with `locale` in it, made by localedef when missing.
    static bool makeLocale(const QString& locale, QString* error);
    QTemporaryDir m_scratch;
};

void TestLocales::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("tmp")));
}

bool TestLocales::makeLocale(const QString& locale, QString* error)
{
    const QDir folder(QStringLiteral(VELMAR_TEST_LOCALES_DIR));
    const QString made = folder.filePath(locale);
    if (QFile::exists(made + QStringLiteral("/LC_NUMERIC")))
        return true;
    QDir().mkpath(folder.path());
    QLockFile lock(made + QStringLiteral(".lock"));
    if (!lock.lock() || QFile::exists(made + QStringLiteral("/LC_NUMERIC")))
        return true;
    const QString part = made + QStringLiteral(".part");
    QDir(part).removeRecursively();
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    // -c: made even when the definition draws warnings.
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-i"), locale.section(u'.', 0, 0),
                     QStringLiteral("-f"), QStringLiteral("UTF-8"), part});
    if (!localedef.waitForFinished(120000) || !QFile::exists(part + QStringLiteral("/LC_NUMERIC"))) {
        *error = QStringLiteral("localedef made no %1 (package locales): %2")
                     .arg(locale, QString::fromLocal8Bit(localedef.readAll()));
        return false;
    }
    return QDir().rename(part, made);
}

void TestLocales::pointWhateverTheRegion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << "de_DE.UTF-8";
    QTest::newRow("Russian") << "ru_RU.UTF-8";
}

void TestLocales::pointWhateverTheRegion()
{
    QFETCH(QString, locale);
    QString error;
    QVERIFY2(makeLocale(locale, &error), qPrintable(error));
    const VelmarDatabase db(QString::fromUtf8(Rows));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ProbeVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("LOCPATH"), QStringLiteral(VELMAR_TEST_LOCALES_DIR));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("TMPDIR"), QDir(m_scratch.path()).filePath(QStringLiteral("tmp")));
    environment.remove(QStringLiteral("VELMAR_DATABASE"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(db.dirPath());
    // With the edit switch, so that the probe may type.
    program.start(QCoreApplication::applicationFilePath(), {TMainForm::editSwitch()});
    QVERIFY(program.waitForFinished(60000));
    const QString report = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
             qPrintable(report + QString::fromLocal8Bit(program.readAllStandardError())));
    QMap<QString, QString> seen;
    for (const QString& line : report.split(u'\n'))
        if (line.contains(u'='))
            seen.insert(line.section(u'=', 0, 0), line.section(u'=', 1));

    // The system around the program writes a decimal comma.
    QCOMPARE(seen.value(QStringLiteral("c-decimal")), QStringLiteral(","));
    const QString grouped = QStringLiteral("1\u00A0");
    QCOMPARE(seen.value(QStringLiteral("sample-from")), grouped + QStringLiteral("234.5 \u043C"));
    QCOMPARE(seen.value(QStringLiteral("visit-depth")), grouped + QStringLiteral("500.0 m"));
    QCOMPARE(seen.value(QStringLiteral("typed-comma")), QStringLiteral("12345"));
    QCOMPARE(seen.value(QStringLiteral("saved-shown")), grouped + QStringLiteral("234.5"));
    QCOMPARE(sqlprobe::value(db.params(), QStringLiteral("SELECT TEMPERATURE FROM SAMPLES_PL WHERE ID = 1"))
                 .toDouble(),
             1234.5);
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(ProbeVariable))
        return velmarMain(argc, argv);
    QApplication app(argc, argv);
    TestLocales test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locales.moc"
