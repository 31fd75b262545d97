// velmar-map-picture OUTPUT.png: draws the map picture "BITMAP_1" from the sea's outline. Run it
// again after the outline changes and commit map/resources/BITMAP_1.png with the change.
#include "SeaChartPainter.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: velmar-map-picture OUTPUT.png\n";
        return 2;
    }
    const QImage picture = SeaChartPainter::draw();
    if (picture.isNull()) {
        err << "velmar-map-picture: the labels' font, Tahoma, is not installed (fonts-wine)\n";
        return 1;
    }
    QImageWriter writer(app.arguments().at(1), "png");
    if (!writer.write(picture)) {
        err << "velmar-map-picture: " << writer.errorString() << "\n";
        return 1;
    }
    return 0;
}
