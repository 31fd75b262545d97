// velmar-report as a real process on copies of the demo collection: its PDF against the one the
// program's preview exports, every refusal with its status and its one line, and a run beside
// the program working on the same file.

#include "DemoDatabase.h"
#include "PdfText.h"
#include "RunningProgram.h"
#include "SqlProbe.h"
#include "ToolRun.h"

#include <DialogReportParams.h>
#include <MainDataModule.h>
#include <ModalWatch.h>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <ReportByStations.h>
#include <ReportByTaxa.h>
#include <csignal>
#include <memory>
#include <report/PdfExportDialog.h>
#include <report/PreviewWindow.h>

#ifndef VELMAR_REPORT_TOOL
#error "the suite's CMakeLists gives VELMAR_REPORT_TOOL"
#endif

namespace {

// Upper bound in milliseconds for waiting on the preview, its dialogs, the running program's
// attach and the signalled process.
constexpr int DeadlineMs = 60000;

// Where the tool finds its database.
enum class Database
{
    WorkingDirectory, // DATA_Velmar.fdb in the working directory
    Variable,         // VELMAR_DATABASE names the file
    MissingHere,      // no file in the working directory, no variable
    MissingVariable   // VELMAR_DATABASE names a file that isn't there
};

} // namespace

// Registers Database with the meta-type system so it can serve as a QTest data column read by
// QFETCH.
Q_DECLARE_METATYPE(Database)

class TestReportTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void help();
    void samePagesAsThePreview_data();
    void samePagesAsThePreview();
    void refusals_data();
    void refusals();
    void nameOfTwoTaxaIsRefused();
    void besideTheRunningProgram();
    void terminationSignalStopsTheRun();

private:
    // The working directory and the environment of a run that finds its database `where`.
    std::pair<QString, QProcessEnvironment> place(Database where);
    // Runs the binary whose path the build passes in VELMAR_REPORT_TOOL, in the working directory
    // and environment that place() picks.
    toolrun::Result report(const QStringList& arguments, Database where);
    // What the preview exports for the same choices, through its PDF button.
    QStringList previewPages(const QStringList& arguments);

    std::unique_ptr<DemoDatabase> m_db;
    // Holds the tool's outputs, the preview's PDF, the running program's tmp folder, and the empty
    // folder used as a working directory without a database.
    QTemporaryDir m_scratch;
};

namespace {

// Returns the argument after option, or an empty string when the option is absent or comes last;
// toInt() then gives 0.
QString optionValue(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 ? arguments.value(at + 1) : QString();
}

// Empty parts are skipped, so a trailing newline adds no empty last line.
QStringList lines(const QString& text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

void TestReportTool::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // The running program gets this folder for its temporary files in besideTheRunningProgram.
    QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("tmp")));
    QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("empty")));
    m_db = std::make_unique<DemoDatabase>();
}

void TestReportTool::cleanupTestCase()
{
    m_db.reset();
}

// Starts from this process's environment and strips the database variable and the display
// variables. The working directory defaults to the empty scratch folder, and only WorkingDirectory
// replaces it.
std::pair<QString, QProcessEnvironment> TestReportTool::place(Database where)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELMAR_DATABASE"));
    // The tool must need no display of any kind.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QString folder = m_scratch.filePath(QStringLiteral("empty"));
    switch (where) {
    case Database::WorkingDirectory:
        folder = m_db->dirPath();
        break;
    case Database::Variable:
        environment.insert(QStringLiteral("VELMAR_DATABASE"), m_db->path());
        break;
    // The empty folder stays and no variable is set, so there is nowhere to find the database.
    case Database::MissingHere:
        break;
    case Database::MissingVariable:
        // A path inside scratch that no test creates.
        environment.insert(QStringLiteral("VELMAR_DATABASE"), m_scratch.filePath(QStringLiteral("none.fdb")));
        break;
    }
    return {folder, environment};
}

toolrun::Result TestReportTool::report(const QStringList& arguments, Database where)
{
    const auto [folder, environment] = place(where);
    return toolrun::run(QStringLiteral(VELMAR_REPORT_TOOL), arguments, folder, environment);
}

