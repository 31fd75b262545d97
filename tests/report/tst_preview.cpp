// The preview window: modal, maximised, at 100%, its buttons and menu, navigation, building
// while it shows (and stopping safely when closed before the end), build errors, and the PDF
// export from its button.

#include "ReportFixtures.h"

#include <ModalWatch.h>
#include <PdfText.h>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <report/PdfExport.h>
#include <report/PdfExportDialog.h>
#include <report/PreviewPageView.h>
#include <report/PreviewWindow.h>
#include <report/Report.h>

using report::PreviewWindow;

namespace {

// Printable height is 297 − 20 = 277 mm; the 9 mm footer leaves 268 mm, room for two 100 mm rows,
// so five rows make 2 + 2 + 1 = three pages.
const char* const Bands = R"(
    <band name="Rows" kind="master-data" height="100" data="rows">
      <text name="Name" x="0" y="0" width="90" height="5">[rows."NAME"]</text></band>
    <band name="Footer" kind="page-footer" height="9">
      <text name="F" x="144" y="3" width="46" height="5" align="right" auto-width="true">Page [Page#] ([Totalpages#])</text></band>)";

// A report over rows in memory; its template is written to a file as the program's are.
class ReportSetup
{
public:
    // The template is written to a real file and set by path, so the report reads it from disk the
    // same way it reads any other template file.
    explicit ReportSetup(int rows) : cursor(numberedRows(rows))
    {
        const QString file = dir.filePath(QStringLiteral("test.xml"));
        QFile xml(file);
        xml.open(QIODevice::WriteOnly);
        // %1 is replaced by the Bands text, which adds the bands after the page element.
        xml.write(QStringLiteral(
                      "<report name=\"test\"><page width=\"210\" height=\"297\" margins=\"10\"/>%1</report>")
                      .arg(QString::fromLatin1(Bands))
                      .toUtf8());
        xml.close();
        // The report is given the address of the cursor and of the PDF exporter, both members of
        // this object.
        report.setTemplateFile(file);
        report.addDataCursor(QStringLiteral("rows"), &cursor);
        report.setPdfExport(&pdf);
    }

    // Members are built in this order and destroyed in reverse, so report is destroyed first,
    // before the exporter, the cursor and the folder it refers to.
    QTemporaryDir dir;
    TableCursor cursor;
    report::PdfExport pdf;
    report::Report report;
};

// Finds a descendant by object name with findChild and returns null when none matches.
template <class T> T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

// A non-null prepared report marks the end of building; events are processed while waiting, for up
// to 20 seconds, and false comes back on timeout.
bool waitReady(PreviewWindow* preview)
{
    return QTest::qWaitFor([preview] { return preview->preparedReport() != nullptr; }, 20000);
}

} // namespace

class PreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void modalMaximisedAt100WithItsButtons();
    void navigationFollowsThePages();
    void closingWhileBuildingStopsSafely();
    void buildErrorIsShownAndClosesThePreview();
    void exportsChosenPagesToPdf();
};

void PreviewTest::modalMaximisedAt100WithItsButtons()
{
    ReportSetup setup(5);
    bool ready = false, modal = false, maximised = false;
    double zoom = 0;
    QStringList bar, menu;
    // showReport blocks while the preview is modal, so the checks happen in this handler; results
    // are stored and asserted only after showReport returns, since QVERIFY cannot be used inside
    // this lambda.
    ModalWatch<PreviewWindow> watch([&](PreviewWindow* preview) {
        ready = waitReady(preview);
        modal = preview->isModal();
        maximised = preview->windowState() & Qt::WindowMaximized;
        zoom = preview->pageView()->zoom();
        for (QAction* action : child<QToolBar>(preview, "PreviewToolBar")->actions()) {
            if (action->isSeparator())
                continue;
            QWidget* widget = child<QToolBar>(preview, "PreviewToolBar")->widgetForAction(action);
            // Toolbar entries without an object name that carry a widget, such as the zoom box and
            // the page number box, are named after their widget.
            bar.append(action->objectName().isEmpty() && widget ? widget->objectName()
                                                                : action->objectName());
        }
        for (QAction* action : preview->contextMenu()->actions())
            if (!action->isSeparator())
                menu.append(action->objectName());
        // Closing through the Close action ends the modal preview so showReport returns.
        child<QAction>(preview, "btnClose")->trigger();
    });
    setup.report.showReport();
    QVERIFY(watch.seen());
    QVERIFY(ready);
    QVERIFY(modal);
    QVERIFY(maximised);
    QCOMPARE(zoom, 1.0);
    QCOMPARE(bar, QStringList({"btnPrint", "btnExportPdf", "btnZoomWholePage", "btnZoomPageWidth",
                               "btnZoom100", "btnZoomTwoPages", "cbZoom", "btnFullScreen", "btnDragTool",
                               "btnZoomTool", "btnFirstPage", "btnPriorPage", "edPageNumber", "btnNextPage",
                               "btnLastPage", "btnClose"}));
    // The context menu lists the same commands without the two widget entries, cbZoom and
    // edPageNumber.
    QCOMPARE(menu,
             QStringList({"btnPrint", "btnExportPdf", "btnZoomWholePage", "btnZoomPageWidth", "btnZoom100",
                          "btnZoomTwoPages", "btnFullScreen", "btnDragTool", "btnZoomTool", "btnFirstPage",
                          "btnPriorPage", "btnNextPage", "btnLastPage", "btnClose"}));
    // The preview's pages stay with the report once it has closed.
    QVERIFY(setup.report.preparedPages());
    QCOMPARE(setup.report.preparedPages()->pageCount(), 3);
    // The data cursor is closed exactly once, even after building and previewing.
    QCOMPARE(setup.cursor.closes, 1);
}

