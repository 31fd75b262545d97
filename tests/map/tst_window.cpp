// The map window on a copy of the demo database, opened from the main window of either page.
#include "HelperChecks.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "MapGeometry.h"
#include "MapImages.h"
#include "ModalHandler.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <optional>
#include <ui/AnimatedImage.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>
#include <ui/DBText.h>
#include <ui/MessageHint.h>
#include <ui/PaintBox.h>
#include <ui/SpeedButton.h>
#include <ui/WaitCursor.h>

namespace {

// The two pages of the main window; each data row carries one, and the dataset helpers below
// choose the zooplankton or zoobenthos datasets by it.
enum Page
{
    Zooplankton = 0,
    Zoobenthos = 1,
};

} // namespace

// Registers the enum with the meta-type system, which QTest::addColumn and QFETCH need to hold it
// in a test row.
Q_DECLARE_METATYPE(Page)

namespace {

// The dot colours checkDots expects: red for an entry with a visit in the current date window,
// yellow for one without.
const QRgb Red = qRgb(255, 0, 0);
const QRgb Yellow = qRgb(255, 255, 0);
// The grid's text colour for a visited row; unvisited rows are drawn in the palette's disabled
// text colour.
const QColor Blue(0, 0, 255);

// The dot of a marker drawn with its top-left corner at (X - 8, Y - 8): its rows with their
// first and last columns, in the marker's own pixels.
struct DotRow
{
    // The dot spans marker columns 4 to 11, so around a station pixel X it covers X - 4 to X + 3;
    // the rows 4 to 11 likewise cover Y - 4 to Y + 3.
    int row, first, last;
};
// Example: for a station at (100, 200), the row {7, 4, 11} paints columns 96 to 103 of picture row
// 199.
const QList<DotRow> DotRows{{4, 7, 8},  {5, 5, 10}, {6, 5, 10},  {7, 4, 11},
                            {8, 4, 11}, {9, 5, 10}, {10, 5, 10}, {11, 7, 8}};

// The part of the picture that the paint box shows.
const QRect Visible(0, 0, 466, 644);

// One row of the map's coordinates dataset as the test reads it.
struct Entry
{
    // The dataset row the entry was read from, which the grid's row index and currentRow() are
    // compared against.
    int row;
    int station;
    QString letter;
    // Null when the station has no visit in the current date window; the tests treat a non-null
    // value as sampled.
    QVariant id;
    // Computed here with the same mapgeometry calls, so the tests click and compare at the pixel
    // the conversion gives.
    QPoint pixel;