// Drives the program's own report for the same arguments and returns the text of each page of the
// PDF that the preview exports. Returns an empty list if the taxon can't be chosen, the preview
// never shows, or the export doesn't complete.
QStringList TestReportTool::previewPages(const QStringList& arguments)
{
    // Sets the database path in this test process's own environment before the data module is
    // constructed.
    qputenv("VELMAR_DATABASE", m_db->path().toLocal8Bit());
    TMainDataModule module(TMainDataModule::Opening::ReportsOnly);
    // --season counts from 1 on the command line but indexes SeasonMonths from 0: "2" picks index
    // 1.
    const int season = optionValue(arguments, QStringLiteral("--season")).toInt() - 1;
    const int from = optionValue(arguments, QStringLiteral("--from")).toInt();
    const int to = optionValue(arguments, QStringLiteral("--to")).toInt();
    const TSeasonMonths months = SeasonMonths.at(size_t(season));
    // The report name is the first argument in every data row.
    const bool byTaxa = arguments.first() == QLatin1String("by-taxa");
    if (byTaxa) {
        const qint32 taxon = optionValue(arguments, QStringLiteral("--taxon")).toInt();
        if (!ReportByTaxa::chooseTaxon(module, taxon))
            return {};
        ReportByTaxa::setParameters(module, from, to, taxon, months.MONTH1, months.MONTH2);
    } else {
        ReportByStations::setParameters(module, from, to, months.MONTH1, months.MONTH2);
    }

    const QString file = m_scratch.filePath(QStringLiteral("preview.pdf"));
    QFile::remove(file);
    bool exported = false;
    // The watch is created before show() is called. Its handler waits for the prepared report,
    // exports through the PDF button, then rejects the preview.
    ModalWatch<report::PreviewWindow> watch(
        [&](report::PreviewWindow* preview) {
            // If the report is never prepared, the preview is rejected without an export, leaving
            // exported false.
            if (!QTest::qWaitFor([preview] { return preview->preparedReport() != nullptr; }, DeadlineMs)) {
                preview->reject();
                return;
            }
            // Armed before the button fires: the options dialog is accepted, the save dialog gets
            // the target path typed into its name field and is accepted, and any message box is
            // rejected.
            ModalWatch<report::PdfExportDialog> options(
                [](report::PdfExportDialog* dialog) { dialog->accept(); });
            ModalWatch<QFileDialog> save([&](QFileDialog* files) {
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(file);
                static_cast<QDialog*>(files)->accept();
            });
            ModalWatch<QMessageBox> message([](QMessageBox* box) { box->reject(); });
            preview->findChild<QAction*>(QStringLiteral("btnExportPdf"))->trigger();
            // Counts as exported only when both dialogs appeared and no message box did.
            exported = options.seen() && save.seen() && !message.seen();
            preview->reject();
        },
        DeadlineMs);
    if (byTaxa)
        ReportByTaxa::show(module, nullptr);
    else
        ReportByStations::show(module, nullptr);
    // Either failure yields an empty list, which then fails the page-count comparison against the
    // tool's non-empty output.
    if (!watch.seen() || !exported)
        return {};
    return pdftext::pages(file);
}

void TestReportTool::help()
{
    // Runs from the empty folder with no variable, so the help must print without any database.
    const toolrun::Result run = report({QStringLiteral("--help")}, Database::MissingHere);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(
                 QLatin1String("velmar-report by-stations --season 1|2|3 --from N --to N -o FILE.pdf")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QLatin1String(
                 "velmar-report by-taxa --taxon ID|NAME --season 1|2|3 --from N --to N -o FILE.pdf")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QLatin1String("2 \"July - August\"")), qPrintable(run.out));
}

void TestReportTool::samePagesAsThePreview_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Database>("where");

    // Rows cover both reports, all three seasons, both ways of finding the database, and a partial
    // station range.
    QTest::newRow("by stations, July - August, every station, the working directory's file")
        << QStringList{"by-stations", "--season", "2", "--from", "0", "--to", "114"}
        << Database::WorkingDirectory;
    QTest::newRow("by taxa, April - June, VELMAR_DATABASE")
        << QStringList{"by-taxa", "--taxon", "2", "--season", "1", "--from", "0", "--to", "114"}
        << Database::Variable;
    QTest::newRow("by taxa, September - November, a part of the range")
        << QStringList{"by-taxa", "--taxon", "10", "--season", "3", "--from", "20", "--to", "60"}
        << Database::WorkingDirectory;
}

