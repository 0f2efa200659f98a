/*
 * Tests of THelpDocument: parsing help text into topics with titles, context numbers, bodies and
 * links, rendering a topic as plain text or HTML, searching topics, and the messages given for
 * broken or missing files. Each test uses a fresh document, calls Parse or Load first, then reads
 * the result through Contents, Topic, TopicOfContext, Search and Error. Most tests parse
 * kSmallHelpFile from the help fixture; the last one loads the help file shipped with the build.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>

#include "help/help_document.h"
#include "tests/help/help_fixture.h"

namespace {

// Keeps the order of topics, so comparing search results also checks their ranking.
QList<QString> Ids(const QList<const THelpTopic*>& topics) {
    QList<QString> ids;
    for (const THelpTopic* topic : topics)
        ids << topic->id;
    return ids;
}

TEST(HelpDocument, ReadsTopicsContextsAndLinks) {
    THelpDocument document;
    ASSERT_TRUE(document.Parse(kSmallHelpFile)) << document.Error().toStdString();
    EXPECT_EQ(document.FileTitle(), "テスト ヘルプ");
    ASSERT_NE(document.Contents(), nullptr);
    EXPECT_EQ(document.Contents()->title, "目次");
    // Contexts 0 to 3 each lead to one topic; context 4 has none and must give null.
    for (auto [context, id] : {std::pair{0, "none"}, {1, "window"}, {2, "slide"}, {3, "timing"}}) {
        ASSERT_NE(document.TopicOfContext(context), nullptr) << context;
        EXPECT_EQ(document.TopicOfContext(context)->id, id);
    }
    EXPECT_EQ(document.TopicOfContext(4), nullptr);
    // Compared exactly, so any change in how body lines and link text are joined breaks this.
    EXPECT_EQ(document.PlainText(*document.Topic("window")), "フォルダを選びます。 スライドへ");
    const QString html = document.Html(*document.Contents());
    // A link becomes an anchor whose href is "topic:" followed by the target's id.
    EXPECT_TRUE(html.contains("<a href=\"topic:window\">メインウィンドウ</a>")) << html.toStdString();
}

TEST(HelpDocument, FinderSearchesTitlesThenTextIgnoringCase) {
    THelpDocument document;
    ASSERT_TRUE(document.Parse(kSmallHelpFile));
    // Title first, then topics whose link text holds it.
    EXPECT_EQ(Ids(document.Search("スライド")), (QList<QString>{"slide", "contents", "window"}));
    EXPECT_EQ(Ids(document.Search("interval")), QList<QString>{"slide"});
    // Words split by a space must all occur in one topic: "画像 順に" finds only slide, and "画像 ありません"
    // finds nothing.
    EXPECT_EQ(Ids(document.Search("画像 順に")), QList<QString>{"slide"});
    EXPECT_EQ(Ids(document.Search("画像 ありません")), QList<QString>{});
    // An empty query returns every topic.
    EXPECT_EQ(document.Search("").size(), document.Topics().size());
}

TEST(HelpDocument, BrokenFilesSayWhereAndWhy) {
    const struct {
        QByteArray text;
        const char* expected;
    } cases[] = {
        {"", "1 行目"},
        {"HELP\n@topic contents\n@title x\n", "1 行目"},
        {"QUIMBLY-HELP 1\ntext outside\n", "2 行目"},
        {"QUIMBLY-HELP 1\n@topic contents\n@title a\n@bogus\n", "「@bogus」"},
        {"QUIMBLY-HELP 1\n@topic bad id\n", "bad id"},
        {"QUIMBLY-HELP 1\n@topic contents\n@title a\n@topic contents\n@title b\n", "二つ"},
        {"QUIMBLY-HELP 1\n@topic contents\n", "@title"},
        {"QUIMBLY-HELP 1\n@topic contents\n@title a\n@title b\n", "4 行目"},
        {"QUIMBLY-HELP 1\n@topic contents\n@title a\n@context -1\n", "-1"},
        {"QUIMBLY-HELP 1\n@topic contents\n@title a\n@context 99999999999\n", "99999999999"},
        {"QUIMBLY-HELP 1\n@topic contents\n@title a\n@context 1\n@topic b\n@title b\n@context 1\n", "二つのトピック"},
        {"QUIMBLY-HELP 1\n@topic contents\n@title a\n[[nowhere]]\n", "nowhere"},
        {"QUIMBLY-HELP 1\n@topic other\n@title a\n", "contents"},
        {"QUIMBLY-HELP 1\n@topic contents\n@title \xff\xfe\n", "UTF-8"},
        {"QUIMBLY-HELP 1\n" + QByteArray(THelpDocument::MaxFileBytes, '\n'), "大きすぎ"},
    };
    // Each case gets a fresh document, and its error must contain the given fragment, mostly a
    // line number ("N 行目") or the offending token.
    for (const auto& c : cases) {
        THelpDocument document;
        EXPECT_FALSE(document.Parse(c.text)) << c.text.left(80).toStdString();
        EXPECT_TRUE(document.Error().contains(QString::fromUtf8(c.expected)))
            << document.Error().toStdString() << " / expected " << c.expected;
        // A failed parse keeps no topics, not even those read before the error.
        EXPECT_TRUE(document.Topics().isEmpty());
    }
}

TEST(HelpDocument, AcceptsByteOrderMarkCrLfCommentsAndEscapedAt) {
    THelpDocument document;
    // The byte order mark, CR LF endings and "@#" lines are accepted, and "@@" at a line start
    // stands for one literal "@", as the body "@home" shows.
    ASSERT_TRUE(document.Parse("\xef\xbb\xbfQUIMBLY-HELP 1\r\n@# note\r\n@topic contents\r\n@title 目次\r\n@@home\r\n"))
        << document.Error().toStdString();
    EXPECT_EQ(document.Contents()->body, QStringList{"@home"});
}

// Anything but a regular file counts as missing; a FIFO would block a plain open.
TEST(HelpDocument, MissingFileOrSpecialFileIsReportedByNameAsMissing) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("Quimbly.hlp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A missing path, the FIFO, a character device and a directory: each must fail with its path
    // named and be reported as not found.
    for (const QString& path : {QStringLiteral("/nonexistent/Quimbly.hlp"), fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        THelpDocument document;
        EXPECT_FALSE(document.Load(path));
        EXPECT_TRUE(document.Error().contains(path)) << path.toStdString();
        EXPECT_TRUE(document.Error().contains("見つかりません")) << document.Error().toStdString();
    }
}

TEST(HelpDocument, ShippedHelpFileHasContentsAndEveryContext) {
    THelpDocument document;
    // Read from the build's binary folder, so this test needs the shipped help file built there.
    ASSERT_TRUE(document.Load(QStringLiteral(QUIMBLY_BIN_DIR "/Quimbly.hlp"))) << document.Error().toStdString();
    for (int context : {0, 1, 2, 3})
        EXPECT_NE(document.TopicOfContext(context), nullptr) << context;
    EXPECT_EQ(document.TopicOfContext(1)->title, "メインウィンドウ");
    EXPECT_EQ(document.TopicOfContext(2)->title, "スライドショー");
    EXPECT_EQ(document.TopicOfContext(3)->title, "スライド時間の設定");
}

}  // namespace
