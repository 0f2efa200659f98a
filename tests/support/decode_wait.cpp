/*
 * Pumps posted events and the event loop until the test engine's decode scheduler reports nothing
 * pending on two passes in a row. It sleeps 2 ms after each busy pass and returns false if the
 * deadline passes first.
 */
#include "tests/support/decode_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "engine/decode_scheduler.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

bool SettleDecoding(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    TDecodeScheduler& scheduler = TestEngine().Scheduler();
    // Idle twice in a row: an arrival's repaint may ask for more.
    int idleRounds = 0;
    while (!deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (scheduler.Pending() == 0) {
            if (++idleRounds >= 2)
                return true;
        } else {
            idleRounds = 0;
            // Sleeps only while work is pending, so an idle pass is checked again at once.
            QThread::msleep(2);
        }
    }
    return false;
}
