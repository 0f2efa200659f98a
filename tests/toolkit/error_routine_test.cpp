/*
 * Checks the error routine and the message box. Guard runs a callable on behalf of a sender and
 * routes what it throws: EAbort is dropped with only a trace line; a toolkit Exception goes to
 * Application->OnException when a hook is set and into an error box when none is; any other
 * exception gets the generic box even with a hook. On connects a handler that is guarded the same
 * way, and LogDroppedError writes the trace lines. The tests watch boxes through
 * MessageBoxRecorder and through the messageBoxShown signal, which fires while the box's modal
 * loop runs, so each check must act from inside that loop.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <new>
#include <stdexcept>

#include "tests/support/app_fixture.h"
#include "tests/support/error_log_recorder.h"
#include "toolkit/application.h"
#include "toolkit/error_log.h"

namespace {

// Sets the hook for one test and clears it to nullptr on destruction, not to an earlier value, so
// a later test starts with no hook even when an assertion ends this one early.
struct HookScope {
    explicit HookScope(TApplication::ExceptionHook hook) { Application->OnException = std::move(hook); }
    ~HookScope() { Application->OnException = nullptr; }
};

}  // namespace

// No hook is installed, yet no box appears. The trace line has the form "dropped <class> from
// <sender class> <object name> - <message>".
TEST(ErrorRoutine, AbortIsDroppedEvenWithoutHookButTraced) {
    MessageBoxRecorder boxes;
    ErrorLogRecorder log;
    QObject sender;
    sender.setObjectName(QStringLiteral("tlbMain"));
    Guard(&sender, [] { throw EAbort(); });
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(log.lines, QStringList{"dropped EAbort from QObject tlbMain - Operation aborted"});
}

// With a hook set, the hook gets the exact sender pointer that was passed to Guard and the
// exception's Message, and the routine then shows no box.
TEST(ErrorRoutine, HookReceivesSenderAndErrorAndNothingIsShown) {
    MessageBoxRecorder boxes;
    QObject sender;
    QObject* seenSender = nullptr;
    QString seenMessage;
    HookScope hook([&](QObject* s, const Exception& e) {
        seenSender = s;
        seenMessage = e.Message();
    });
    Guard(&sender, [] { throw EJPEG(QStringLiteral("JPEG エラー #42")); });
    EXPECT_EQ(seenSender, &sender);
    EXPECT_EQ(seenMessage, QStringLiteral("JPEG エラー #42"));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// A null sender is accepted. With no hook, the box text is the exception's own Message, unchanged.
TEST(ErrorRoutine, WithoutHookTheMessageIsShownInAnErrorBox) {
    MessageBoxRecorder boxes;
    Guard(nullptr, [] { throw EReadError(QStringLiteral("ストリームからの読み込みエラー")); });
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("ストリームからの読み込みエラー"));
}

// std::runtime_error is not an Exception, so the hook, which only takes Exception, is skipped and
// the box shows what() instead.
TEST(ErrorRoutine, ForeignErrorsGetTheGenericBoxEvenWithAHook) {
    MessageBoxRecorder boxes;
    int hookCalls = 0;
    HookScope hook([&](QObject*, const Exception&) { ++hookCalls; });
    Guard(nullptr, [] { throw std::runtime_error("boom"); });
    EXPECT_EQ(hookCalls, 0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("boom"));
}

// A handler that fails reaches the hook with its sender, and the element
// still works: the next click runs the handler again.
TEST(ErrorRoutine, FailingClickHandlerReachesTheHookAndTheButtonStillWorks) {
    QStringList errors;
    QList<QObject*> senders;
    HookScope hook([&](QObject* sender, const Exception& e) {
        senders << sender;
        errors << e.Message();
    });
    QPushButton button;
    button.resize(80, 24);
    button.show();
    int runs = 0;
    // The first run throws and the second returns normally. runs == 2 shows the connection
    // outlives the throw, and the hook sees the context object &button as the sender.
    On(&button, &QPushButton::clicked, &button, [&] {
        if (++runs == 1)
            throw EInvalidGraphic(QStringLiteral("x"));
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(errors, QStringList{"x"});
    EXPECT_EQ(senders, QList<QObject*>{&button});
}

// The trace is silent unless a logging rule turns it on; then each line names
// the error's class, the sender and what it was working on.
TEST(ErrorTrace, SilentByDefault) {
    // Rules set from outside could turn the trace on and make this test fail for reasons unrelated
    // to the code.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "logging rules set from outside";
    // Unlike the other tests' recorders, this one is built with false, and nothing may be
    // recorded.
    ErrorLogRecorder log(false);
    LogDroppedError(nullptr, EJPEG(QStringLiteral("JPEG エラー #42")));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(ErrorTrace, NamesClassSenderSubjectAndMessage) {
    ErrorLogRecorder log;
    QPushButton button;
    button.setObjectName(QStringLiteral("cmdOK"));
    QObject unnamed;
    // Shows the three shapes of a line: a subject in parentheses after the object name; an unnamed
    // QObject gives only its class; a null sender gives "(none)", and a std::bad_alloc is named by
    // its class with what() as the message.
    LogDroppedError(&button, EJPEG(QStringLiteral("JPEG エラー #42")), QStringLiteral("/tmp/写真/a.jpg"));
    LogDroppedError(&unnamed, EReadError(QStringLiteral("ストリームからの読み込みエラー")));
    LogDroppedError(nullptr, std::bad_alloc());
    const QStringList expected{
        QStringLiteral("dropped EJPEG from QPushButton cmdOK (/tmp/写真/a.jpg) - JPEG エラー #42"),
        QStringLiteral("dropped EReadError from QObject - ストリームからの読み込みエラー"),
        QStringLiteral("dropped std::bad_alloc from (none) - std::bad_alloc"),
    };
    EXPECT_EQ(log.lines, expected);
}

// Enter and Esc each close the box from its own modal loop; a box the key
// left open is closed after five seconds and fails the test.
TEST(MessageBox, CaptionTitleSingleOkButtonEnterAndEscDismiss) {
    Application->Title = QStringLiteral("クインブリ");
    // Runs once with Return and once with Escape; each must close the box on its own.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QString caption;
        QStringList buttons;
        bool openAfterKey = true;
        // Posting the key with a zero timer delivers it inside the box's modal loop, after
        // MessageBox has started waiting. The 5000 ms reject stops a box that ignored the key from
        // hanging the test, and openAfterKey stays true in that case.
        auto connection = QObject::connect(Application, &TApplication::messageBoxShown,
                                           [&](QDialog* box, const QString& c, const QString&) {
                                               caption = c;
                                               for (auto* b : box->findChildren<QPushButton*>())
                                                   buttons << b->text();
                                               QTimer::singleShot(0, box, [box, key, &openAfterKey] {
                                                   QTest::keyClick(box, Qt::Key(key));
                                                   openAfterKey = box->isVisible();
                                               });
                                               QTimer::singleShot(5000, box, &QDialog::reject);
                                           });
        Application->MessageBox(QStringLiteral("表示できる画像は300枚までです。"));
        // Disconnects each time round, because the lambda captures this iteration's locals by
        // reference.
        QObject::disconnect(connection);
        EXPECT_FALSE(openAfterKey);
        EXPECT_EQ(caption, QStringLiteral("クインブリ"));
        EXPECT_EQ(buttons, QStringList{"OK"});
    }
}

// Word wrapping alone made a narrow box whose title bar showed the caption as
// "ク…リ": the box is as wide as its text (up to half the screen) and never
// narrower than its caption needs beside the title bar's buttons.
TEST(MessageBox, WideEnoughForItsTextAndItsCaption) {
    Application->Title = QStringLiteral("クインブリ");
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The three texts are a sentence under 40 characters, a single word shorter than the caption,
    // and 200 wide characters that must wrap.
    for (const QString& text : {QStringLiteral("サムネイルに表示できる画像は300枚までです。"), QStringLiteral("OK"),
                                QString(200, QChar(u'長'))}) {
        int width = 0;
        int lines = 0;
        auto connection = QObject::connect(Application, &TApplication::messageBoxShown,
                                           [&](QDialog* box, const QString&, const QString&) {
                                               width = box->width();
                                               const QLabel* label = box->findChild<QLabel*>();
                                               // The label's height divided by the font's line
                                               // spacing gives the number of wrapped lines, e.g. 2
                                               // * spacing gives 2.
                                               lines = label->height() / label->fontMetrics().lineSpacing();
                                               QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
                                           });
        Application->MessageBox(text);
        QObject::disconnect(connection);
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The lower bound is the bold caption's width plus 4 * 24 for the title bar's buttons. The
        // upper bound is half the screen plus 60, so the 200-character text wraps and does not
        // widen the box.
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(Application->Title) + 4 * 24) << text.toStdString();
        EXPECT_LE(width, screen->geometry().width() / 2 + 60) << text.toStdString();
        if (text.size() < 40) {
            EXPECT_EQ(lines, 1) << text.toStdString();
        }
    }
}
