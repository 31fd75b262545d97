/*
 * A modal dialog edits four fields of a data source's current record: the station number, the
 * index letter, the date and the depth. The constructor lays out the data-aware edits with
 * accelerator labels and OK and Cancel buttons, and bind() attaches the edits to the fields. On
 * closing, done() runs two checks in order: FormCloseQuery() requires a number for OK, then
 * handOverTypedText() writes any pending text into the fields. The event filter on the edits and
 * labels handles shared accelerators and Esc. EditStationNo() creates, runs and destroys the
 * dialog, then sets STATION_NAME on OK or cancels the record's edit.
 */
#include "StationNoDialog.h"

#include <ApplicationError.h>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcutEvent>
#include <QStyle>
#include <db/DataSet.h>
#include <db/DataSource.h>
#include <db/Field.h>
#include <ui/DBDateEdit.h>
#include <ui/DBEdit.h>

namespace {

// All four edits use this height; only their position and width differ.
constexpr int EditHeight = 21;

// The edit is created as a child of `parent`, which owns it, and placed at the given spot with the
// shared height.
template <typename Edit> Edit* placeEdit(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* edit = new Edit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, EditHeight);
    return edit;
}

QPushButton* placeButton(QWidget* parent, const char* name, const QString& caption,
                         QStyle::StandardPixmap icon, int top)
{
    auto* button = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Both buttons share the column at x = 233 and the 75 × 25 size, so only `top` differs; 233 +
    // 75 = 308 fits inside the 314-pixel client width.
    button->setGeometry(233, top, 75, 25);
    // A focused button takes Enter itself; elsewhere Enter goes to the default button, OK.
    button->setAutoDefault(true);
    return button;
}

} // namespace

TdlgStationNo::TdlgStationNo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgStationNo"));
    setWindowTitle(tr("Statioin"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // The dialog cannot be resized and keeps the 314 × 130 client size from the header.
    setFixedSize(ClientWidth, ClientHeight);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The sunken box encloses the four edits, spanning x 8 to 217 and y 8 to 122.
    Bevel1->setGeometry(8, 8, 209, 114);

    // Created in tab order, which decides where a shared accelerator goes (eventFilter).
    edtNo = placeEdit<ui::DBEdit>(this, "edtNo", 40, 24, 65);
    edtIdx = placeEdit<ui::DBEdit>(this, "edtIdx", 160, 24, 41);
    edtDate = placeEdit<ui::DBDateEdit>(this, "edtDate", 48, 56, 121);
    edtDepth = placeEdit<ui::DBEdit>(this, "edtDepth", 56, 88, 73);
    // Each label's buddy receives focus from its & accelerator, and the order of these calls fixes
    // the order of m_labels. "&Date:" and "&Depth:" share the D key.
    addLabel(tr("&No:"), edtNo, 16, 28, "Label1");
    addLabel(tr("&Index:"), edtIdx, 120, 28, "Label2");
    addLabel(tr("&Date:"), edtDate, 16, 60, "Label3");
    addLabel(tr("&Depth:"), edtDepth, 16, 92, "Label4");

    BitBtn1 = placeButton(this, "BitBtn1", tr("OK"), QStyle::SP_DialogOkButton, 8);
    BitBtn1->setDefault(true);
    BitBtn2 = placeButton(this, "BitBtn2", tr("Cancel"), QStyle::SP_DialogCancelButton, 40);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // The date edit is converted to its DBEdit base so that all four fit in one initializer list.
    for (ui::DBEdit* edit : {edtNo, edtIdx, static_cast<ui::DBEdit*>(edtDate), edtDepth}) {
        // An edit gives up typed text on Esc; in this dialog Esc is the Cancel button's.
        edit->installEventFilter(this);
        // Errors that an edit reports are shown in the application's error box, parented to this
        // dialog.
        connect(edit, &ui::DBEdit::errorOccurred, this, &TdlgStationNo::showError);
    }
    edtNo->setFocus(Qt::OtherFocusReason);
}

// The label is sized to its text and watched by the dialog's filter, because accelerator events
// are delivered to the label. It is appended to m_labels, where eventFilter looks it up.
QLabel* TdlgStationNo::addLabel(const QString& text, QWidget* buddy, int left, int top, const char* name)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    label->move(left, top);
    label->adjustSize();
    label->installEventFilter(this);
    m_labels.append(label);
    return label;
}

