#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The chart window's translatable texts, chosen by the kind of sample (0 zooplankton,
// 1 zoobenthos) and the tab (0 abundance, 1 biomass).
class TChartTexts
{
    Q_DECLARE_TR_FUNCTIONS(TChartForm)

public:
    static constexpr int Zooplankton = 0;
    static constexpr int Zoobenthos = 1;
    static constexpr int AbundanceTab = 0;
    static constexpr int BiomassTab = 1;

    static QString caption(int kind);
    static QString firstTitleLine(int kind, int tab);
    static QString valueAxisTitle(int kind, int tab);
    static QString noData();

    // The title of a sample's chart, line by line: what is shown, the station, then the date
    // and the depth (with the layer for zooplankton) when they are known.
    static QStringList titleLines(int kind, int tab, const QString& stationName, const QString& date,
                                  const QString& depth, const QString& layer);
};
