#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QKeyEvent;
class QPrinter;
class QTabBar;
class QToolBar;
class TCategoryBars;
class TCategoryPie;
class TDBChart;

namespace db {
class DataSet;
}

namespace ui {
class Action;
class ActionList;
} // namespace ui

// The chart of one sample by taxon category: the abundance or the biomass of each category as
// horizontal bars or as a pie, with a print preview and a figure export. Modal; ShowChart makes
// one for each showing.
class TChartForm : public QDialog
{
    Q_OBJECT

public:
    explicit TChartForm(QWidget* parent = nullptr);

    static constexpr int RestoredWidth = 674;
    static constexpr int RestoredHeight = 554;
    static constexpr int ToolBarHeight = 26;
    static constexpr int TabHeight = 23;
    static constexpr int FontPixelSize = 11;

signals:
    // SetupChart has bound the values of `tab` and written the titles.
    void chartSetUp(int tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend void ShowChart(db::DataSet* ChartData, db::DataSet* Header, int Kind, const QString& Layer);

    void createActions();
    void createToolBar();
    void createTabs();
    void createChart();

    void FormCreate();
    void FormShow();
    // True when the key was consumed.
    bool FormKeyDown(QKeyEvent* event);
    void TabControl1Change();
    void SetupChart(int Tab);
    void aBarExecute();
    void aPieExecute();
    void aPreviewExecute();
    void aPreviewUpdate();
    void aCloseExecute();
    void aSaveFigureExecute();

    // Binds both series to FChartData (the values come with SetupChart).
    void bindSeries();
    // Selects a tab as the program does, without running TabControl1Change.
    void selectTab(int index);
    void printChart(QPrinter* printer);
    void showLegend();
    QString figureFileName() const;

    db::DataSet* FChartData = nullptr;
    int FKind = 0;
    QString FStationName;
    QString FDate;
    QString FDepth;
    QString FLayer;

    bool m_tabChangeByProgram = false;
    bool m_shown = false;

    ui::ActionList* ActionList1 = nullptr;
    ui::Action* aPreview = nullptr;
    ui::Action* aBar = nullptr;
    ui::Action* aPie = nullptr;
    ui::Action* aClose = nullptr;
    QAction* aSaveFigure = nullptr;
    QActionGroup* m_barOrPie = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QTabBar* TabControl1 = nullptr;
    TDBChart* DBChart1 = nullptr;
    TCategoryBars* Series1 = nullptr;
    TCategoryPie* Series2 = nullptr;
};

// Charts the current sample: ChartData is the chart dataset (opened here if closed, read
// again if open), Header the dataset whose current record names the station, date and depth,
// Kind 0 zooplankton or 1 zoobenthos, Layer the zooplankton sample's layer. Without rows it
// says "No data for chart." and shows no window. ChartData is closed again in every case.
void ShowChart(db::DataSet* ChartData, db::DataSet* Header, int Kind, const QString& Layer);