void TestReportTool::samePagesAsThePreview()
{
    QFETCH(QStringList, arguments);
    QFETCH(Database, where);

    const QString file = m_scratch.filePath(QStringLiteral("tool.pdf"));
    QFile::remove(file);
    const toolrun::Result run = report(arguments + QStringList{QStringLiteral("-o"), file}, where);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // All of the tool's messages go to standard error, each prefixed with its name. The last one
    // names the output path.
    QVERIFY(run.out.isEmpty());
    const QStringList progress = lines(run.err);
    QVERIFY(!progress.isEmpty());
    for (const QString& line : progress)
        QVERIFY2(line.startsWith(QLatin1String("velmar-report: ")), qPrintable(line));
    QVERIFY2(progress.last().contains(QStringLiteral("pages written to %1").arg(file)), qPrintable(run.err));

    const QStringList pages = pdftext::pages(file);
    QVERIFY(!pages.isEmpty());
    // The tool's pages must equal the preview's, page for page, in extracted text.
    const QStringList shown = previewPages(arguments);
    QCOMPARE(pages.size(), shown.size());
    for (qsizetype i = 0; i < pages.size(); ++i)
        QCOMPARE(pages[i], shown[i]);
}

void TestReportTool::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Database>("where");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The full station range. The checks below show that the tool accepts 0 to 114 and refuses 115
    // and -1.
    const QStringList range{"--from", "0", "--to", "114"};
    const QStringList stations = QStringList{"by-stations", "--season", "2"} + range;
    // A relative -o resolves against the working directory, which refusals() then checks for
    // leftovers.
    const QStringList toFile{"-o", "out.pdf"};
    // Builds a by-taxa command with a valid season, range and output, so only the taxon is wrong.
    const auto taxa = [&](const QString& taxon) {
        return QStringList{"by-taxa", "--taxon", taxon, "--season", "2"} + range + toFile;
    };
    const Database here = Database::WorkingDirectory;

    // Status 2 marks a wrong command line and status 1 a failure found while running. message is a
    // substring that the last stderr line must contain.
    QTest::newRow("unknown season") << QStringList{"by-stations", "--season", "4"} + range + toFile << here
                                    << 2 << "unknown season '4'";
    QTest::newRow("season not a number")
        << QStringList{"by-stations", "--season", "summer"} + range + toFile << here << 2 << "unknown season";
    QTest::newRow("no season") << QStringList{"by-stations"} + range + toFile << here << 2
                               << "--season is missing";
    QTest::newRow("To below From") << QStringList{"by-stations", "--season", "2", "--from",
                                                  "20",          "--to",     "10"} +
                                          toFile
                                   << here << 2 << "--to 10 is below --from 20";
    QTest::newRow("From above 114") << QStringList{"by-stations", "--season", "2",  "--from",
                                                   "115",         "--to",     "114"} +
                                           toFile
                                    << here << 2 << "--from takes a station number from 0 to 114, not '115'";
    QTest::newRow("To below 0") << QStringList{"by-stations", "--season", "2", "--from", "0", "--to", "-1"} +
                                       toFile
                                << here << 2 << "--to takes a station number from 0 to 114, not '-1'";
    QTest::newRow("no -o") << stations << here << 2 << "-o FILE.pdf is missing";
    QTest::newRow("unknown report") << QStringList{"by-years", "--season", "2"} + range + toFile << here << 2
                                    << "unknown report 'by-years'";
    // Only the option's name is required in the message.
    QTest::newRow("unknown option") << stations + toFile + QStringList{"--colour"} << here << 2 << "colour";
    QTest::newRow("by taxa without a taxon")
        << QStringList{"by-taxa", "--season", "2"} + range + toFile << here << 2 << "--taxon is missing";
    QTest::newRow("a taxon for the report by stations")
        << stations + toFile + QStringList{"--taxon", "2"} << here << 2 << "--taxon belongs to by-taxa";

    QTest::newRow("unknown taxon name") << taxa("Daphnia magna") << here << 1 << "no taxon 'Daphnia magna'";
    QTest::newRow("a group the dialog doesn't list") << taxa("1001") << here << 1 << "no taxon '1001'";
    QTest::newRow("a sub-taxon") << taxa("10110") << here << 1 << "no taxon '10110'";
    // The message must name the file looked for in the empty working directory.
    QTest::newRow("no database in the working directory")
        << stations + toFile << Database::MissingHere << 1 << "DATA_Velmar.fdb";
    QTest::newRow("VELMAR_DATABASE names no file")
        << stations + toFile << Database::MissingVariable << 1 << "none.fdb";
    QTest::newRow("a folder that isn't there")
        << stations + QStringList{"-o", "no/such/folder/out.pdf"} << here << 1 << "no/such/folder/out.pdf";
    // -o names an existing directory.
    QTest::newRow("a folder to write to")
        << stations + QStringList{"-o", m_scratch.filePath(QStringLiteral("empty"))} << here << 1
        << "Can't write the file";
    // Resolved against the working directory, this -o is the database file itself.
    QTest::newRow("the database itself")
        << stations + QStringList{"-o", "DATA_Velmar.fdb"} << here << 1 << "-o names the database itself";
}