void TdlgStationNo::bind(db::DataSource* source)
{
    // With a null source, m_dataSet stays empty and the edits are bound to no source.
    m_dataSet = source ? source->dataSet() : nullptr;
    const std::pair<ui::DBEdit*, const char*> bindings[] = {
        {edtNo, "STATION"}, {edtIdx, "ST_CHAR"}, {edtDate, "DATE"}, {edtDepth, "DEPTH"}};
    for (const auto& [edit, field] : bindings) {
        edit->setDataSource(source);
        edit->setDataField(QString::fromLatin1(field));
    }
}

// Only an OK with an empty number is refused. Cancel, Esc or the close box with an empty number
// still returns true.
bool TdlgStationNo::FormCloseQuery(int result)
{
    if (result != Accepted || !edtNo->text().isEmpty())
        return true;
    QApplication::beep();
    emit closeRefused();
    return false;
}

// The number check comes before the hand-over, so a refused OK writes nothing. Any result other
// than Accepted skips the hand-over, so typed text never reaches the fields.
void TdlgStationNo::done(int result)
{
    if (!FormCloseQuery(result))
        return;
    if (result == Accepted && !handOverTypedText())
        return;
    QDialog::done(result);
}

bool TdlgStationNo::handOverTypedText()
{
    // The edits are handed over in tab order, and the first invalid text stops the loop. Fields of
    // earlier edits keep the values they already received.
    for (ui::DBEdit* edit : {edtNo, edtIdx, static_cast<ui::DBEdit*>(edtDate), edtDepth}) {
        try {
            edit->updateRecord();
        } catch (const std::exception& error) {
            showError(error);
            // Focusing the edit and selecting its text lets the user retype the bad value at once.
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return false;
        }
    }
    return true;
}

void TdlgStationNo::showError(const std::exception& error)
{
    showApplicationError(this, error);
}

bool TdlgStationNo::eventFilter(QObject* watched, QEvent* event)
{
    // Qt hands a shared accelerator to each of its labels in turn; here it always reaches the
    // first one's edit ("&Date:" before "&Depth:").
    if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        // The first label in m_labels whose mnemonic matches the key and which has a buddy wins.
        // Returning true consumes the event so Qt does not cycle on to the next label.
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        for (QLabel* label : std::as_const(m_labels)) {
            if (QKeySequence::mnemonic(label->text()) == key && label->buddy()) {
                label->buddy()->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        }
    }
    // Only a bare Esc is taken; Esc with any modifier falls through to the default handling.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        BitBtn2->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgStationNo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is centred on every showing, on its own screen or else the primary screen. The
    // offset uses the client size, without the frame. With no screen at all, the dialog stays
    // where it is.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void EditStationNo(db::DataSource* source, QWidget* parent)
{
    // The active window can also be null, in which case the dialog has no parent.
    if (!parent)
        parent = QApplication::activeWindow();
    // The dataset is held by a QPointer, so if the dataset is destroyed while the dialog runs, the
    // check below sees null.
    QPointer<db::DataSet> dataSet;
    bool accepted = false;
    {
        // Owned here and destroyed on every way out of this block.
        QPointer<TdlgStationNo> dialog = new TdlgStationNo(parent);
        // The guard deletes through the QPointer, so if the parent already destroyed the dialog,
        // deleting null does nothing.
        const auto destroy = qScopeGuard([&dialog] { delete dialog.data(); });
        dialog->bind(source);
        // The dataset is read before exec() while the dialog still exists; it is needed after the
        // dialog is gone.
        dataSet = dialog->dataSet();
        accepted = dialog->exec() == QDialog::Accepted;
    }
    // Nothing happens when the record is neither being inserted nor edited, for example after it
    // was already posted or cancelled.
    if (!dataSet || !dataSet->isEditing())
        return;
    try {
        if (accepted) {
            // The name is the two texts joined; for example, STATION "12" and ST_CHAR "a" give
            // "12a".
            const QString name = dataSet->field(QStringLiteral("STATION"))->asString() +
                                 dataSet->field(QStringLiteral("ST_CHAR"))->asString();
            dataSet->field(QStringLiteral("STATION_NAME"))->setValue(name);
        } else {
            // Cancelling also discards any values the edits had already handed over.
            dataSet->cancel();
        }
    } catch (const std::exception& error) {
        showApplicationError(parent, error);
    }
}
