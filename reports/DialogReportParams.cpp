/*
 * A shared base of the report parameter dialogs: derived constructors call the add* helpers in tab
 * order to build the season radio group, the stations group with its two spin edits, and the
 * buttons. The idle handler enables OK from the station range, and done() checks that range again
 * before the virtual FormClose() gets its say. The accessors read the choices, and showEvent()
 * centres the dialog by its outer frame.
 */
#include "DialogReportParams.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <ui/ApplicationEvents.h>
#include <ui/SpinEdit.h>

namespace {

// This pixel size is applied to the Tahoma font that every report dialog uses.
constexpr int FontPixelSize = 11; // Tahoma 8 pt

// The items share the height under the caption evenly, one column wide.
void placeItems(QGroupBox* box, const QList<QRadioButton*>& items)
{
    // For example, with a font 13 pixels high and a box 89 high: usable = 89 − 13 − 5 = 71,
    // itemHeight = 71 / 3 = 23, and the remainder 2 gives top = 13 + 1 + 1 = 15. The items then
    // sit at 15, 38 and 61.
    const int captionHeight = QFontMetrics(box->font()).height();
    const int usable = box->height() - captionHeight - 5;
    const int itemHeight = usable / int(items.size());
    // Half of the leftover pixels goes above the first item, which centres the column vertically.
    const int top = captionHeight + 1 + (usable % int(items.size())) / 2;
    for (int i = 0; i < items.size(); ++i)
        items[i]->setGeometry(8, top + i * itemHeight, box->width() - 10, itemHeight);
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, QPoint position)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(position);
    label->adjustSize();
    return label;
}

ui::SpinEdit* addStationEdit(QWidget* parent, const char* name, int top)
{
    auto* edit = new ui::SpinEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Both edits allow 0 to 114 in steps of 1 and start at 0.
    edit->setRange(TDialogReportParams::StationMinimum, TDialogReportParams::StationMaximum);
    edit->setSingleStep(1);
    edit->setValue(0);
    edit->setGeometry(40, top, 65, 22);
    return edit;
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& caption,
                       QStyle::StandardPixmap glyph, const QRect& geometry)
{
    auto* button = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

TDialogReportParams::TDialogReportParams(const char* name, QSize clientSize, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QString::fromLatin1(name));
    // The dialog blocks the whole application while shown, even through a plain show().
    setModal(true);
    setWindowTitle(tr("Request parameters"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(FontPixelSize);
    setFont(tahoma);
    setFixedSize(clientSize);

    // The helper is a child of the dialog, so its idle signal keeps reaching
    // ApplicationEvents1Idle as long as the dialog exists.
    ApplicationEvents1 = new ui::ApplicationEvents(this);
    ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));
    connect(ApplicationEvents1, &ui::ApplicationEvents::idle, this,
            &TDialogReportParams::ApplicationEvents1Idle);
}

void TDialogReportParams::addSeasons(const QRect& geometry)
{
    rgSeasons = new QGroupBox(tr("Season"), this);
    rgSeasons->setObjectName(QStringLiteral("rgSeasons"));
    rgSeasons->setGeometry(geometry);
    // Button ids are the indexes into SeasonMonths, so checkedId() maps straight to a row of
    // months.
    m_seasonItems = new QButtonGroup(rgSeasons);
    m_seasonItems->setExclusive(true);
    QList<QRadioButton*> items;
    for (int i = 0; i < int(SeasonMonths.size()); ++i) {
        auto* item = new QRadioButton(seasonText(i), rgSeasons);
        item->setObjectName(QStringLiteral("rgSeasons%1").arg(i));
        m_seasonItems->addButton(item, i);
        items << item;
    }
    placeItems(rgSeasons, items);
    // The default is item 1, "July - August".
    setSeasonIndex(1);
}

QString TDialogReportParams::seasonText(int index)
{
    // The array is sized by SeasonMonths, so the texts and the month rows must keep the same
    // count. at() throws std::out_of_range outside 0 to 2.
    const std::array<QString, SeasonMonths.size()> texts{tr("April - June"), tr("July - August"),
                                                         tr("September - November")};
    return texts.at(static_cast<size_t>(index));
}

void TDialogReportParams::addStations(const QRect& geometry, int fromLabelLeft)
{
    gbStations = new QGroupBox(tr("Stations"), this);
    gbStations->setObjectName(QStringLiteral("gbStations"));
    gbStations->setGeometry(geometry);
    // Each label sits 5 pixels below its edit's top (24 against 19, 53 against 48), lining the
    // text up with the edit's text. Only the From label's left edge varies by dialog.
    spEdit1 = addStationEdit(gbStations, "spEdit1", 19);
    spEdit2 = addStationEdit(gbStations, "spEdit2", 48);
    Label1 = addLabel(gbStations, "Label1", tr("From:"), {fromLabelLeft, 24});
    Label2 = addLabel(gbStations, "Label2", tr("To:"), {16, 53});
}

QPushButton* TDialogReportParams::addOkButton(const char* name, const QRect& geometry)
{
    m_okButton = addButton(this, name, tr("OK"), QStyle::SP_DialogOkButton, geometry);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    return m_okButton;
}

QPushButton* TDialogReportParams::addCancelButton(const char* name, const QString& caption,
                                                  const QRect& geometry)
{
    QPushButton* button = addButton(this, name, caption, QStyle::SP_DialogCancelButton, geometry);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

bool TDialogReportParams::showModal()
{
    return exec() == Accepted;
}

QRadioButton* TDialogReportParams::seasonItem(int index) const
{
    // For an unknown id the group returns null, and the call yields null.
    return qobject_cast<QRadioButton*>(m_seasonItems->button(index));
}

int TDialogReportParams::seasonIndex() const
{
    // The result is −1 when no item is checked.
    return m_seasonItems->checkedId();
}

void TDialogReportParams::setSeasonIndex(int index)
{
    // An index with no item leaves the selection unchanged.
    if (QRadioButton* item = seasonItem(index))
        item->setChecked(true);
}

TSeasonMonths TDialogReportParams::seasonMonths() const
{
    // With no item checked, −1 becomes a huge index and at() throws std::out_of_range.
    return SeasonMonths.at(size_t(seasonIndex()));
}

int TDialogReportParams::stationFrom() const
{
    return spEdit1->value();
}

int TDialogReportParams::stationTo() const
{
    return spEdit2->value();
}

void TDialogReportParams::ApplicationEvents1Idle()
{
    // Before addOkButton() runs, idle moments do nothing. Equal bounds, such as From 5 and To 5,
    // keep OK enabled.
    if (m_okButton)
        m_okButton->setEnabled(stationTo() >= stationFrom());
}

// The base allows every close; derived dialogs override this to veto one.
bool TDialogReportParams::FormClose(int)
{
    return true;
}

void TDialogReportParams::done(int result)
{
    // Enter typed right after a digit can come before the idle moment that disables OK.
    if (result == Accepted && stationTo() < stationFrom())
        return;
    if (!FormClose(result))
        return;
    QDialog::done(result);
}

void TDialogReportParams::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore from minimised, keeps the position the user left.
    if (event->spontaneous())
        return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The outer size, frame included, is what sits in the middle.
    const QSize outer = frameGeometry().size();
    move(screen->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
}
