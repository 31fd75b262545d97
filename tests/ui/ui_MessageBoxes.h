#pragma once
// Answers the message boxes a test provokes, as a user does: Enter on each box as soon as it
// shows, its text kept. None is left open to block the test; a box that doesn't come shows as a
// count that stays short of the expected one (QTRY_COMPARE on count()).

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

class MessageBoxes
{
public:
    MessageBoxes()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_answered)
                return;
            m_answered = box;
            m_texts << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start();
    }

    int count() const { return int(m_texts.size()); }
    const QStringList& texts() const { return m_texts; }

    // Lets every event already posted run, so that a box they would open has come by then.
    static bool settle()
    {
        bool done = false;
        QMetaObject::invokeMethod(
            qApp, [&done] { done = true; }, Qt::QueuedConnection);
        return QTest::qWaitFor([&done] { return done; }, 5000);
    }

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_answered;
    QStringList m_texts;
};