    // The station number followed by its letter: 12 and "a" give "12a", 12 and an empty letter
    // give "12".
    QString name() const { return QString::number(station) + letter; }
};

// Reads every row by index through the field's value(row), so the dataset's current row does not
// move while it is read.
QList<Entry> entries(const db::DataSet* coordinates)
{
    QList<Entry> result;
    auto integer = [coordinates](const char* field, int row) {
        return coordinates->field(QString::fromLatin1(field))->value(row).toInt();
    };
    for (int row = 0; row < coordinates->recordCount(); ++row) {
        const double lat = mapgeometry::DegMinToDeg(integer("LAT_DEG", row), integer("LAT_MIN", row));
        const double lon = mapgeometry::DegMinToDeg(integer("LON_DEG", row), integer("LON_MIN", row));
        // Degrees and minutes are read as integers; a null field becomes 0 through toInt().
        result.append({row, integer("STATION", row),
                       coordinates->field(QStringLiteral("ST_CHAR"))->value(row).toString(),
                       coordinates->field(QStringLiteral("ID"))->value(row),
                       QPoint(mapgeometry::LongitudeToX(lon), mapgeometry::LatitudeToY(lat))});
    }
    return result;
}

// The first entry of another station than the current row's, sampled or not as asked.
Entry otherStation(const db::DataSet* coordinates, bool sampled)
{
    // Matching by name rather than by row skips other visits of the current station; the pixel
    // must lie in the visible part so that a click reaches the paint box.
    const QList<Entry> all = entries(coordinates);
    const Entry& current = all.at(coordinates->currentRow());
    for (const Entry& e : all)
        if (e.name() != current.name() && e.id.isNull() != sampled && Visible.contains(e.pixel))
            return e;
    // Row -1 marks that no station qualified, which the callers check before clicking.
    return {-1, 0, {}, {}, {}};
}

Entry currentEntry(const db::DataSet* coordinates)
{
    return entries(coordinates).at(coordinates->currentRow());
}

// findChild searches the whole tree under the window and gives null when no child has that name.
template <typename T> T* child(QWidget* map, const char* name)
{
    return map->findChild<T*>(QString::fromLatin1(name));
}

db::DataSet* mapDataSet(QWidget* map)
{
    // The map's grid is bound to its coordinates dataset, so the tests reach that dataset through
    // the window itself.
    return child<ui::DBGrid>(map, "DBGrid1")->dataSet();
}

bool mapWindowExists()
{
    // Looks among the application's top-level widgets, so a map window that is only hidden still
    // counts; a false result means it was destroyed.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* w) { return w->objectName() == QLatin1String("MapForm"); });
}

void addPageColumn()
{
    // For data functions that add their own columns after the page.
    QTest::addColumn<Page>("page");
}

// A row for each page.
void addPageRows()
{
    addPageColumn();
    QTest::newRow("zooplankton") << Zooplankton;
    QTest::newRow("zoobenthos") << Zoobenthos;
}

// How long the map window may take to come: it reads the coordinates first.
constexpr int MapDeadlineMs = 10000;
// A window beyond those expected is closed whenever it comes.
constexpr int UnexpectedWindowDeadlineMs = 3600000;

using Look = std::function<void(QWidget*)>;

// The main window's dataset of the current station and the map's dataset of a page.
db::DataSet* stationsOf(const MainWindowFixture& f, Page page)
{
    // Zooplankton uses dtsStations and dtsCoordinates1, zoobenthos dtsSamples2 and
    // dtsCoordinates2.
    return page == Zooplankton ? f.module()->dtsStations : f.module()->dtsSamples2;
}

db::DataSet* coordinatesOf(const MainWindowFixture& f, Page page)
{
    return page == Zooplankton ? f.module()->dtsCoordinates1 : f.module()->dtsCoordinates2;
}

// Runs a waiting event loop, in which idle handlers run, until `condition` holds; false after
// `milliseconds`.
bool waitInLoop(const std::function<bool()>& condition, int milliseconds = 5000)
{
    // A condition that already holds returns at once, without starting a loop.
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    // The loop is the connection's context, so the polling ends when the loop object goes.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(10);
    // The deadline only quits the loop; the final check decides, so a condition that comes true at
    // the last moment still counts.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

// Moves the page to the date window of the first visit (or benthos sample) of a station and
// makes that visit current; false with the reason when the station has none.
bool moveToStation(MainWindowFixture& f, Page page, int station, const QString& letter, QString* error)
{
    // The table of visits for the page: zooplankton station visits or benthos samples.
    const QString visits = page == Zooplankton ? QStringLiteral("STATIONS_P") : QStringLiteral("SAMPLES_BE");
    // The earliest visit by date, the lower ID first when two share a date.
    const QList<QVariantList> found =
        f.storedRows(QStringLiteral(R"(SELECT FIRST 1 ID, "DATE" FROM %1 WHERE STATION = ? AND ST_CHAR = ?
                                       ORDER BY "DATE", ID)")
                         .arg(visits),
                     {station, letter});
    if (found.isEmpty()) {
        *error = QStringLiteral("station %1%2 has no visit").arg(station).arg(letter);
        return false;
    }
    const QVariant id = found.first().at(0);
    const QDate date = found.first().at(1).toDate();
    // Seasons for zooplankton, years for zoobenthos; each row has an inclusive FROM_DATE to
    // TILL_DATE span.
    db::DataSet* windows = page == Zooplankton ? f.module()->dtsSeasons : f.module()->dtsYears;
    // Walks from the first window until one holds the date, both ends included, so a visit on a
    // TILL_DATE falls in that window.
    windows->first();
    while (!(windows->field(QStringLiteral("FROM_DATE"))->value().toDate() <= date &&
             date <= windows->field(QStringLiteral("TILL_DATE"))->value().toDate())) {
        // On the last row with no match the search gives up instead of stepping past the end.
        if (windows->currentRow() + 1 >= windows->recordCount()) {
            *error = QStringLiteral("no date window holds %1").arg(date.toString());
            return false;
        }
        windows->next();
    }
    db::DataSet* list = stationsOf(f, page);
    const QVariant from = windows->field(QStringLiteral("FROM_DATE"))->value();
    // The list follows its master 300 ms after the move.
    if (!waitInLoop([list, from] {
            return list->isActive() && list->paramValue(QStringLiteral("FROM_DATE")) == from;
        })) {
        *error = QStringLiteral("the station list didn't follow the date window");
        return false;
    }
    // Locating by the visit's ID makes it the list's current row, which is what the map opens on.
    if (!list->locate(QStringLiteral("ID"), id)) {
        *error = QStringLiteral("visit %1 is not listed").arg(id.toInt());
        return false;
    }
    return true;
}

// Clicks the Map button once it is enabled.
bool clickMap(MainWindowFixture& f)
{
    auto* button = f.find<QToolButton>("tbtnMap");
    HELPER_VERIFY(button);
    // A click on a disabled button does nothing, so it waits for the button, at most waitInLoop's
    // 5000 ms default.
    HELPER_VERIFY2(waitInLoop([button] { return button->isEnabled(); }), "the Map button stays disabled");
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// A modal window by its object name ("MapForm") or else its class name ("QMessageBox").
QString nameOf(QWidget* modal)
{
    // A message box is always named by its class even when it has an object name; any other window
    // by its object name when it has one, so the save dialog reports "dlgSaveFigure".
    return modal->objectName().isEmpty() || qobject_cast<QMessageBox*>(modal)
               ? QString::fromLatin1(modal->metaObject()->className())
               : modal->objectName();
}

// Runs `trigger`, which brings up modal windows one after another, and hands each to the next
// of `looks`; each window is closed after its look, one beyond the looks at once. `came` gets
// what came. False after a failed check, or when a window of the looks didn't come in time.
bool answerModals(const std::function<bool()>& trigger, const QList<Look>& looks, QStringList* came)
{
    // The handler of each window is set up once the window before it has been looked at.
    std::vector<std::optional<ModalHandler>> handlers(looks.size() + 1);
    // Sets up the handler for window i; a window is only looked for once the one before it has
    // been handled.
    std::function<void(int)> expect = [&](int i) {
        // The extra slot catches any window beyond the looks: it records the name and closes the
        // window, with a deadline of an hour, so it never fails for lack of a window.
        if (i == looks.size()) {
            handlers[i].emplace(
                [came](QWidget* modal) {
                    came->append(nameOf(modal));
                    ModalHandler::forceClose(modal);
                },
                UnexpectedWindowDeadlineMs);
            return;
        }
        // Records the window, runs its look, then arms the handler of the next window while this
        // one is still open, so a window that follows its closing is already awaited.
        handlers[i].emplace(ModalHandler::closedAfter([&, i](QWidget* modal) {
                                came->append(nameOf(modal));
                                looks[i](modal);
                                expect(i + 1);
                            }),
                            MapDeadlineMs);
    };
    // Armed before the trigger, because the trigger's click opens the first modal window and its
    // nested event loop runs inside the click.
    expect(0);
    if (!trigger())
        return false;
    for (int i = 0; i < looks.size(); ++i) {
        // An empty slot means the window before never came, so this one was never awaited.
        HELPER_VERIFY2(handlers[i], qPrintable(QStringLiteral("window %1 wasn't waited for").arg(i + 1)));
        // Waits for the window to come and be handled within MapDeadlineMs; the extra slot is
        // never waited for.
        HELPER_VERIFY2(handlers[i]->waitDone(), qPrintable(handlers[i]->failure()));
    }
    return true;
}

// Opens the map from the main window's Map button and runs `look` on it; false when another
// window came or a check failed.
bool withMap(MainWindowFixture& f, const Look& look)
{
    QStringList came;
    // Exactly one window, the map, must come; a message box instead makes the list "QMessageBox"
    // and the comparison fails.
    if (!answerModals([&f] { return clickMap(f); }, {look}, &came))
        return false;
    HELPER_COMPARE(came, QStringList{QStringLiteral("MapForm")});
    return true;
}

// What came when the Map button was pressed: the window's name, the text of a message box and
// whether the wait cursor was shown over it.
struct ErrorBox
{
    QString came;
    // Left empty when the window that came is not a message box.
    QString text;
    // True when an override cursor is set while the box is up.
    bool waitCursor = false;
};

// Presses Map expecting one window and reports what came rather than failing on it, so the caller
// can check that a message box came instead of the map.
bool errorBoxInsteadOfMap(MainWindowFixture& f, ErrorBox* box)
{
    QStringList came;
    // The look runs while the box is open, so the cursor it sees is the one shown over the box.
    const bool answered = answerModals([&f] { return clickMap(f); }, {[box](QWidget* window) {
                                           if (auto* message = qobject_cast<QMessageBox*>(window))
                                               box->text = message->text();
                                           box->waitCursor = QGuiApplication::overrideCursor() != nullptr;
                                       }},
                                       &came);
    // One name when only the box came, "QMessageBox,MapForm" when the map followed it.
    box->came = came.join(QLatin1Char(','));
    return answered;
}

// Opens the main window, as started without the edit switch, on a copy of the demo database, on
// `page`; `prepare` may change the database first.
bool openMainWindow(MainWindowFixture& f, Page page,
                    const std::function<void(const MainWindowFixture&)>& prepare)
{
    // Runs before open, so the data module reads the database as prepared.
    if (prepare)
        prepare(f);
    QString error;
    HELPER_VERIFY2(f.open(&error, {QStringLiteral("velmar")}), qPrintable(error));
    // The zooplankton page needs no click; the other one is shown through its tab.
    if (page != Zooplankton)
        HELPER_VERIFY(f.showPage(page));
    return true;
}

} // namespace

// QVERIFY returns from the test function when the helper gives false, so nothing after it runs.
#define WITH_MAP(fixture, ...) QVERIFY(withMap(fixture, __VA_ARGS__))
#define OPEN_MAIN_WINDOW(fixture, page, prepare) QVERIFY(openMainWindow(fixture, page, prepare))

class TestMapWindow : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void opensOnTheCurrentStation_data();
    void opensOnTheCurrentStation();
    void stationWithoutCoordinates_data();
    void stationWithoutCoordinates();
    void rowsThatCantBePlacedAreLeftOff();
    void clickSelectsWithinTwoPixels_data();
    void clickSelectsWithinTwoPixels();
    void stationVisitedTwice();
    void stationEastOfThePicture();
    void rightClickShowsHint_data();
    void rightClickShowsHint();
    void rightClickOnTheMarker();
    void gridColoursAndGoToStation_data();
    void gridColoursAndGoToStation();
    void closing_data();
    void closing();
    void renderedDots_data();
    void renderedDots();
    void figure_data();
    void figure();

private:
    // Checks the picture the paint box shows: every station's dot in the colour of its station
    // at its pixel, the plain picture everywhere else. Returns the stations drawn red.
    QSet<QString> checkDots(QWidget* map);
};

// The map's fixed size, its font and the place, text and tooltip of each of its controls.
void TestMapWindow::layout()
{
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, Zooplankton, {});
    WITH_MAP(f, [](QWidget* map) {
        QCOMPARE(map->windowTitle(), QStringLiteral("Location of stations"));
        QCOMPARE(map->size(), QSize(532, 685));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(map->minimumSize(), map->maximumSize());
        QCOMPARE(map->fontInfo().family(), QStringLiteral("Tahoma"));
        QCOMPARE(map->font().pixelSize(), 11);
        QVERIFY(!(map->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(child<QWidget>(map, "pnlStationInfo")->geometry(), QRect(0, 0, 532, 33));
        QCOMPARE(child<QWidget>(map, "DBGrid1")->geometry(), QRect(472, 33, 60, 652));
        auto* pnl1 = child<QFrame>(map, "pnl1");
        QCOMPARE(pnl1->geometry(), QRect(0, 33, 472, 652));
        QCOMPARE(pnl1->contentsRect().size(), QSize(468, 648));
        auto* pbMap = child<QWidget>(map, "pbMap");
        // The paint box sits 1 pixel inside the panel's 468 by 648 contents, leaving 466 by 646.
        QCOMPARE(pbMap->geometry(), QRect(pnl1->contentsRect().topLeft() + QPoint(1, 1), QSize(466, 646)));
        auto* image2 = child<ui::AnimatedImage>(map, "Image2");
        QCOMPARE(image2->size(), QSize(10, 10));
        QCOMPARE(image2->parentWidget(), pnl1);

        const QList<std::tuple<const char*, QRect, QString>> buttons{
            {"SpeedButton2", QRect(480, 6, 23, 22), QStringLiteral("Go to station")},
            {"SpeedButton1", QRect(502, 6, 23, 22), QStringLiteral("Close")}};
        for (const auto& [name, geometry, hint] : buttons) {
            auto* button = child<ui::SpeedButton>(map, name);
            QVERIFY2(button, name);
            QCOMPARE(button->geometry(), geometry);
            QCOMPARE(button->toolTip(), hint);
            QVERIFY(button->autoRaise());
        }
        auto* navigator = child<ui::DBNavigator>(map, "dbnStations");
        QCOMPARE(navigator->geometry(), QRect(366, 4, 104, 25));
        QCOMPARE(navigator->visibleButtons(),
                 ui::DBNavigator::Buttons(ui::DBNavigator::First | ui::DBNavigator::Prior |
                                          ui::DBNavigator::Next | ui::DBNavigator::Last));
        QCOMPARE(navigator->button(ui::DBNavigator::Prior)->toolTip(), QStringLiteral("Previous"));
        const QList<std::pair<const char*, QString>> labels{{"Label1", QStringLiteral("Station:")},
                                                            {"Label2", QStringLiteral("Depth:")},
                                                            {"Label3", QStringLiteral("Latitude:")},
                                                            {"Label4", QStringLiteral("Longitude:")}};
        for (const auto& [name, text] : labels)
            QCOMPARE(child<QLabel>(map, name)->text(), text);
        auto* grid = child<ui::DBGrid>(map, "DBGrid1");
        QCOMPARE(grid->model()->columnCount(), 1);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("STATION"));

        // The marker blinks: the second frame follows the first, then the first again.
        QSignalSpy frames(image2, &ui::AnimatedImage::frameChanged);
        // Two frame changes within a second each; their indices add up to 1, so one change showed
        // frame 0 and the other frame 1.
        QVERIFY(frames.wait(1000));
        QVERIFY(frames.wait(1000));
        QCOMPARE(frames.at(0).at(0).toInt() + frames.at(1).at(0).toInt(), 1);
        QCOMPARE(image2->frame(0).pixelColor(0, 0).alpha(), 0); // white is transparent
    });
}

void TestMapWindow::opensOnTheCurrentStation_data()
{
    addPageColumn();
    QTest::addColumn<int>("station");
    QTest::addColumn<QString>("letter");
    for (const Page page : {Zooplankton, Zoobenthos}) {
        const char* name = page == Zooplankton ? "zooplankton" : "zoobenthos";
        // The same two stations on each page: one with a letter and one without.
        QTest::addRow("%s 12a", name) << page << 12 << QStringLiteral("a");
        // Found among the rows without a letter, never a lettered one.
        QTest::addRow("%s 12", name) << page << 12 << QString();
    }
}

void TestMapWindow::opensOnTheCurrentStation()
{
    QFETCH(Page, page);
    QFETCH(int, station);
    QFETCH(QString, letter);

    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, page, {});
    QString error;
    QVERIFY2(moveToStation(f, page, station, letter, &error), qPrintable(error));
    // The main window's visit before the map opens, compared once the map is closed.
    const QVariant visit = stationsOf(f, page)->field(QStringLiteral("ID"))->value();

