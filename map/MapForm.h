#pragma once

#include "StationInfo.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

class QFrame;
class QLabel;
class QPainter;

namespace db {
class DataSet;
class DataSource;
} // namespace db

namespace ui {
class AnimatedImage;
class ApplicationEvents;
class DBGrid;
class DBNavigator;
class DBText;
class MessageHint;
class PaintBox;
class SpeedButton;
} // namespace ui

// The map window: the stations of the coordinates table on a picture of the sea, red where the
// station was sampled in the date window of the page, yellow where it wasn't, a blinking marker
// on the current station, the list of station numbers on the right and the current station's
// name, depth and position on top. A click on a dot makes its station current, a right click
// shows its details in a hint, "Go to station" closes the window and moves the page to the
// visit chosen. Ctrl+S saves the map as a figure (PNG or SVG).
//
// Made, shown modally and destroyed by ShowMap for each showing.
class TMapForm : public QDialog
{
    Q_OBJECT

public:
    // Shows the map of `Coordinates` (dtsCoordinates1 or dtsCoordinates2) with the current station
    // of `Stations` (dtsStations or dtsSamples2) current, and returns when the window has closed.
    // Without coordinates for that station it shows an error box instead of the window.
    static void ShowMap(db::DataSet* Coordinates, db::DataSet* Stations);

    static constexpr int ClientWidth = 532;
    static constexpr int ClientHeight = 685;
    static constexpr int InfoPanelHeight = 33;
    static constexpr int GridWidth = 60;
    static constexpr int FontPixelSize = 11; // Tahoma 8 points

    ~TMapForm() override;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TMapForm(QWidget* parent = nullptr);

    void createControls();
    void createInfoPanel();
    void createMapPanel();
    void createGrid();

    // ShowMap's work before the window shows; false when the station has no coordinates.
    bool Open(db::DataSet* Coordinates, db::DataSet* Stations);
    void FillStationList();
    void DrawMarker(QPainter& painter, const TStationInfo& station);
    bool LocateCurrentStation();
    void MoveMarkerToCurrentRow();

    void FormCreate();
    void FormDestroy();
    void FormClose();
    bool FormKeyDown(QKeyEvent* event);
    void pbMapPaint(QPainter& painter);
    void pbMapClick(QPoint position);
    void pbMapMouseDown(QMouseEvent* event);
    void Image2MouseDown(QMouseEvent* event);
    QColor DBGrid1GetCellParams(int row) const;
    void ApplicationEvents1Idle();
    void SpeedButton1Click();
    void SpeedButton2Click();

    void MoveMarker(int X, int Y);
    void CoordinatesAfterScroll();
    bool FindStationAt(QPoint Point, int& Index) const;

    static bool showsHint(const QMouseEvent* event);
    QString HintText(const TStationInfo& station) const;
    void SaveFigure();

    db::DataSet* FCoordinates = nullptr;
    db::DataSet* FStations = nullptr;
    TStationInfoArray FStationList;
    QImage FMarkerSampled;
    QImage FMarkerIdle;
    QImage FMap;
    double FLatitude = 0;
    double FLongitude = 0;

    QImage m_picture; // "BITMAP_1" as loaded, for the figure
    QMetaObject::Connection m_afterScroll;
    bool m_closed = false;

    QFrame* pnlStationInfo = nullptr;
    QLabel* Label1 = nullptr;
    ui::DBText* dbtStation = nullptr;
    QLabel* Label2 = nullptr;
    ui::DBText* dbtDept = nullptr;
    QLabel* Label3 = nullptr;
    ui::DBText* dbtLatitude = nullptr;
    QLabel* Label4 = nullptr;
    ui::DBText* dbtLongitude = nullptr;
    ui::DBNavigator* dbnStations = nullptr;
    ui::SpeedButton* SpeedButton2 = nullptr;
    ui::SpeedButton* SpeedButton1 = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    QFrame* pnl1 = nullptr;
    ui::PaintBox* pbMap = nullptr;
    ui::AnimatedImage* Image2 = nullptr;
    db::DataSource* dsCoordinates = nullptr;
    ui::ApplicationEvents* ApplicationEvents1 = nullptr;
    ui::MessageHint* LMDMessageHint1 = nullptr;
};
