// velmar-bench-chart DATABASE [--openings N]
// The chart window: from ShowChart to its first paint, and the heap kept after many openings.
#include "ChartBench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <db/Error.h>

int main(int argc, char** argv)
{
    // Measured without a display: no window manager or compositor in the figures.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this line, since QApplication reads it here.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the chart window's opening."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DATABASE"),
                                 QStringLiteral("made by velmar-db create --demo --scale N"));
    const QCommandLineOption openingsOption(QStringLiteral("openings"), QStringLiteral("Charts opened."),
                                            QStringLiteral("N"), QStringLiteral("100"));
    parser.addOption(openingsOption);
    parser.process(app);
    // Exactly one database is needed; otherwise help is printed and the program exits with status
    // 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QTextStream out(stdout);
    try {
        // The path is made absolute before it goes to the data module through VELMAR_DATABASE.
        const ChartBenchResult r =
            measureChart(QFileInfo(parser.positionalArguments().first()).absoluteFilePath(),
                         std::max(10, parser.value(openingsOption).toInt()));
        auto ms = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral(" ms"); };
        out << "(c) chart window: ShowChart to the chart's first paint, " << r.openings << " openings, "
            << r.categories << " categories\n";
        // The target is printed beside the figures; nothing here checks it or changes the exit
        // status.
        out << "    median " << ms(r.medianMs) << ", worst " << ms(r.worstMs) << " (target <= 150 ms)\n";
        out << "    floor (an empty chart view in a maximised dialog to its first paint): median "
            << ms(r.floorMedianMs) << "; ratio chart / floor " << QString::number(r.ratio(), 'f', 2) << "\n";
        // The last figure is the growth between the tenth and the last opening, the heap the later
        // openings kept.
        out << "    heap in use after 10 openings " << QString::number(r.heapAfter10Kb, 'f', 0)
            << " KB, after " << r.openings << " " << QString::number(r.heapAfterAllKb, 'f', 0)
            << " KB: " << QString::number(r.heapAfterAllKb - r.heapAfter10Kb, 'f', 0)
            << " KB more (target <= 1024 KB)\n";
    } catch (const std::exception& e) {
        // Any failure, including an unreadable database or no sample to chart, ends with status 1.
        QTextStream(stderr) << "velmar-bench-chart: " << db::errorText(e) << "\n";
        return 1;
    }
    return 0;
}