    WITH_MAP(f, [&](QWidget* map) {
        db::DataSet* coordinates = mapDataSet(map);
        // The map works on the module's own coordinates dataset for the page, not on a copy.
        QCOMPARE(coordinates, coordinatesOf(f, page));
        const Entry current = currentEntry(coordinates);
        QCOMPARE(current.name(), QString::number(station) + letter);
        QCOMPARE(child<ui::DBText>(map, "dbtStation")->text(), current.name());
        // The blinking marker's 10 by 10 square centred on the dot.
        const QWidget* pbMap = child<QWidget>(map, "pbMap");
        // The marker is its 10 by 10 image placed at the pixel minus (5, 5): a dot at (200, 300)
        // puts it at (195, 295), covering 195 to 204 on each axis.
        QCOMPARE(child<QWidget>(map, "Image2")->pos() - pbMap->pos(), current.pixel - QPoint(5, 5));
        QCOMPARE(child<ui::DBGrid>(map, "DBGrid1")->currentIndex().row(), current.row);
        // The station was visited in this window: "Go to station" is enabled at idle.
        QVERIFY(!current.id.isNull());
        auto* go = child<QWidget>(map, "SpeedButton2");
        QVERIFY(waitInLoop([go] { return go->isEnabled(); }));
    });
    // Closing the map closes its coordinates dataset again.
    QVERIFY(!coordinatesOf(f, page)->isActive());
    // Closing without "Go to station" leaves the main window on the visit it had.
    QCOMPARE(stationsOf(f, page)->field(QStringLiteral("ID"))->value(), visit);
}

