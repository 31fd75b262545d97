/*
 * A line edit for in-place cell editing. It swallows typed printable characters that its filter
 * rejects, beeping instead, and can show an ellipsis button at its right edge. Any user edit
 * clears the refused flag through textEdited, which a programmatic setText doesn't emit. The
 * button's width is reserved as a right text margin, recomputed on each resize, so text never runs
 * under the button.
 */
#include "GridCellEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

namespace ui {

GridCellEdit::GridCellEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    connect(this, &QLineEdit::textEdited, this, [this] { m_refused = false; });
}

bool GridCellEdit::acceptsText(const QString& text) const
{
    if (!m_accepts)
        return true;
    for (const QChar c : text)
        if (c.isPrint() && !m_accepts(c))
            return false;
    return true;
}

void GridCellEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Only plain typing is checked: keys with Ctrl, Alt or Meta, and keys with no printable text
    // such as arrows or Backspace, go straight to QLineEdit.
    const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing && !acceptsText(text)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void GridCellEdit::setButtonVisible(bool visible)
{
    if (visible && !m_button) {
        m_button = new QToolButton(this);
        m_button->setObjectName(QStringLiteral("GridCellButton"));
        m_button->setText(QStringLiteral("..."));
        m_button->setFocusPolicy(Qt::NoFocus);
        m_button->setCursor(Qt::ArrowCursor);
        connect(m_button, &QToolButton::pressed, this, &GridCellEdit::buttonPressed);
    }
    if (m_button)
        m_button->setHidden(!visible);
    layoutButton();
}

void GridCellEdit::layoutButton()
{
    const bool shown = m_button && !m_button->isHidden();
    // The button is square but at most half the editor's width; e.g. 20 high and 30 wide gives a
    // 15-pixel button. A hidden button reserves no margin.
    const int width = shown ? qMin(height(), this->width() / 2) : 0;
    if (shown)
        m_button->setGeometry(this->width() - width, 0, width, height());
    setTextMargins(0, 0, width, 0);
}

void GridCellEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    layoutButton();
}

} // namespace ui
