/*
 * Shows the stations of a coordinates dataset on a sea chart. Open draws one marker per row onto
 * FMap and locates the station that is current in the stations dataset. The scroll handler then
 * keeps the Image2 marker on the coordinates' current row, and a left click on the map moves that
 * row. Right clicks show a hint with a station's details. Accepting moves the stations dataset to
 * the chosen visit's ID, and Ctrl+S saves the chart as a PNG or SVG figure.
 */
#include "MapForm.h"

#include "CoordinateFields.h"
#include "MapFigure.h"
#include "MapGeometry.h"
#include "MapImages.h"

#include <ApplicationError.h>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <db/DataSet.h>
#include <db/DataSource.h>
#include <db/Field.h>
#include <memory>
#include <ui/AnimatedImage.h>
#include <ui/DBGrid.h>
#include <ui/MessageHint.h>
#include <ui/PaintBox.h>
#include <ui/ProgramFonts.h>
#include <ui/SpeedButton.h>
#include <ui/TransparentColor.h>
#include <ui/WaitCursor.h>

namespace {

// The grid's text colour for rows that have a visit ID.
const QColor SampledText(0, 0, 255);

// A marker: the dot of an image of ilMarkers on a white square of the same size, white being
// transparent when it is drawn (kept so, to convert it once instead of for every station).
QImage markerOnWhite(const QImage& dot)
{
    // The dot is drawn over white, and then the white is keyed out, so the marker's transparency
    // comes from the white and not from the dot's own alpha.
    QImage marker(dot.size(), QImage::Format_RGB32);
    marker.fill(Qt::white);
    QPainter painter(&marker);
    painter.drawImage(0, 0, dot);
    painter.end();
    return ui::withTransparentColor(marker, Qt::white);
}

} // namespace

TMapForm::TMapForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MapForm"));
    setWindowTitle(tr("Location of stations"));
    QFont tahoma(ui::ProgramFonts::tahomaFamily());
    tahoma.setPixelSize(FontPixelSize);
    setFont(tahoma);
    setFixedSize(ClientWidth, ClientHeight);
    createControls();
    // The window sees every key before its controls do.
    qApp->installEventFilter(this);
    FormCreate();
}