void TestMapWindow::stationWithoutCoordinates_data()
{
    addPageRows();
}

// A current visit whose station has no coordinates: a message box comes instead of the map and
// nothing is left changed.
void TestMapWindow::stationWithoutCoordinates()
{
    QFETCH(Page, page);
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, page, {});
    // A visit of station 999, which the coordinates table doesn't know.
    TMainDataModule* m = f.module();
    // The FROM_DATE of the shown window, so the new visit falls into the list the page shows.
    const QVariant from =
        (page == Zooplankton ? m->dtsSeasons : m->dtsYears)->field(QStringLiteral("FROM_DATE"))->value();
    const QString table = page == Zooplankton ? QStringLiteral("STATIONS_P") : QStringLiteral("SAMPLES_BE");
    f.execute(QStringLiteral(R"(INSERT INTO %1 (STATION, ST_CHAR, "DATE", DEPTH) VALUES (999, '', ?, 5))")
                  .arg(table),
              {from});
    db::DataSet* stations = stationsOf(f, page);
    // The list reads the new row only on a full refresh; locate then makes it current.
    stations->fullRefresh();
    QVERIFY(stations->locate(QStringLiteral("STATION"), 999));

    ErrorBox box;
    QVERIFY(errorBoxInsteadOfMap(f, &box));
    QCOMPARE(box.came, QStringLiteral("QMessageBox"));
    QCOMPARE(box.text, QStringLiteral("Station 999 coordinates are unknown."));
    QVERIFY2(!box.waitCursor, "the box came with the wait cursor");
    // The map must not have been created behind the box.
    QVERIFY(!mapWindowExists());
    db::DataSet* coordinates = coordinatesOf(f, page);
    // The coordinates dataset is closed again and its controls are enabled after the refusal.
    QVERIFY(!coordinates->isActive());
    QVERIFY(!coordinates->controlsDisabled());
    // Every wait cursor pushed while the map was being prepared has been popped.
    QCOMPARE(ui::WaitCursor::depth(), 0);
    QCOMPARE(stations->field(QStringLiteral("STATION"))->value().toInt(), 999);
}

