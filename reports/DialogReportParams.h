#pragma once

#include <QDialog>
#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ui {
class ApplicationEvents;
class SpinEdit;
} // namespace ui

// The calendar months (1 = January) of one season of the reports, both included; a visit
// belongs to it by the month of its date, in any year.
struct TSeasonMonths
{
    int MONTH1;
    int MONTH2;
};

// Indexed by the rgSeasons item: "April - June", "July - August", "September - November".
inline constexpr std::array<TSeasonMonths, 3> SeasonMonths{{{4, 6}, {7, 8}, {9, 11}}};

// What the two report parameter dialogs share: the season radio group rgSeasons, the station
// range (From spEdit1 and To spEdit2 in gbStations, 0 to 114), and OK and Cancel buttons. OK is
// enabled at every idle moment of the application, even while the dialog is hidden, exactly
// when To >= From; an Enter that comes before that idle moment is refused all the same. The
// dialogs are made once and never reset: every choice stays for the next showing.
//
// For the report actions, after showModal() returned true:
//   seasonIndex()   the rgSeasons item, 0 to 2; seasonMonths() is its row of SeasonMonths
//   stationFrom()   spEdit1, stationTo() spEdit2: the text read as a whole number, a
//                   non-number as 0 (a value typed out of range counts as typed until the
//                   field is left, which brings it to the nearer bound)
class TDialogReportParams : public QDialog
{
    Q_OBJECT

public:
    // Modal; true when the dialog closed with OK.
    bool showModal();

    int seasonIndex() const;
    // The text of an rgSeasons item, such as "July - August".
    static QString seasonText(int index);
    void setSeasonIndex(int index);
    TSeasonMonths seasonMonths() const;
    // The radio button of an rgSeasons item.
    QRadioButton* seasonItem(int index) const;
    int stationFrom() const;
    int stationTo() const;

    void ApplicationEvents1Idle();

    QGroupBox* rgSeasons = nullptr;
    QGroupBox* gbStations = nullptr;
    QLabel* Label1 = nullptr;
    ui::SpinEdit* spEdit1 = nullptr;
    QLabel* Label2 = nullptr;
    ui::SpinEdit* spEdit2 = nullptr;
    ui::ApplicationEvents* ApplicationEvents1 = nullptr;

    static constexpr int StationMinimum = 0;
    static constexpr int StationMaximum = 114;

protected:
    TDialogReportParams(const char* name, QSize clientSize, QWidget* parent);

    // The parts are made in the order of the dialog's tab order, each at its place in the
    // client area.
    void addSeasons(const QRect& geometry);
    void addStations(const QRect& geometry, int fromLabelLeft);
    QPushButton* addOkButton(const char* name, const QRect& geometry);
    QPushButton* addCancelButton(const char* name, const QString& caption, const QRect& geometry);

    // Runs as the dialog is about to close with `result`; false keeps it open.
    virtual bool FormClose(int result);

    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* m_seasonItems = nullptr;
    QPushButton* m_okButton = nullptr;
};