void PreviewTest::navigationFollowsThePages()
{
    ReportSetup setup(5);
    QList<int> pages;
    bool ready = false;
    double wholePage = 0;
    bool fullScreen = false, stillOpenAfterEscape = false, closedInFullScreen = false;
    ModalWatch<PreviewWindow> watch([&](PreviewWindow* preview) {
        ready = waitReady(preview);
        auto* box = child<QSpinBox>(preview, "edPageNumber");
        // Each step records the page number the spin box shows.
        auto record = [&] { pages.append(box->value()); };
        record();
        child<QAction>(preview, "btnNextPage")->trigger();
        record();
        child<QAction>(preview, "btnLastPage")->trigger();
        record();
        child<QAction>(preview, "btnPriorPage")->trigger();
        record();
        child<QAction>(preview, "btnFirstPage")->trigger();
        record();
        box->setValue(3);
        // currentPage counts from 0, so 1 is added to compare with the spin box's 1-based value.
        pages.append(preview->pageView()->currentPage() + 1);
        child<QAction>(preview, "btnZoomWholePage")->trigger();
        wholePage = preview->pageView()->zoom();
        // Esc leaves full screen and leaves the preview open; Close closes it all the same.
        child<QAction>(preview, "btnFullScreen")->trigger();
        fullScreen = preview->windowState() & Qt::WindowFullScreen;
        // A QDialog normally rejects on Esc; here Esc must only leave full screen and keep the
        // preview open.
        QTest::keyClick(preview, Qt::Key_Escape);
        stillOpenAfterEscape = preview->isVisible() && !(preview->windowState() & Qt::WindowFullScreen);
        child<QAction>(preview, "btnFullScreen")->trigger();
        child<QAction>(preview, "btnClose")->trigger();
        closedInFullScreen = !preview->isVisible();
        // Closes the preview if the Close action did not, so showReport still returns; the failure
        // is still reported by the check on closedInFullScreen.
        if (!closedInFullScreen)
            preview->done(QDialog::Rejected);
    });
    setup.report.showReport();
    QVERIFY(watch.seen());
    QVERIFY(ready);
    // Traced: start at 1, Next 2, Last 3, Prior 2, First 1, then the spin box set to 3.
    QCOMPARE(pages, QList<int>({1, 2, 3, 2, 1, 3}));
    QVERIFY(wholePage > 0 && wholePage < 1.0);
    QVERIFY(fullScreen);
    QVERIFY(stillOpenAfterEscape);
    QVERIFY(closedInFullScreen);
}

void PreviewTest::closingWhileBuildingStopsSafely()
{
    // Enough rows that building takes many turns of the event loop.
    ReportSetup setup(200000);
    bool building = false;
    int readsAtClose = -1;
    ModalWatch<PreviewWindow> watch([&](PreviewWindow* preview) {
        // Waits until the view is visible while building continues, meaning the preview is already
        // showing while the rest of the report is built.
        building = QTest::qWaitFor(
            [preview] { return preview->isBuilding() && preview->pageView()->isVisible(); }, 10000);
        // Read count at the moment of closing; afterwards it must not grow, so building stops
        // reading rows once the preview is closed.
        readsAtClose = setup.cursor.reads;
        child<QAction>(preview, "btnClose")->trigger();
    });
    setup.report.showReport();
    QVERIFY(watch.seen());
    QVERIFY(building);
    QCOMPARE(setup.cursor.closes, 1);
    QCOMPARE(setup.cursor.reads, readsAtClose);
    // A build stopped part way leaves no prepared pages on the report.
    QVERIFY(!setup.report.preparedPages());
}

