#pragma once

#include "PreparedReport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QToolBar;

namespace report {

class PdfExport;
class PreviewPageView;
class PrinterAccess;
class ReportBuilder;

// The modal preview: maximised, at 100%, with the report's pages and a tool bar of print, PDF
// export, zoom, tools, page navigation and close, which a right-click menu repeats. Given a
// builder, it builds the report while it is on screen and shows the pages once they are
// finished; closing it before stops the building and closes the report's data.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(QWidget* parent, const std::exception& error)>;

    explicit PreviewWindow(QWidget* parent = nullptr);
    ~PreviewWindow() override;

    void setBuilder(std::unique_ptr<ReportBuilder> builder);
    void setReport(std::shared_ptr<const PreparedReport> report);
    void setPdfExport(const PdfExport* pdfExport);
    void setPrinterAccess(std::shared_ptr<PrinterAccess> access);
    // Shows what went wrong while building; the preview then closes.
    void setErrorHandler(ErrorHandler handler);

    std::shared_ptr<const PreparedReport> preparedReport() const { return m_report; }
    bool isBuilding() const { return m_builder != nullptr; }
    PreviewPageView* pageView() const { return m_view; }
    QMenu* contextMenu() const { return m_menu; }

    static QString caption();
    // The error box a preview shows unless given another handler.
    static void showError(QWidget* parent, const std::exception& error);

signals:
    void reportReady();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* addAction(const char* name, const QString& text, const QString& key = {});
    void createActions();
    void createToolBar();
    void createMenu();
    void buildSome();
    void stopBuilding();
    void closePreview();
    void updateState();
    void showZoom(double zoom);
    void zoomBoxChosen(const QString& text);
    void printReport();
    void exportPdf();
    void toggleFullScreen(bool on);

    PreviewPageView* m_view;
    QToolBar* m_toolBar;
    QMenu* m_menu = nullptr;
    QLabel* m_status;
    QComboBox* m_zoomBox = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QAction* m_print = nullptr;
    QAction* m_exportPdf = nullptr;
    QAction* m_wholePage = nullptr;
    QAction* m_pageWidth = nullptr;
    QAction* m_zoom100 = nullptr;
    QAction* m_twoPages = nullptr;
    QAction* m_fullScreen = nullptr;
    QAction* m_dragTool = nullptr;
    QAction* m_zoomTool = nullptr;
    QAction* m_firstPage = nullptr;
    QAction* m_priorPage = nullptr;
    QAction* m_nextPage = nullptr;
    QAction* m_lastPage = nullptr;
    QAction* m_close = nullptr;

    std::unique_ptr<ReportBuilder> m_builder;
    bool m_buildScheduled = false;
    bool m_buildStarted = false;
    std::shared_ptr<const PreparedReport> m_report;
    const PdfExport* m_pdfExport = nullptr;
    std::shared_ptr<PrinterAccess> m_printerAccess;
    ErrorHandler m_errorHandler;
};

} // namespace report