// Rows of the coordinates table with a null degree or minute are dropped from the map; when the
// current station is one of them, the map is refused as for an unknown station.
void TestMapWindow::rowsThatCantBePlacedAreLeftOff()
{
    // A file made elsewhere may lack a degree or a minute, which our schema refuses.
    const QStringList columns{QStringLiteral("LAT_DEG"), QStringLiteral("LAT_MIN"), QStringLiteral("LON_DEG"),
                              QStringLiteral("LON_MIN")};
    // Runs before the module opens, lifting the NOT NULL rules so that the updates below can store
    // nulls.
    const auto allowEmptyNumbers = [&](const MainWindowFixture& prepared) {
        for (const QString& column : columns)
            prepared.execute(QStringLiteral("ALTER TABLE COORDINATES ALTER %1 DROP NOT NULL").arg(column));
    };
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, Zooplankton, allowEmptyNumbers);
    // The current station loses its latitude's degrees, three others one of the other numbers.
    db::DataSet* stations = f.module()->dtsStations;
    const int current = stations->field(QStringLiteral("STATION"))->value().toInt();
    const QString currentLetter = stations->field(QStringLiteral("ST_CHAR"))->value().toString();
    QList<QVariantList> broken{{current, currentLetter}};
    // The current station and the three highest-numbered others give four rows.
    broken += f.storedRows(QStringLiteral("SELECT FIRST 3 STATION, ST_CHAR FROM COORDINATES WHERE "
                                          "STATION <> ? ORDER BY STATION DESC, ST_CHAR"),
                           {current});
    QCOMPARE(broken.size(), 4);
    // Row i loses column i: the current station its latitude degrees, the others its latitude
    // minutes, longitude degrees and longitude minutes in turn.
    for (int i = 0; i < 4; ++i)
        f.execute(QStringLiteral("UPDATE COORDINATES SET %1 = NULL WHERE STATION = ? AND ST_CHAR = ?")
                      .arg(columns[i]),
                  broken[i]);

    ErrorBox box;
    QVERIFY(errorBoxInsteadOfMap(f, &box));
    QCOMPARE(box.came, QStringLiteral("QMessageBox"));
    QCOMPARE(box.text,
             QStringLiteral("Station %1%2 coordinates are unknown.").arg(current).arg(currentLetter));

    // Another visit: the map opens without the four rows.
    QSet<QString> brokenNames;
    for (const QVariantList& row : broken)
        brokenNames << row.at(0).toString() + row.at(1).toString().trimmed();
    int other = 0;
    // The first row of the list whose station has all four numbers; the map is opened from it.
    while (other < stations->recordCount() &&
           brokenNames.contains(stations->field(QStringLiteral("STATION_NAME"))->displayText(other)))
        ++other;
    QVERIFY(other < stations->recordCount());
    stations->setCurrentRow(other);
    WITH_MAP(f, [&](QWidget* map) {
        const QList<Entry> listed = entries(mapDataSet(map));
        QVERIFY(!listed.isEmpty());
        for (const Entry& e : listed)
            QVERIFY2(!brokenNames.contains(e.name()), qPrintable(e.name()));
        // The grid shows the same rows, so none of the four appears there either.
        QCOMPARE(child<ui::DBGrid>(map, "DBGrid1")->model()->rowCount(), int(listed.size()));
    });
}

void TestMapWindow::clickSelectsWithinTwoPixels_data()
{
    addPageRows();
}

// The 2-pixel reach on both axes: clicks 3 pixels off on either axis leave the row alone, and one
// 2 off on both selects the station.
void TestMapWindow::clickSelectsWithinTwoPixels()
{
    QFETCH(Page, page);
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, page, {});
    WITH_MAP(f, [](QWidget* map) {
        db::DataSet* coordinates = mapDataSet(map);
        auto* pbMap = child<QWidget>(map, "pbMap");
        const int start = coordinates->currentRow();
        // A sampled station other than the current one, so that a selection shows as a change of
        // row.
        const Entry target = otherStation(coordinates, true);
        QVERIFY(target.row >= 0);
        for (const QPoint miss : {QPoint(3, 0), QPoint(0, -3), QPoint(-3, 2), QPoint(3, 3)}) {
            QTest::mouseClick(pbMap, Qt::LeftButton, {}, target.pixel + miss);
            QCOMPARE(coordinates->currentRow(), start);
        }
        // (-2, 2) is inside the 5 by 5 square around the dot, while each miss above has one axis 3
        // off.
        QTest::mouseClick(pbMap, Qt::LeftButton, {}, target.pixel + QPoint(-2, 2));
        QCOMPARE(coordinates->currentRow(), target.row);
        // The marker follows the row.
        QCOMPARE(child<QWidget>(map, "Image2")->pos() - pbMap->pos(), target.pixel - QPoint(5, 5));
        QCOMPARE(child<ui::DBText>(map, "dbtStation")->text(), target.name());
    });
}

// Two visits of one station in one season give two rows at one pixel; a click selects the earlier
// and "Go to station" moves the main window to it.
void TestMapWindow::stationVisitedTwice()
{
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, Zooplankton, {});
    db::DataSet* season = f.module()->dtsSeasons;
    const QVariant from = season->field(QStringLiteral("FROM_DATE"))->value();
    const QVariant till = season->field(QStringLiteral("TILL_DATE"))->value();
    db::DataSet* stations = f.module()->dtsStations;
    const int current = stations->field(QStringLiteral("STATION"))->value().toInt();
    // A second visit of another station on the season's last day, after the first.
    const QList<QVariantList> first =
        f.storedRows(QStringLiteral(R"(SELECT FIRST 1 ID, STATION, ST_CHAR FROM STATIONS_P
                                      WHERE "DATE" >= ? AND "DATE" < ? AND STATION <> ? ORDER BY ID DESC)"),
                     {from, till, current});
    QCOMPARE(first.size(), 1);
    const QVariant firstVisit = first.first().at(0);
    // A second visit on the last day, which the query above excludes, so it is always the later
    // one.
    f.execute(
        QStringLiteral(R"(INSERT INTO STATIONS_P (STATION, ST_CHAR, "DATE", DEPTH) VALUES (?, ?, ?, 7.5))"),
        {first.first().at(1), first.first().at(2), till});
    // The letter trimmed so the name matches Entry::name.
    const QString name = first.first().at(1).toString() + first.first().at(2).toString().trimmed();

    WITH_MAP(f, [&](QWidget* map) {
        db::DataSet* coordinates = mapDataSet(map);
        auto* grid = child<ui::DBGrid>(map, "DBGrid1");
        QList<Entry> visits;
        for (const Entry& e : entries(coordinates))
            if (e.name() == name)
                visits.append(e);
        // Both visits are listed and both are blue, since both fall in the season.
        QCOMPARE(visits.size(), 2);
        for (const Entry& e : visits)
            QCOMPARE(grid->model()->index(e.row, 0).data(Qt::ForegroundRole).value<QColor>(), Blue);
        // The earlier visit comes first in the dataset.
        QCOMPARE(visits.at(0).id, firstVisit);
        // Both rows share the pixel, and of two hits the earlier row wins, so the first visit is
        // selected.
        QTest::mouseClick(child<QWidget>(map, "pbMap"), Qt::LeftButton, {}, visits.at(0).pixel);
        QCOMPARE(coordinates->field(QStringLiteral("ID"))->value(), firstVisit);
        auto* go = child<QToolButton>(map, "SpeedButton2");
        QVERIFY(waitInLoop([go] { return go->isEnabled(); }));
        QTest::mouseClick(go, Qt::LeftButton);
    });
    // "Go to station" moved the main window's list to the chosen visit.
    QCOMPARE(stations->field(QStringLiteral("ID"))->value(), firstVisit);
}