void TestReportTool::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(Database, where);
    QFETCH(int, status);
    QFETCH(QString, message);

    const toolrun::Result run = report(arguments, where);
    QCOMPARE(run.exitCode, status);
    const QStringList said = lines(run.err);
    QVERIFY(!said.isEmpty());
    QVERIFY2(said.last().startsWith(QLatin1String("velmar-report: ")) && said.last().contains(message),
             qPrintable(run.err));
    // A wrong command line is told before anything else happens.
    if (status == 2)
        QCOMPARE(said.size(), 1);
    // No file, whole or partial, anywhere the run could have written one; the database as it was.
    for (const QString& folder : {m_db->dirPath(), m_scratch.filePath(QStringLiteral("empty"))}) {
        // Only the database may remain in the demo folder and nothing may remain in the empty
        // folder; this catches any written file, whatever its name.
        QStringList files = QDir(folder).entryList(QDir::Files);
        files.removeOne(QStringLiteral("DATA_Velmar.fdb"));
        QVERIFY2(files.isEmpty(), qPrintable(files.join(u' ')));
    }
    // A positive count shows the database still opens and keeps its plankton rows after the
    // refused run.
    QVERIFY(sqlprobe::value(m_db->params(), QStringLiteral("SELECT COUNT(*) FROM PLANKTON")).toInt() > 0);
}

void TestReportTool::nameOfTwoTaxaIsRefused()
{
    // A separate demo copy, so the added taxon never reaches the other tests.
    DemoDatabase db;
    // Taxon 50 takes the name the test expects to clash with taxon 10, which makes the name
    // ambiguous.
    sqlprobe::execute(
        db.params(),
        QStringLiteral("INSERT INTO TAXONS_P (ID, PARENT, TAXON) VALUES (50, NULL, 'Moina mongolica')"));
    // Unlike place(), this environment keeps any display variables; only the database variable is
    // set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMAR_DATABASE"), db.path());
    const QString file = m_scratch.filePath(QStringLiteral("twice.pdf"));
    const QStringList range{"--season", "2", "--from", "0", "--to", "114", "-o", file};

    // The name in mixed case still matches both taxa, so the tool must refuse with status 1, list
    // both IDs, and write no file.
    const toolrun::Result byName =
        toolrun::run(QStringLiteral(VELMAR_REPORT_TOOL),
                     QStringList{"by-taxa", "--taxon", "moina MONGOLICA"} + range, db.dirPath(), environment);
    QCOMPARE(byName.exitCode, 1);
    QVERIFY2(byName.err.contains(QLatin1String("the taxa 10, 50; give the ID")), qPrintable(byName.err));
    QVERIFY(!QFile::exists(file));

    // The ID settles the choice: the progress names the taxon with its ID, and the single page
    // carries its name.
    const toolrun::Result byId =
        toolrun::run(QStringLiteral(VELMAR_REPORT_TOOL), QStringList{"by-taxa", "--taxon", "50"} + range,
                     db.dirPath(), environment);
    QVERIFY2(byId.exitCode == 0, qPrintable(byId.err));
    QVERIFY2(byId.err.contains(QLatin1String("Moina mongolica (ID 50)")), qPrintable(byId.err));
    const QStringList pages = pdftext::pages(file);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages.first().contains(QLatin1String("Moina mongolica")), qPrintable(pages.first()));
}

