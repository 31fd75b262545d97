// velmar-bench-map DATABASE [--openings N]
// The map window's opening on the season with the most coordinate rows, and its memory.
#include "MapBench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <db/Error.h>
#include <ui/ProgramFonts.h>

// Each figure is printed beside the target that the output names for it, so a run can be read
// against those targets directly.
int main(int argc, char** argv)
{
    // With no platform plugin chosen, the offscreen one lets the map window be built and painted
    // without a display; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Registered before measureMap builds any window, so the fonts are in place for the first
    // timed paint.
    ui::ProgramFonts::registerTahoma();
    ui::ProgramFonts::registerMsSansSerif();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the map window from ShowMap to its first paint."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DATABASE"),
                                 QStringLiteral("made by velmar-db create --demo --scale N"));
    const QCommandLineOption openingsOption(QStringLiteral("openings"),
                                            QStringLiteral("Openings timed, after 10 untimed (at most 90)."),
                                            QStringLiteral("N"), QStringLiteral("90"));
    parser.addOption(openingsOption);
    parser.process(app);
    // Exactly one positional argument, the database file; otherwise help is printed and the
    // process exits with status 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QTextStream out(stdout);
    try {
        // toInt gives 0 for text that isn't a number, so "abc" becomes 1 and "200" becomes 90;
        // with the 10 untimed openings the option names, that is at most 100 openings.
        const int timed = std::clamp(parser.value(openingsOption).toInt(), 1, 90);
        const MapResult r =
            measureMap(QFileInfo(parser.positionalArguments().first()).absoluteFilePath(), timed);
        auto ms = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral(" ms"); };
        auto mb = [](double v) { return QString::number(v / 1048576.0, 'f', 2) + QStringLiteral(" MB"); };
        // The faster of the two kit/fb readings is the reference: 12 ms prepared each time and 8
        // ms prepared once give 8, and a 20 ms median then prints ratio 2.50.
        const double floor = std::min(r.fbPreparedEachTimeMs, r.fbPreparedOnceMs);
        const double cpuFloor = std::min(r.fbCpuPreparedEachTimeMs, r.fbCpuPreparedOnceMs);
        // Prints 0.00 instead of dividing when the reference is zero.
        auto ratio = [](double a, double b) { return QString::number(b > 0 ? a / b : 0, 'f', 2); };
        out << "(c) map window: season " << r.season << ", " << r.coordinateRows << " coordinate rows\n";
        out << "    ShowMap to the first paint: median " << ms(r.medianMs) << ", worst " << ms(r.worstMs)
            << " of " << timed << ", first opening " << ms(r.firstOpeningMs) << " (target <= 50 ms)\n";
        out << "    kit/fb alone, the same statement read: " << ms(r.fbPreparedEachTimeMs)
            << " prepared each time, " << ms(r.fbPreparedOnceMs) << " prepared once\n";
        out << "    ratio to the faster: " << ratio(r.medianMs, floor) << " (target <= 3)\n";
        out << "    CPU time of the UI thread: map " << ms(r.cpuMedianMs) << ", kit/fb "
            << ms(r.fbCpuPreparedEachTimeMs) << " prepared each time, " << ms(r.fbCpuPreparedOnceMs)
            << " prepared once; ratio to the faster " << ratio(r.cpuMedianMs, cpuFloor) << "\n";
        // The bracketed figures are the growth between the two readings, e.g. heap 40.00 MB ->
        // 40.50 MB prints (0.50 MB).
        out << "    memory after 10 and after " << r.openings << " openings: heap " << mb(r.heapAfter10)
            << " -> " << mb(r.heapAfter100) << " (" << mb(r.heapAfter100 - r.heapAfter10) << "), resident "
            << mb(r.rssAfter10) << " -> " << mb(r.rssAfter100) << " (" << mb(r.rssAfter100 - r.rssAfter10)
            << ") (target <= 1 MB more)\n";
    } catch (const std::exception& e) {
        // measureMap throws fb::Error when the database can't be opened; any std::exception ends
        // here with the program's name and exit status 1.
        QTextStream(stderr) << "velmar-bench-map: " << db::errorText(e) << "\n";
        return 1;
    }
    return 0;
}
