#pragma once
// The data module on a database of the test's own (the schema, the reference lists and a
// script of rows) or on a copy of the demo collection, with either report built and exported
// to PDF as a researcher would get it.

#include <DemoDatabase.h>
#include <MainDataModule.h>
#include <PdfText.h>
#include <QTemporaryDir>
#include <ReportByStations.h>
#include <ReportByTaxa.h>
#include <VelmarDatabase.h>
#include <memory>
#include <report/PdfExport.h>
#include <report/PreparedReport.h>

class ReportFixture
{
public:
    // On the schema and reference lists plus `script`.
    explicit ReportFixture(const QString& script) : m_velmar(std::make_unique<VelmarDatabase>(script))
    {
        open(m_velmar->params());
    }
    // On a copy of the demo collection.
    explicit ReportFixture(TMainDataModule::Opening opening = TMainDataModule::Opening::BrowsingChains)
        : m_demo(std::make_unique<DemoDatabase>())
    {
        open(m_demo->params(), opening);
    }

    ~ReportFixture() { m_module.reset(); }

    TMainDataModule& module() { return *m_module; }
    const fb::ConnectionParams& params() const { return *m_params; }

    // Builds the report by stations for stations From..To in the months given and exports every
    // page.
    std::shared_ptr<const report::PreparedReport> build(int from, int to, int month1, int month2)
    {
        ReportByStations::setParameters(*m_module, from, to, month1, month2);
        return exported(ReportByStations::prepare(*m_module));
    }

    // The same for the report by taxa of `taxon`, chosen in the list as the dialog leaves it;
    // nullptr when the list doesn't offer it.
    std::shared_ptr<const report::PreparedReport> buildByTaxa(qint32 taxon, int from, int to, int month1,
                                                              int month2)
    {
        if (!ReportByTaxa::chooseTaxon(*m_module, taxon))
            return nullptr;
        ReportByTaxa::setParameters(*m_module, from, to, taxon, month1, month2);
        return exported(ReportByTaxa::prepare(*m_module));
    }

    // The text of each page of the last PDF.
    QStringList pdfPages() const { return pdftext::pages(pdfPath()); }
    QString pdfPath() const { return m_dir.filePath(QStringLiteral("report.pdf")); }

private:
    std::shared_ptr<const report::PreparedReport>
    exported(std::shared_ptr<const report::PreparedReport> prepared)
    {
        m_report = std::move(prepared);
        m_module->frxPDFExport1->write(*m_report, report::PageRange::all(m_report->pageCount()), pdfPath());
        return m_report;
    }

    void open(const fb::ConnectionParams& params,
              TMainDataModule::Opening opening = TMainDataModule::Opening::BrowsingChains)
    {
        m_params = &params;
        qputenv("VELMAR_DATABASE", params.database.toLocal8Bit());
        m_module = std::make_unique<TMainDataModule>(opening);
    }

    std::unique_ptr<VelmarDatabase> m_velmar;
    std::unique_ptr<DemoDatabase> m_demo;
    const fb::ConnectionParams* m_params = nullptr;
    std::unique_ptr<TMainDataModule> m_module;
    std::shared_ptr<const report::PreparedReport> m_report;
    QTemporaryDir m_dir;
};