TMapForm::~TMapForm()
{
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TMapForm::ShowMap(db::DataSet* Coordinates, db::DataSet* Stations)
{
    // The unique_ptr deletes the form on return, including when Open fails and the form is never
    // shown.
    std::unique_ptr<TMapForm> form(new TMapForm());
    if (!form->Open(Coordinates, Stations))
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->exec();
}

void TMapForm::FormCreate()
{
    // Index 0 is the marker for sampled stations and index 1 the marker for idle ones.
    const QList<QImage> ilMarkers = MapImages::markers();
    FMap = MapImages::seaChartToDrawOn();
    // m_picture keeps the chart without markers for the SVG figure, and markers are drawn onto
    // FMap only.
    m_picture = FMap;
    FMarkerSampled = markerOnWhite(ilMarkers.at(0));
    FMarkerIdle = markerOnWhite(ilMarkers.at(1));
}

bool TMapForm::Open(db::DataSet* Coordinates, db::DataSet* Stations)
{
    bool located = false;
    {
        const ui::WaitCursorScope wait;
        FCoordinates = Coordinates;
        FStations = Stations;
        dsCoordinates->setDataSet(FCoordinates);
        const db::ControlsDisabler quiet(FCoordinates);
        // A dataset that is already open is used as it is.
        if (!FCoordinates->isActive())
            FCoordinates->open();
        FillStationList();
        located = LocateCurrentStation();
    }
    // The box comes with the cursor restored.
    if (!located) {
        const QString name = FStations->field(QStringLiteral("STATION_NAME"))->displayText();
        QMessageBox::critical(QApplication::activeWindow(), applicationTitle(),
                              tr("Station %1 coordinates are unknown.").arg(name), QMessageBox::Ok);
        return false;
    }
    // The connection is kept so FormDestroy can cut it before it closes the dataset.
    m_afterScroll = connect(FCoordinates, &db::DataSet::afterScroll, this, &TMapForm::CoordinatesAfterScroll);
    MoveMarkerToCurrentRow();
    return true;
}

void TMapForm::FillStationList()
{
    const CoordinateFields fields(FCoordinates);
    const int rows = FCoordinates->recordCount();
    FStationList.clear();
    FStationList.reserve(rows);
    QPainter painter(&FMap);
    for (int row = 0; row < rows; ++row) {
        FLatitude = fields.latitude(row);
        FLongitude = fields.longitude(row);
        FStationList.append(fields.stationInfo(row));
        // Markers are drawn in row order, so a later station's marker covers an earlier one's at
        // the same spot.
        DrawMarker(painter, FStationList.last());
    }
}

void TMapForm::DrawMarker(QPainter& painter, const TStationInfo& station)
{
    const QImage& marker = station.VisitID ? FMarkerSampled : FMarkerIdle;
    // Centred on the station's pixel: a 10-pixel marker at X = 100 starts at 95.
    painter.drawImage(station.X - marker.width() / 2, station.Y - marker.height() / 2, marker);
}

bool TMapForm::LocateCurrentStation()
{
    // The station's letter as stored: an empty letter finds only a row without one.
    const QVariantList station{FStations->field(QStringLiteral("STATION"))->value(),
                               FStations->field(QStringLiteral("ST_CHAR"))->value()};
    // Both fields must match for the locate to succeed.
    return FCoordinates->locate(QStringLiteral("STATION;ST_CHAR"), station);
}

void TMapForm::MoveMarkerToCurrentRow()
{
    const int row = FCoordinates->currentRow();
    // With no current row, the marker stays where it was.
    if (row < 0)
        return;
    const CoordinateFields fields(FCoordinates);
    FLatitude = fields.latitude(row);
    FLongitude = fields.longitude(row);
    MoveMarker(mapgeometry::LongitudeToX(FLongitude), mapgeometry::LatitudeToY(FLatitude));
}

void TMapForm::MoveMarker(int X, int Y)
{
    // pbMap lies 1, 1 into the panel's client area, so the 10 by 10 marker centres on the dot.
    Image2->hide();
    Image2->move(pnl1->contentsRect().topLeft() + QPoint(X - 4, Y - 4));
    Image2->show();
}

void TMapForm::CoordinatesAfterScroll()
{
    MoveMarkerToCurrentRow();
}

bool TMapForm::FindStationAt(QPoint Point, int& Index) const
{
    return mapgeometry::FindStationAt(FStationList, Point, Index);
}

void TMapForm::pbMapPaint(QPainter& painter)
{
    painter.drawImage(0, 0, FMap);
}

void TMapForm::pbMapClick(QPoint position)
{
    int index = -1;
    // A click that hits no station does nothing.
    if (!FindStationAt(position, index))
        return;
    const TStationInfo& station = FStationList.at(index);
    const ui::WaitCursorScope wait;
    // A station without a visit is sought with a null ID, so the locate matches on all three
    // fields.
    const QVariant visit = station.VisitID ? QVariant(*station.VisitID) : QVariant();
    FCoordinates->locate(QStringLiteral("STATION;ST_CHAR;ID"),
                         QVariantList{station.StationNo, station.StChar, visit});
}

bool TMapForm::showsHint(const QMouseEvent* event)
{
    // Only a right button pressed alone, without Shift, Ctrl or Alt, shows a hint.
    return event->button() == Qt::RightButton && event->buttons() == Qt::RightButton &&
           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

QString TMapForm::HintText(const TStationInfo& station) const
{
    // Lines are split with "\r". For example, station 12 with letter "A" starts as "Station 12A".
    return tr("Station %1%2\rdepth %3\r%4\r%5")
        .arg(station.StationNo)
        .arg(station.StChar, station.DepthText, station.LatText, station.LonText);
}

void TMapForm::pbMapMouseDown(QMouseEvent* event)
{
    if (!showsHint(event))
        return;
    int index = -1;
    if (!FindStationAt(event->position().toPoint(), index))
        return;
    const TStationInfo& station = FStationList.at(index);
    LMDMessageHint1->showMessage(HintText(station), pbMap->mapToGlobal(QPoint(station.X, station.Y)));
}

void TMapForm::Image2MouseDown(QMouseEvent* event)
{
    if (!showsHint(event) || FCoordinates->currentRow() < 0)
        return;
    const int row = FCoordinates->currentRow();
    const CoordinateFields fields(FCoordinates);
    const int number = fields.station(row);
    const QString letter = fields.letter(row);
    QString hint;
    // The hint comes from the first list entry with the same number and letter. Without a match,
    // the hint is empty.
    for (const TStationInfo& station : std::as_const(FStationList)) {
        if (station.StationNo == number && station.StChar == letter) {
            hint = HintText(station);
            break;
        }
    }
    LMDMessageHint1->showMessage(hint,
                                 Image2->mapToGlobal(QPoint(Image2->width() / 2, Image2->height() / 2)));
}

QColor TMapForm::DBGrid1GetCellParams(int row) const
{
    const db::DataSet* dataSet = dsCoordinates->dataSet();
    // Rows past the end, or a closed or missing dataset, get an invalid colour.
    if (!dataSet || !dataSet->isActive() || row >= dataSet->recordCount())
        return {};
    // Rows without a visit ID are greyed, and rows with one are blue.
    return dataSet->field(QStringLiteral("ID"))->isNull(row)
               ? palette().color(QPalette::Disabled, QPalette::Text)
               : SampledText;
}

void TMapForm::ApplicationEvents1Idle()
{
    // The accept button is enabled only when the current coordinate row has a visit ID.
    const bool visit = FCoordinates && FCoordinates->isActive() && FCoordinates->currentRow() >= 0 &&
                       !FCoordinates->field(QStringLiteral("ID"))->isNull();
    SpeedButton2->setEnabled(visit);
}

void TMapForm::SpeedButton1Click()
{
    reject();
}

void TMapForm::SpeedButton2Click()
{
    accept();
}

bool TMapForm::FormKeyDown(QKeyEvent* event)
{
    // Escape closes the dialog only when no modifier is held.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return true;
    }
    if (event->matches(QKeySequence::Save)) {
        SaveFigure();
        return true;
    }
    return false;
}

bool TMapForm::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are handled only while the form is visible and only for widgets in this window.
    // Returning true keeps the key from the widget.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TMapForm::done(int result)
{
    QDialog::done(result);
    // done() can run more than once, and the m_closed flag keeps FormClose to the first call.
    if (m_closed)
        return;
    m_closed = true;
    FormClose();
}

void TMapForm::FormClose()
{
    // On accept, the stations dataset is moved to the current coordinate row's visit ID.
    if (result() == Accepted && FCoordinates->isActive() && FCoordinates->currentRow() >= 0) {
        const ui::WaitCursorScope wait;
        const QVariant visit = FCoordinates->field(QStringLiteral("ID"))->value();
        FStations->locate(QStringLiteral("ID"), QVariantList{visit});
    }
    // The coordinates dataset is closed however the dialog ends.
    FCoordinates->close();
}

void TMapForm::FormDestroy()
{
    const ui::WaitCursorScope wait;
    LMDMessageHint1->hideMessage();
    FStationList.clear();
    if (FCoordinates) {
        // The scroll connection is cut before the dataset closes.
        disconnect(m_afterScroll);
        FCoordinates->close();
    }
}

void TMapForm::SaveFigure()
{
    QFileDialog dialog(this, tr("Save the map as a figure"));
    dialog.setObjectName(QStringLiteral("dlgSaveFigure"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({MapFigure::pngFilter(), MapFigure::svgFilter()});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        // The default suffix follows the chosen filter, so "map" typed with the SVG filter becomes
        // "map.svg", and formatOf then picks SVG.
        dialog.setDefaultSuffix(filter == MapFigure::svgFilter() ? QStringLiteral("svg")
                                                                 : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().first();

    QList<MapFigure::Dot> dots;
    for (const TStationInfo& station : std::as_const(FStationList))
        dots.append({QPoint(station.X, station.Y),
                     QColor(station.VisitID ? MapImages::SampledColour : MapImages::IdleColour)});
    QString error;
    // FMap already has the markers drawn in, and m_picture is the plain chart that the SVG's
    // circles go over.
    if (!MapFigure(m_picture, FMap, dots).save(fileName, &error))
        QMessageBox::critical(this, applicationTitle(),
                              tr("The map can't be saved to %1:\n%2").arg(fileName, error), QMessageBox::Ok);
}