void TestReportTool::besideTheRunningProgram()
{
    // The program runs on the same demo copy, with its temporary files in scratch/tmp.
    RunningProgram program(m_db->dirPath(), m_scratch.filePath(QStringLiteral("tmp")));
    // Waits until the program holds the database file before the tool starts.
    QTRY_VERIFY_WITH_TIMEOUT(program.attachedTo(m_db->path()), DeadlineMs);

    const QString file = m_scratch.filePath(QStringLiteral("beside.pdf"));
    const toolrun::Result run = report(
        {QStringLiteral("by-taxa"), QStringLiteral("--taxon"), QStringLiteral("Arctodiaptomus salinus"),
         QStringLiteral("--season"), QStringLiteral("2"), QStringLiteral("--from"), QStringLiteral("0"),
         QStringLiteral("--to"), QStringLiteral("114"), QStringLiteral("-o"), file},
        Database::WorkingDirectory);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList pages = pdftext::pages(file);
    // More than one page shows a full report was built while the program held the file.
    QVERIFY(pages.size() > 1);
    QVERIFY2(pages.first().contains(QLatin1String("Arctodiaptomus salinus")), qPrintable(pages.first()));
    // The program must still be attached after the tool has ended.
    QVERIFY(program.attachedTo(m_db->path()));
}

void TestReportTool::terminationSignalStopsTheRun()
{
    // The run starts with SIGTERM blocked, so the signal sent at once waits for the tool whatever
    // the timing; the tool holds it back too and acts on it at the build's first row, with the
    // database open.
    const QString file = m_scratch.filePath(QStringLiteral("stopped.pdf"));
    const auto [folder, environment] = place(Database::WorkingDirectory);
    QProcess run;
    run.setWorkingDirectory(folder);
    run.setProcessEnvironment(environment);
    // Runs in the child between fork and exec. The blocked mask survives exec, so SIGTERM stays
    // pending for the tool.
    run.setChildProcessModifier([] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    });
    run.start(QStringLiteral(VELMAR_REPORT_TOOL),
              {QStringLiteral("by-stations"), QStringLiteral("--season"), QStringLiteral("2"),
               QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"), QStringLiteral("114"),
               QStringLiteral("-o"), file});
    QVERIFY(run.waitForStarted(DeadlineMs));
    // On Unix, terminate() sends SIGTERM, which stays pending in the child.
    run.terminate();
    // A run that doesn't end is killed, so no process outlives the test, and the test then fails.
    if (!run.waitForFinished(DeadlineMs)) {
        run.kill();
        run.waitForFinished();
        QFAIL("velmar-report did not end after SIGTERM");
    }
    const QString err = QString::fromUtf8(run.readAllStandardError());
    // A normal exit with status 1 shows the tool handled the signal itself instead of being killed
    // by it.
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    const QStringList said = lines(err);
    QCOMPARE(said.last(), QStringLiteral("velmar-report: stopped by signal 15; nothing was written"));
    // Exactly one build-progress line: the run reached the build and started no other.
    QVERIFY2(said.filter(QStringLiteral("building the report by stations")).size() == 1, qPrintable(err));
    QVERIFY(!QFile::exists(file));
    // No file beginning with the output's name, whole or partial, may remain in scratch.
    QCOMPARE(QDir(m_scratch.path()).entryList({QStringLiteral("stopped*")}, QDir::Files), QStringList());
    // The connection was closed in the usual way: the file opens at once for another process.
    QVERIFY(sqlprobe::value(m_db->params(), QStringLiteral("SELECT COUNT(*) FROM STATIONS_P")).toInt() > 0);
}

QTEST_MAIN(TestReportTool)
#include "tst_report.moc"
