#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QMessageBox;

// Drives the running program as its user would, by commands read on standard input, one a
// line, fields separated by tabs: "<id>\t<command>\t<argument>...". Each command answers one
// line "<id>\tok\t<text>" or "<id>\terror\t<text>" when it is done; a command that opens a modal
// box answers once the box is closed, and further commands (closebox) run meanwhile. Lines
// beginning with "!" report what happened by itself: "!\tready\t<caption>" when the main window
// shows, "!\tbox\t<text>" when a message box opens. Line breaks in texts travel as "\n".
//
// Commands, by name of component:
//   press WIDGET                 clicks a button (tbtnEdit)
//   type WIDGET TEXT             gives WIDGET the focus, selects its text and types TEXT, one key
//                                at a time; stops early when a box opens
//   click NAVIGATOR BUTTON       clicks a navigator's button (nbPost, nbCancel, nbRefresh...)
//   locate DATASET FIELD VALUE   moves a dataset to the row whose FIELD is VALUE, as a grid does
//   state DATASET                Inactive, Browse, Edit or Insert
//   field DATASET FIELD          the display text of the current row's field
//   text WIDGET                  the text a control shows
//   visible WIDGET               1 when the control is visible, else 0
//   caption                      the main window's caption
//   closebox                     closes the open message box with its default button; its text
//   quit                         closes the main window
class PeerDriver : public QObject
{
    Q_OBJECT

public:
    explicit PeerDriver(QObject* parent = nullptr);

    // Reads standard input on a thread of its own; the end of input ends the program.
    void listen();

private:
    void execute(const QString& line);
    QString run(const QStringList& command);
    void watch();
    static void emitLine(const QStringList& fields);

    QPointer<QMessageBox> m_lastBox;
    bool m_readyReported = false;
    int m_boxesSeen = 0;
};