void PreviewTest::buildErrorIsShownAndClosesThePreview()
{
    ReportSetup setup(3);
    // The template names a field the data doesn't have.
    QFile xml(setup.report.templateFile());
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write(R"(<report name="test"><page/><band name="Rows" kind="master-data" height="10" data="rows">
        <text name="Name" x="0" y="0" width="90" height="5">[rows."WIDTH"]</text></band></report>)");
    xml.close();
    // The same path is set again after the file was rewritten, so the report works from the new
    // contents.
    setup.report.setTemplateFile(setup.report.templateFile());

    QString shown;
    // The handler receives the build error and keeps its text.
    setup.report.setErrorHandler(
        [&shown](QWidget*, const std::exception& error) { shown = QString::fromUtf8(error.what()); });
    int previews = 0;
    // The preview is still created once before the error shows.
    connect(&setup.report, &report::Report::previewCreated, this, [&previews] { ++previews; });
    // The preview closes by itself; should it stay, the watch closes it and the test fails.
    bool closedByItself = true;
    ModalWatch<PreviewWindow> watch([&closedByItself](PreviewWindow* preview) {
        // The QPointer becomes null if the preview is deleted, so the wait never touches a
        // destroyed window.
        QPointer<PreviewWindow> window(preview);
        closedByItself = QTest::qWaitFor([window] { return !window || !window->isVisible(); }, 5000);
        // Closes a preview that stayed open so showReport returns; closedByItself is then false
        // and the test fails.
        if (window && window->isVisible())
            window->reject();
    });
    setup.report.showReport();
    QCOMPARE(previews, 1);
    QVERIFY(closedByItself && !watch.timedOut());
    QVERIFY2(shown.contains(QLatin1String("WIDTH")), qPrintable(shown));
    QCOMPARE(setup.cursor.closes, 1);
    QVERIFY(!setup.report.preparedPages());
}

void PreviewTest::exportsChosenPagesToPdf()
{
    ReportSetup setup(5);
    const QString file = setup.dir.filePath(QStringLiteral("exported.pdf"));
    bool optionsSeen = false, saveSeen = false, optionsDone = false;
    QString unexpected;
    ModalWatch<PreviewWindow> watch([&](PreviewWindow* preview) {
        // If the report never finishes building, the preview is closed so showReport returns, and
        // the checks that follow fail.
        if (!waitReady(preview)) {
            preview->reject();
            return;
        }
        // These watches are made inside the preview's handler, so they only watch while the
        // preview is open.
        ModalWatch<report::PdfExportDialog> options([&](report::PdfExportDialog* dialog) {
            optionsSeen = true;
            // Page "2" is typed and the page-list option chosen, so only the second page is
            // exported.
            child<QLineEdit>(dialog, "edPages")->setText(QStringLiteral("2"));
            child<QRadioButton>(dialog, "rbPages")->setChecked(true);
            dialog->accept();
        });
        // The file dialog follows once the options have closed.
        ModalWatch<QFileDialog> save([&](QFileDialog* files) {
            // The save dialog must carry this object name.
            saveSeen = files->objectName() == QLatin1String("PdfSaveDialog");
            // Typed as a user types it: a selection made by program may be overridden when the
            // dialog has read its folder.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(file);
            static_cast<QDialog*>(files)->accept();
        });
        // A message box (an error, a question) would be a fault here; it must not stop the test.
        ModalWatch<QMessageBox> message([&](QMessageBox* box) {
            unexpected = box->text();
            box->reject();
        });
        child<QAction>(preview, "btnExportPdf")->trigger();
        // The export action runs the options dialog and the file dialog before it returns.
        optionsDone = options.seen();
        preview->reject();
    });
    setup.report.showReport();
    QVERIFY(watch.seen());
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    QVERIFY(optionsSeen && optionsDone);
    QVERIFY(saveSeen);
    const QStringList pages = pdftext::pages(file);
    // Only page 2 is written, and its footer keeps its place in the whole report: "Page 2 (3)".
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].contains(QLatin1String("Page 2 (3)")), qPrintable(pages.value(0)));
}

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