void TestMapWindow::stationEastOfThePicture()
{
    // 62°18' E falls on column 470: the dot lies beyond the paint box's last column, 465.
    const auto addStation = [](const MainWindowFixture& prepared) {
        prepared.execute(
            QStringLiteral("INSERT INTO COORDINATES (STATION, LAT_DEG, LAT_MIN, LON_DEG, LON_MIN, "
                           "LATITUDE, LONGITUDE) VALUES (150, 45, 0, 62, 18, ?, ?)"),
            {QStringLiteral("45°00' N"), QStringLiteral("62°18' E")});
    };
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, Zooplankton, addStation);
    WITH_MAP(f, [this](QWidget* map) {
        db::DataSet* coordinates = mapDataSet(map);
        const QList<Entry> all = entries(coordinates);
        const auto east =
            std::find_if(all.begin(), all.end(), [](const Entry& e) { return e.station == 150; });
        QVERIFY(east != all.end());
        // 45°00' N is row 326 and 62°18' E column 470, past the visible width of 466.
        QCOMPARE(east->pixel, QPoint(470, 326));
        // Listed, and made current from the list.
        auto* grid = child<ui::DBGrid>(map, "DBGrid1");
        // The dot cannot be clicked, so the station is picked from the grid instead.
        const QModelIndex cell = grid->model()->index(east->row, 0);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QVERIFY(waitInLoop([&] { return coordinates->currentRow() == east->row; }));
        QCOMPARE(child<ui::DBText>(map, "dbtStation")->text(), QStringLiteral("150"));
        QCOMPARE(child<ui::DBText>(map, "dbtLongitude")->text(), QStringLiteral("62°18' E"));
        const QWidget* pbMap = child<QWidget>(map, "pbMap");
        // The marker still goes to the pixel minus (5, 5): 470 - 5 = 465 and 326 - 5 = 321.
        QCOMPARE(child<QWidget>(map, "Image2")->pos() - pbMap->pos(), QPoint(465, 321));
        // The east dot lies wholly outside the visible part and checks nothing; the other dots
        // must still be right.
        checkDots(map);
    });
}

void TestMapWindow::rightClickShowsHint_data()
{
    addPageColumn();
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("shown");
    // Only a right click with no modifier shows the hint.
    QTest::newRow("zooplankton") << Zooplankton << Qt::KeyboardModifiers() << true;
    QTest::newRow("zooplankton, Ctrl") << Zooplankton << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("zooplankton, Shift") << Zooplankton << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("zooplankton, Alt") << Zooplankton << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("zoobenthos") << Zoobenthos << Qt::KeyboardModifiers() << true;
    QTest::newRow("zoobenthos, Ctrl") << Zoobenthos << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

// A right click within reach of an unsampled dot shows its hint without selecting it; any modifier
// suppresses the hint.
void TestMapWindow::rightClickShowsHint()
{
    QFETCH(Page, page);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, shown);
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, page, {});
    WITH_MAP(f, [&](QWidget* map) {
        db::DataSet* coordinates = mapDataSet(map);
        auto* pbMap = child<QWidget>(map, "pbMap");
        auto* hint = map->findChild<ui::MessageHint*>(QStringLiteral("LMDMessageHint1"));
        QVERIFY(hint);
        // An unsampled station shows "? m" as its depth.
        const Entry target = otherStation(coordinates, false);
        QVERIFY(target.row >= 0);
        const int start = coordinates->currentRow();
        // Press and release are sent separately so that both carry the modifiers; (2, -1) is
        // within the 2-pixel reach.
        QTest::mousePress(pbMap, Qt::RightButton, modifiers, target.pixel + QPoint(2, -1));
        QTest::mouseRelease(pbMap, Qt::RightButton, modifiers, target.pixel + QPoint(2, -1));
        QCOMPARE(coordinates->currentRow(), start);
        QCOMPARE(hint->isShowing(), shown);
        if (!shown)
            return;
        auto text = [coordinates, &target](const char* field) {
            return coordinates->field(QString::fromLatin1(field))->displayText(target.row);
        };
        // Lines are separated by carriage returns in the message; the shown window's text has them
        // as newlines, hence the four lines below.
        QCOMPARE(hint->message(), QStringLiteral("Station %1\rdepth ? m\r%2\r%3")
                                      .arg(target.name(), text("LATITUDE"), text("LONGITUDE")));
        QCOMPARE(hint->window()->text().split(QLatin1Char('\n')).size(), 4);
        // The hint opens at the dot's pixel in screen coordinates, not at the click.
        QCOMPARE(hint->window()->pos(), pbMap->mapToGlobal(target.pixel));
        // The next key press anywhere hides it.
        QTest::keyClick(child<QWidget>(map, "DBGrid1"), Qt::Key_Shift);
        QVERIFY(!hint->isShowing());
    });
}

