/*
 * Picks the chart window's translated texts from kind and tab. Any kind other than Zoobenthos gets
 * the zooplankton text, and any tab other than BiomassTab gets the abundance text. All texts are
 * translated in the TChartForm context.
 */
#include "ChartTexts.h"

QString TChartTexts::caption(int kind)
{
    return kind == Zoobenthos ? tr("Chart: abundance and biomass of zoobenthos")
                              : tr("Chart: abundance and biomass of zooplankton");
}

QString TChartTexts::firstTitleLine(int kind, int tab)
{
    const QString what = kind == Zoobenthos ? tr("ZOOBENTHOS") : tr("ZOOPLANKTON");
    const QString measure = tab == BiomassTab ? tr("BIOMASS") : tr("ABUNDANCE");
    // The ", " separator is not translated; only the two words are.
    return what + QStringLiteral(", ") + measure;
}

QString TChartTexts::valueAxisTitle(int kind, int tab)
{
    if (kind == Zoobenthos)
        return tab == BiomassTab ? tr("Biomass, g/sq.m") : tr("Abundance, ind./sq.m");
    // For zooplankton the units are per cubic metre; for zoobenthos they are per square metre.
    return tab == BiomassTab ? tr("Biomass, mg/qu.m") : tr("Abundance, ind./cu.m");
}

QString TChartTexts::noData()
{
    return tr("No data for chart.");
}

QStringList TChartTexts::titleLines(int kind, int tab, const QString& stationName, const QString& date,
                                    const QString& depth, const QString& layer)
{
    // The station line is always present, even when stationName is empty.
    QStringList lines{firstTitleLine(kind, tab), tr("Station %1").arg(stationName)};
    if (!date.isEmpty())
        lines << tr("Date: %1").arg(date);
    // An empty depth drops the whole line, and with it the layer.
    if (!depth.isEmpty())
        lines << (kind == Zoobenthos ? tr("Depth %1 m").arg(depth)
                                     : tr("Depth %1 m; layer %2").arg(depth, layer));
    return lines;
}
