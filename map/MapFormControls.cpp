// The controls of the map window, where they stand and how they are bound.
#include "MapForm.h"
#include "MapImages.h"

#include <QFrame>
#include <QLabel>
#include <db/DataSource.h>
#include <ui/AnimatedImage.h>
#include <ui/ApplicationEvents.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>
#include <ui/DBText.h>
#include <ui/MessageHint.h>
#include <ui/PaintBox.h>
#include <ui/SpeedButton.h>

namespace {

constexpr int MapPanelWidth = TMapForm::ClientWidth - TMapForm::GridWidth;
constexpr int MapPanelHeight = TMapForm::ClientHeight - TMapForm::InfoPanelHeight;
constexpr int PaintBoxWidth = 466;
constexpr int PaintBoxHeight = 646;

template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* l = named(new QLabel(text, parent), name);
    l->move(left, top);
    l->adjustSize();
    return l;
}

ui::DBText* dataText(QWidget* parent, const char* name, db::DataSource* source, const char* field, int left,
                     int top)
{
    auto* text = named(new ui::DBText(parent), name);
    text->setDataSource(source);
    text->setDataField(QString::fromLatin1(field));
    text->move(left, top);
    text->resize(text->width(), text->fontMetrics().height());
    return text;
}

void makeBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

ui::SpeedButton* speedButton(QWidget* parent, const char* name, const QString& hint, const QIcon& glyph,
                             int left)
{
    auto* button = named(new ui::SpeedButton(parent), name);
    button->setGeometry(left, 6, 23, 22);
    button->setToolTip(hint);
    button->setIcon(glyph);
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

void TMapForm::createControls()
{
    dsCoordinates = named(new db::DataSource(this), "dsCoordinates");
    createInfoPanel();
    createMapPanel();
    createGrid();

    ApplicationEvents1 = named(new ui::ApplicationEvents(this), "ApplicationEvents1");
    connect(ApplicationEvents1, &ui::ApplicationEvents::idle, this, &TMapForm::ApplicationEvents1Idle);
    LMDMessageHint1 = named(new ui::MessageHint(this), "LMDMessageHint1");
}

void TMapForm::createInfoPanel()
{
    pnlStationInfo = named(new QFrame(this), "pnlStationInfo");
    pnlStationInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlStationInfo->setLineWidth(1);
    pnlStationInfo->setGeometry(0, 0, ClientWidth, InfoPanelHeight);

    Label1 = label(pnlStationInfo, "Label1", tr("Station:"), 21, 10);
    Label1->setFixedWidth(38);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    dbtStation = dataText(pnlStationInfo, "dbtStation", dsCoordinates, "STATION_NAME", 64, 10);
    makeBold(dbtStation);
    dbtStation->setAutoSize(true);

    Label2 = label(pnlStationInfo, "Label2", tr("Depth:"), 120, 10);
    dbtDept = dataText(pnlStationInfo, "dbtDept", dsCoordinates, "DEPTH2", 160, 10);
    makeBold(dbtDept);
    dbtDept->resize(41, dbtDept->height());

    Label3 = label(pnlStationInfo, "Label3", tr("Latitude:"), 224, 3);
    dbtLatitude = dataText(pnlStationInfo, "dbtLatitude", dsCoordinates, "LATITUDE", 218, 17);
    dbtLatitude->resize(53, dbtLatitude->height());
    dbtLatitude->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Label4 = label(pnlStationInfo, "Label4", tr("Longitude:"), 296, 3);
    dbtLongitude = dataText(pnlStationInfo, "dbtLongitude", dsCoordinates, "LONGITUDE", 288, 17);
    dbtLongitude->resize(62, dbtLongitude->height());
    dbtLongitude->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    dbnStations = named(new ui::DBNavigator(pnlStationInfo), "dbnStations");
    dbnStations->setVisibleButtons(ui::DBNavigator::First | ui::DBNavigator::Prior | ui::DBNavigator::Next |
                                   ui::DBNavigator::Last);
    dbnStations->setFlat(true);
    dbnStations->setShowHints(true);
    dbnStations->setDataSource(dsCoordinates);
    dbnStations->setGeometry(366, 4, 104, 25);

    SpeedButton2 =
        speedButton(pnlStationInfo, "SpeedButton2", tr("Go to station"), MapImages::goToStationIcon(), 480);
    SpeedButton1 = speedButton(pnlStationInfo, "SpeedButton1", tr("Close"), MapImages::closeIcon(), 502);
    connect(SpeedButton2, &QToolButton::clicked, this, &TMapForm::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMapForm::SpeedButton1Click);
}

void TMapForm::createMapPanel()
{
    pnl1 = named(new QFrame(this), "pnl1");
    pnl1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    pnl1->setGeometry(0, InfoPanelHeight, MapPanelWidth, MapPanelHeight);
    QPalette white = pnl1->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnl1->setPalette(white);
    pnl1->setAutoFillBackground(true);

    pbMap = named(new ui::PaintBox(pnl1), "pbMap");
    pbMap->setGeometry(
        QRect(pnl1->contentsRect().topLeft() + QPoint(1, 1), QSize(PaintBoxWidth, PaintBoxHeight)));
    connect(pbMap, &ui::PaintBox::paint, this, &TMapForm::pbMapPaint);
    connect(pbMap, &ui::PaintBox::clicked, this, &TMapForm::pbMapClick);
    connect(pbMap, &ui::PaintBox::mouseDown, this, &TMapForm::pbMapMouseDown);

    Image2 = named(new ui::AnimatedImage(pnl1), "Image2");
    Image2->setFrames(MapImages::blinkFrames());
    Image2->setTransparentColor(Qt::white);
    Image2->setInterval(100);
    Image2->resize(MapImages::BlinkSize, MapImages::BlinkSize);
    Image2->raise();
    Image2->setActive(true);
    connect(Image2, &ui::AnimatedImage::mouseDown, this, &TMapForm::Image2MouseDown);
}

void TMapForm::createGrid()
{
    DBGrid1 = named(new ui::DBGrid(this), "DBGrid1");
    DBGrid1->setGeometry(MapPanelWidth, InfoPanelHeight, GridWidth, MapPanelHeight);
    DBGrid1->setColumns({ui::GridColumn(QStringLiteral("STATION")).setTitle(QStringLiteral("STATION"))});
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowFontColor([this](int row) { return DBGrid1GetCellParams(row); });
    DBGrid1->setDataSource(dsCoordinates);
}