// The marker covers the paint box around the current dot, so its own clicks stand in for clicks on
// that station.
void TestMapWindow::rightClickOnTheMarker()
{
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, Zooplankton, {});
    WITH_MAP(f, [](QWidget* map) {
        db::DataSet* coordinates = mapDataSet(map);
        auto* image2 = child<QWidget>(map, "Image2");
        auto* hint = map->findChild<ui::MessageHint*>(QStringLiteral("LMDMessageHint1"));
        const int row = coordinates->currentRow();
        // (3, 6) lies inside the 10 by 10 marker; the hint is that of the current row, with its
        // DEPTH2 as depth.
        QTest::mouseClick(image2, Qt::RightButton, {}, QPoint(3, 6));
        QVERIFY(hint->isShowing());
        auto text = [coordinates, row](const char* field) {
            return coordinates->field(QString::fromLatin1(field))->displayText(row);
        };
        QCOMPARE(hint->message(), QStringLiteral("Station %1\rdepth %2\r%3\r%4")
                                      .arg(currentEntry(coordinates).name(), text("DEPTH2"), text("LATITUDE"),
                                           text("LONGITUDE")));
        // The marker's (5, 5) is the station's own pixel, since the marker sits at the pixel minus
        // (5, 5).
        QCOMPARE(hint->window()->pos(), image2->mapToGlobal(QPoint(5, 5)));
        // A left click on the marker selects nothing and hides the hint.
        QTest::mouseClick(image2, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!hint->isShowing());
        QCOMPARE(coordinates->currentRow(), row);
    });
}

void TestMapWindow::gridColoursAndGoToStation_data()
{
    addPageRows();
}

// Grid rows are blue for visited stations and grey for the others; "Go to station" is enabled only
// on a visited one.
void TestMapWindow::gridColoursAndGoToStation()
{
    QFETCH(Page, page);
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, page, {});
    WITH_MAP(f, [](QWidget* map) {
        db::DataSet* coordinates = mapDataSet(map);
        auto* grid = child<ui::DBGrid>(map, "DBGrid1");
        // The grey is the application palette's disabled text colour; it must differ from blue for
        // the check to tell the rows apart.
        const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        QVERIFY(grey != Blue);
        const int start = coordinates->currentRow();
        int sampled = 0;
        QCOMPARE(grid->model()->rowCount(), coordinates->recordCount());
        for (const Entry& e : entries(coordinates)) {
            QCOMPARE(grid->model()->index(e.row, 0).data(Qt::ForegroundRole).value<QColor>(),
                     e.id.isNull() ? grey : Blue);
            sampled += e.id.isNull() ? 0 : 1;
        }
        // Both kinds of row must occur, or the colour check would prove only one case.
        QVERIFY(sampled > 0 && sampled < coordinates->recordCount());
        QCOMPARE(coordinates->currentRow(), start); // read without moving the dataset

        auto* go = child<QWidget>(map, "SpeedButton2");
        auto* pbMap = child<QWidget>(map, "pbMap");
        // An unvisited station first, then a visited one, so the button is seen to turn off and
        // then on again.
        for (const bool visited : {false, true}) {
            const Entry target = otherStation(coordinates, visited);
            QTest::mouseClick(pbMap, Qt::LeftButton, {}, target.pixel);
            QCOMPARE(coordinates->currentRow(), target.row);
            QVERIFY2(waitInLoop([go, visited] { return go->isEnabled() == visited; }),
                     visited ? "Go to station stays disabled" : "Go to station stays enabled");
            if (!visited)
                QCOMPARE(child<ui::DBText>(map, "dbtDept")->text(), QStringLiteral("? m"));
        }
    });
}

void TestMapWindow::closing_data()
{
    addPageColumn();
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("moves");
    for (const Page page : {Zooplankton, Zoobenthos}) {
        const char* name = page == Zooplankton ? "zooplankton" : "zoobenthos";
        // Only "Go to station" moves the main window; Escape, the Close button and the window's
        // close box all leave it as it was.
        QTest::addRow("%s, Go to station", name) << page << "go" << true;
        QTest::addRow("%s, Escape", name) << page << "escape" << false;
        QTest::addRow("%s, Close", name) << page << "close" << false;
        QTest::addRow("%s, close box", name) << page << "close box" << false;
    }
}

