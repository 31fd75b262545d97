/*
 * Runs inside the program under test and lets a test drive it over standard input and output.
 * listen() reads lines on a detached thread and queues each one onto the Qt event loop. There
 * execute() splits off the id, and run() dispatches on the command name to widgets of MainForm and
 * datasets of MainDataModule. The answer, or the exception's text, goes back as one tab-separated
 * line. A 20 ms timer runs watch(), which reports the main window's first showing and each newly
 * opened message box; the box count it keeps lets "type" stop once a box interrupts the typing.
 */
#include "PeerDriver.h"

#include "MainDataModule.h"
#include "MainForm.h"
#include "VelmarApplication.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <db/DataSet.h>
#include <db/Error.h>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Returns an empty string for a value outside the four cases.
QString stateName(db::DataSetState state)
{
    switch (state) {
    case db::DataSetState::Inactive:
        return QStringLiteral("Inactive");
    case db::DataSetState::Browse:
        return QStringLiteral("Browse");
    case db::DataSetState::Edit:
        return QStringLiteral("Edit");
    case db::DataSetState::Insert:
        return QStringLiteral("Insert");
    }
    return {};
}

// Searches MainForm's descendants by object name. It throws when MainForm is null or has no such
// child, and execute() turns the exception into an error answer.
QWidget* widget(const QString& name)
{
    QWidget* found = MainForm ? MainForm->findChild<QWidget*>(name) : nullptr;
    if (!found)
        throw std::runtime_error(("no control " + name).toStdString());
    return found;
}

db::DataSet* dataSet(const QString& name)
{
    db::DataSet* found = MainDataModule ? MainDataModule->findChild<db::DataSet*>(name) : nullptr;
    if (!found)
        throw std::runtime_error(("no dataset " + name).toStdString());
    return found;
}

// Any other kind of widget, such as a button, throws.
QString textOf(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    throw std::runtime_error(("no text in " + w->objectName()).toStdString());
}

// Other widgets, combo boxes included, are left as they are.
void selectAll(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        spin->selectAll();
}

// Returns the first visible message box among the top-level widgets, or null when none is open.
QMessageBox* openBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// "42" becomes the qlonglong 42; "12.5" or "abc" stays a string, so the locate compares against
// text.
QVariant typedValue(const QString& text)
{
    bool number = false;
    const qlonglong value = text.toLongLong(&number);
    return number ? QVariant(value) : QVariant(text);
}

} // namespace

// The timer is parented to the driver, so it stops with it.
PeerDriver::PeerDriver(QObject* parent) : QObject(parent)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &PeerDriver::watch);
    timer->start(20);
}

void PeerDriver::listen()
{
    // Each line is copied into the queued lambda, so commands run on the GUI thread in the order
    // they were read. At the end of input, the program is asked to end: a VelmarApplication is
    // terminated, then all windows close.
    std::thread([this] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line);
            QMetaObject::invokeMethod(
                this, [this, text] { execute(text); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            qApp,
            [] {
                if (auto* app = qobject_cast<VelmarApplication*>(qApp))
                    app->terminate();
                QApplication::closeAllWindows();
            },
            Qt::QueuedConnection);
    }).detach();
}

// Tabs inside a field become spaces and line breaks become the two characters \n, so each answer
// stays one line with its field count intact. For example, "a\tb\nc" goes out as "a b\nc". endl
// flushes, so the reading test sees the line at once.
void PeerDriver::emitLine(const QStringList& fields)
{
    QStringList clean;
    for (QString field : fields)
        clean << field.replace(QLatin1Char('\t'), QLatin1Char(' '))
                     .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    std::cout << clean.join(QLatin1Char('\t')).toStdString() << std::endl;
}

// The id is echoed back unchanged. A line without tabs becomes the id alone with an empty command,
// which run() answers as an unknown command.
void PeerDriver::execute(const QString& line)
{
    QStringList fields = line.split(QLatin1Char('\t'));
    const QString id = fields.takeFirst();
    try {
        const QString result = run(fields);
        emitLine({id, QStringLiteral("ok"), result});
    } catch (const std::exception& error) {
        emitLine({id, QStringLiteral("error"), db::errorText(error)});
    }
}

// value() gives an empty string for a missing argument, so a short command fails in the widget or
// dataset lookup rather than by indexing past the end.
QString PeerDriver::run(const QStringList& command)
{
    const QString name = command.value(0);
    const QString first = command.value(1);
    const QString second = command.value(2);
    // Answers the checked state after the click, which is "0" for a button that can't be checked.
    if (name == u"press") {
        auto* button = qobject_cast<QAbstractButton*>(widget(first));
        if (!button)
            throw std::runtime_error("not a button");
        button->click();
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    // The window is activated and the target focused first, so the keys arrive where a user's
    // would. Selecting all makes the typed text replace the old text.
    if (name == u"type") {
        QWidget* target = widget(first);
        MainForm->activateWindow();
        target->setFocus(Qt::MouseFocusReason);
        selectAll(target);
        // A box opened by a key runs its own event loop, in which watch() counts it. When keyClick
        // returns, the changed count ends the typing with "interrupted".
        const int boxes = m_boxesSeen;
        for (const QChar c : second) {
            QTest::keyClick(target, c.toLatin1());
            if (m_boxesSeen != boxes)
                return QStringLiteral("interrupted");
        }
        return textOf(target);
    }
    if (name == u"click") {
        // The button is looked up by name among the navigator widget's children.
        auto* button = widget(first)->findChild<QToolButton*>(second);
        if (!button)
            throw std::runtime_error("no such navigator button");
        button->click();
        return {};
    }
    // "locate dtsStations ID 60" passes 60 as a number and answers 1 when a row was found,
    // otherwise 0.
    if (name == u"locate")
        return dataSet(first)->locate(second, typedValue(command.value(3))) ? QStringLiteral("1")
                                                                            : QStringLiteral("0");
    if (name == u"state")
        return stateName(dataSet(first)->state());
    if (name == u"field")
        return dataSet(first)->field(second)->displayText();
    if (name == u"text")
        return textOf(widget(first));
    if (name == u"visible")
        return widget(first)->isVisible() ? QStringLiteral("1") : QStringLiteral("0");
    if (name == u"caption")
        return MainForm ? MainForm->windowTitle() : QString();
    // Uses the default button if there is one, otherwise Ok, otherwise rejects the box. The text
    // is read before the box closes.
    if (name == u"closebox") {
        QMessageBox* box = openBox();
        if (!box)
            throw std::runtime_error("no box is open");
        const QString text = box->text();
        QAbstractButton* button = box->defaultButton();
        if (!button)
            button = box->button(QMessageBox::Ok);
        if (button)
            button->click();
        else
            box->reject();
        return text;
    }
    if (name == u"quit") {
        if (MainForm)
            MainForm->close();
        return {};
    }
    throw std::runtime_error(("unknown command " + name).toStdString());
}

// "ready" is reported only once. A box is counted and reported only when it differs from the one
// seen on the last tick. m_lastBox is a QPointer that turns null when its box is deleted, so a new
// box created at the same address still counts, while a box that stays open isn't counted again.
void PeerDriver::watch()
{
    if (!m_readyReported && MainForm && MainForm->isVisible()) {
        m_readyReported = true;
        emitLine({QStringLiteral("!"), QStringLiteral("ready"), MainForm->windowTitle()});
    }
    QMessageBox* box = openBox();
    if (box && box != m_lastBox) {
        ++m_boxesSeen;
        emitLine({QStringLiteral("!"), QStringLiteral("box"), box->text()});
    }
    m_lastBox = box;
}
