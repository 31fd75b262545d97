#pragma once
// Runs of the program, as a real process on a virtual display, that end by a termination signal,
// by the loss of the display or by both, at a chosen moment; and the checks after each run: it
// ended within 10 seconds by its ordered shutdown with the expected status, every thread held
// the signals back and SIGPIPE was ignored, a new process attaches to the file at once,
// gfix -v -full finds nothing, and nothing that was being edited reached the database.

#include "VirtualDisplay.h"

#include <QPoint>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <fb/Attachment.h>

class SignalTrial
{
public:
    enum class Moment
    {
        StartUp,    // at a random time after main() blocks the signals, or after the splash shows
        Browsing,   // just after a click on another season, while the stations wait to follow
        DialogOpen, // the station dialog of a new station is open
        RowInEdit,  // a station's depth is being typed: the row is locked in the database
    };
    static constexpr int MomentCount = 4;

    struct Run
    {
        int signalNumber = 0; // 0: the display is lost alone
        Moment moment = Moment::Browsing;
        bool loseDisplay = false;
    };

    struct Result
    {
        QStringList failures;
        bool hung = false;        // still running 10 seconds after the signal or the loss
        qint64 milliseconds = -1; // from the signal or the loss to the end of the process
    };

    explicit SignalTrial(fb::ConnectionParams database);
    ~SignalTrial();
    SignalTrial(const SignalTrial&) = delete;
    SignalTrial& operator=(const SignalTrial&) = delete;

    // False with `error` set when a tool or the display is missing.
    bool prepare(QString* error);
    Result perform(const Run& run, QRandomGenerator& random);

    static QString describe(const Run& run);

private:
    QProcess* startProgram(const QStringList& arguments);
    bool reachMoment(QProcess* program, Moment moment, QRandomGenerator& random, QString* failure);
    QString waitForWindow(QProcess* program, const QString& caption, QSize size = {});
    bool rowLockedByAnotherAttachment() const;
    QString threadsNotHoldingSignals(qint64 pid) const;
    static bool ignoresBrokenPipes(qint64 pid);
    void endRun(QProcess* program, const Run& run, QRandomGenerator& random, Result* result);
    // The engine's lock files of the database, which an attachment left open keeps.
    QStringList engineLockFiles() const;
    void checkDatabase(const QString& fingerprintBefore, QStringList* failures) const;
    QString fingerprint() const;
    bool runTool(const QString& program, const QStringList& arguments, const QByteArray& input,
                 QString* output) const;

    fb::ConnectionParams m_database;
    VirtualDisplay m_display;
    bool m_displayUp = false;
    QTemporaryDir m_scratch;
    QString m_engineRoot;
};