// Each way of closing hides the map, closes its dataset, destroys the window and leaves no wait
// cursor.
void TestMapWindow::closing()
{
    QFETCH(Page, page);
    QFETCH(QString, how);
    QFETCH(bool, moves);
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, page, {});
    db::DataSet* stations = stationsOf(f, page);
    const QVariant before = stations->field(QStringLiteral("ID"))->value();
    QVariant chosen;
    WITH_MAP(f, [&](QWidget* map) {
        db::DataSet* coordinates = mapDataSet(map);
        const Entry target = otherStation(coordinates, true);
        QVERIFY(target.row >= 0);
        // A sampled station other than the current one, so its ID differs from the main window's
        // visit.
        chosen = target.id;
        QTest::mouseClick(child<QWidget>(map, "pbMap"), Qt::LeftButton, {}, target.pixel);
        QCOMPARE(coordinates->currentRow(), target.row);
        auto* go = child<QToolButton>(map, "SpeedButton2");
        QVERIFY(waitInLoop([go] { return go->isEnabled(); }));
        if (how == QLatin1String("go"))
            QTest::mouseClick(go, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(child<QWidget>(map, "DBGrid1"), Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            QTest::mouseClick(child<QToolButton>(map, "SpeedButton1"), Qt::LeftButton);
        else
            map->close();
        QVERIFY(!map->isVisible());
    });
    QVERIFY(chosen != before);
    QCOMPARE(stations->field(QStringLiteral("ID"))->value(), moves ? chosen : before);
    QVERIFY(!coordinatesOf(f, page)->isActive());
    QVERIFY(!mapWindowExists());
    QCOMPARE(ui::WaitCursor::depth(), 0);
}

// Builds the expected picture as the plain chart with every dot painted over it, then compares it
// with the paint box pixel by pixel.
QSet<QString> TestMapWindow::checkDots(QWidget* map)
{
    const QList<Entry> all = entries(mapDataSet(map));
    QSet<QString> red;
    // Red for each entry with a visit in the current window; the names of the red ones are also
    // what the function returns.
    for (const Entry& e : all)
        if (!e.id.isNull())
            red << e.name();
    // The paint box as drawn on screen, converted so its pixels compare with the chart's.
    const QImage shown = child<QWidget>(map, "pbMap")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage plain = MapImages::seaChart().convertToFormat(QImage::Format_RGB32);
    QImage dots(plain.size(), QImage::Format_RGB32);
    // Black works as "no dot" because dots are only ever red or yellow.
    dots.fill(Qt::black); // the expected colour of each dot pixel, black where none
    for (const Entry& e : all)
        for (const DotRow& r : DotRows)
            for (int x = r.first; x <= r.last; ++x) {
                // The dot's top-left corner is the pixel minus (8, 8); where dots overlap, the
                // later entry's colour overwrites the earlier one's.
                const QPoint p = e.pixel - QPoint(8, 8) + QPoint(x, r.row);
                // Dots are clipped to the part the paint box shows, as for a station east of the
                // picture.
                if (Visible.contains(p))
                    dots.setPixel(p, red.contains(e.name()) ? Red : Yellow);
            }
    int dotPixels = 0;
    for (int y = Visible.top(); y <= Visible.bottom(); ++y)
        for (int x = Visible.left(); x <= Visible.right(); ++x) {
            const QRgb expected = dots.pixel(x, y) != qRgb(0, 0, 0) ? dots.pixel(x, y) : plain.pixel(x, y);
            dotPixels += dots.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
            // The first wrong pixel fails the test and ends the check, so the log holds one
            // message rather than thousands.
            if (shown.pixel(x, y) != expected) {
                QTest::qFail(qPrintable(QStringLiteral("pixel %1, %2 is %3, not %4")
                                            .arg(x)
                                            .arg(y)
                                            .arg(shown.pixel(x, y), 0, 16)
                                            .arg(expected, 0, 16)),
                             __FILE__, __LINE__);
                return {};
            }
        }
    // Without a single dot pixel the comparison would only prove the plain chart, so that counts
    // as a failure.
    if (dotPixels == 0)
        QTest::qFail("no dots to check", __FILE__, __LINE__);
    return red;
}

void TestMapWindow::renderedDots_data()
{
    addPageRows();
}

// The dots follow the date window: after moving to the next season or year, some station red at
// the first showing is drawn yellow.
void TestMapWindow::renderedDots()
{
    QFETCH(Page, page);
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, page, {});
    QSet<QString> redBefore;
    QSet<QString> redAfter;
    WITH_MAP(f, [&](QWidget* map) { redBefore = checkDots(map); });
    // The next season or year: its stations are red, those of the first one yellow again.
    db::DataSet* windows = page == Zooplankton ? f.module()->dtsSeasons : f.module()->dtsYears;
    // The main window's date window moves on, and the map's next opening reads the new one.
    windows->next();
    const QVariant from = windows->field(QStringLiteral("FROM_DATE"))->value();
    db::DataSet* stations = stationsOf(f, page);
    // The station list follows the window after a delay, so the map must not be opened before it
    // has.
    QVERIFY(waitInLoop([stations, from] {
        return stations->isActive() && stations->paramValue(QStringLiteral("FROM_DATE")) == from;
    }));
    WITH_MAP(f, [&](QWidget* map) { redAfter = checkDots(map); });
    QVERIFY(!redBefore.isEmpty() && !redAfter.isEmpty());
    QVERIFY(!(redBefore - redAfter).isEmpty()); // a red dot of the first showing has gone yellow
}

void TestMapWindow::figure_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("written");
    QTest::newRow("png") << "figure.png" << true;
    QTest::newRow("svg") << "figure.svg" << true;
    // The folder chosen goes away before the figure is written.
    QTest::newRow("can't write") << "gone/figure.png" << false;
}

void TestMapWindow::figure()
{
    QFETCH(QString, file);
    QFETCH(bool, written);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(file);
    // Also creates the subfolder of the "can't write" row, so the dialog accepts the path before
    // the folder is taken away.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    MainWindowFixture f;
    OPEN_MAIN_WINDOW(f, Zooplankton, {});
    int stations = 0;
    QImage shown;
    WITH_MAP(f, [&](QWidget* map) {
        stations = mapDataSet(map)->recordCount();
        // The shown map is grabbed first, to compare with the saved PNG.
        shown = child<QWidget>(map, "pbMap")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QString error;
        const Look chooseFile = [&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            // Typed into the name field, as the user does: the dialog is answered once it is active,
            // and selectFile() leaves a field that has the focus alone.
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            // Accepting closes the dialog; the figure is written afterwards, once the handler lets
            // the dialog's loop return.
            static_cast<QDialog*>(files)->accept();
            if (!written)
                QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
        };
        const Look readError = [&](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box))
                error = message->text();
        };
        QStringList came;
        const bool answered = answerModals(
            [map] {
                // Ctrl+S on the grid opens the save dialog.
                QTest::keyClick(child<QWidget>(map, "DBGrid1"), Qt::Key_S, Qt::ControlModifier);
                return true;
            },
            written ? QList<Look>{chooseFile} : QList<Look>{chooseFile, readError}, &came);
        QVERIFY(answered);
        const QStringList expected =
            written ? QStringList{QStringLiteral("dlgSaveFigure")}
                    : QStringList{QStringLiteral("dlgSaveFigure"), QStringLiteral("QMessageBox")};
        QCOMPARE(came, expected);
        if (!written)
            QVERIFY2(error.startsWith(QStringLiteral("The map can't be saved to ") + path),
                     qPrintable(error));
    });
    QCOMPARE(QFile::exists(path), written);
    if (!written)
        return;
    if (file.endsWith(QLatin1String(".png"))) {
        const QImage picture(path);
        // The saved picture is the whole chart, 476 wide, while the paint box shows only the first
        // 466 columns.
        QCOMPARE(picture.size(), QSize(476, 644));
        // The map as shown, with its dots and without the blinking marker.
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32).copy(Visible), shown.copy(Visible));
        return;
    }
    QSvgRenderer svg(path);
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox(), QRect(0, 0, 476, 644));
    QFile source(path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&source);
    int images = 0;
    int circles = 0;
    // Counts start tags: one raster image for the chart and one ellipse or circle for each row of
    // the coordinates dataset.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        images += xml.name() == QLatin1String("image") ? 1 : 0;
        circles += xml.name() == QLatin1String("ellipse") || xml.name() == QLatin1String("circle") ? 1 : 0;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(images, 1);
    QCOMPARE(circles, stations);
}

// The full main, since the windows need an application object.
QTEST_MAIN(TestMapWindow)
#include "tst_window.moc"
