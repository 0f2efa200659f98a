/*
 * Reads a help file, checks it line by line and keeps its topics, then renders topics as plain
 * text or HTML and searches them. Load opens the path without blocking, accepts only a regular
 * file and hands at most one byte more than MaxFileBytes to Parse. Parse rebuilds topics_,
 * fileTitle_ and error_ from nothing, and every refusal goes through Fail, which empties topics
 * and title so no half-read document is left. Links finds the "[[id]]" and "[[id|text]]" links in
 * a body line; PlainText, Search and LineHtml all build on it, with LinkText choosing the words
 * shown.
 */
#include "help/help_document.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include "base/file_names.h"

namespace {

// After a BOM is removed and surrounding whitespace and a trailing CR are dropped, the first line
// must equal this exactly.
const QString kSignature = QStringLiteral("QUIMBLY-HELP 1");
const QRegularExpression kIdPattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
// Group 1 is the target id, with the same characters kIdPattern allows; group 2 is the optional
// text after "|", which cannot contain "]".
const QRegularExpression kLinkPattern(QStringLiteral("\\[\\[([A-Za-z0-9_-]+)(?:\\|([^\\]]*))?\\]\\]"));

// A directive is "@name" at the start of a line, then its argument.
struct TDirective {
    QString name;
    QString argument;
};

// The name drops the leading "@": "@topic intro" gives "topic" and "intro", while "@file" with no
// space gives "file" and an empty argument.
TDirective SplitDirective(const QString& line) {
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return {line.mid(1), QString()};
    return {line.mid(1, space - 1), line.mid(space + 1).trimmed()};
}

// Ten digits at most keep toLongLong in range; anything above 2147483647, such as 2147483648, is
// refused rather than wrapped, and "007" gives 7.
std::optional<int> ContextNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 value = text.toLongLong();
    if (value > 2147483647)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

// A lineNumber of 0 marks a fault of the whole file, so no line prefix is added; returning false
// lets callers write "return Fail(...)".
bool THelpDocument::Fail(int lineNumber, const QString& why) {
    topics_.clear();
    fileTitle_.clear();
    error_ = lineNumber > 0 ? QStringLiteral("%1 行目: %2").arg(lineNumber).arg(why) : why;
    return false;
}

bool THelpDocument::Load(const QString& path) {
    // Only a regular file is a help file: opened without blocking and checked
    // first, so that a FIFO or a device in its place cannot hang the viewer.
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // Other open errors, such as a permission error, fall through to the "cannot open" message
    // below.
    if (fd < 0 && errno == ENOENT)
        return Fail(0, QStringLiteral("ヘルプ ファイル「%1」が見つかりません。").arg(path));
    // A path that opens but is not a regular file is reported as not found.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return Fail(0, QStringLiteral("ヘルプ ファイル「%1」が見つかりません。").arg(path));
    }
    QFile file;
    // Once QFile owns the descriptor with AutoCloseHandle it closes it; before that the code must
    // close it itself.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return Fail(0, QStringLiteral("ヘルプ ファイル「%1」を開けません。").arg(path));
    }
    // Reading one byte past the limit lets Parse tell a file that is too large from one exactly at
    // MaxFileBytes.
    const QByteArray contents = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Fail(0, QStringLiteral("ヘルプ ファイル「%1」を読み込めません。").arg(path));
    if (Parse(contents))
        return true;
    // Parse has already put the reason and line number in error_; the path is put in front of it.
    error_ = QStringLiteral("ヘルプ ファイル「%1」は壊れています。\n%2").arg(path, error_);
    return false;
}

bool THelpDocument::Parse(const QByteArray& contents) {
    topics_.clear();
    fileTitle_.clear();
    error_.clear();
    if (contents.size() > MaxFileBytes)
        return Fail(0, QStringLiteral("ファイルが大きすぎます。"));
    // A stateful decoder reports invalid UTF-8 through hasError instead of passing replacement
    // characters on.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(contents);
    if (decoder.hasError())
        return Fail(0, QStringLiteral("UTF-8 でない文字があります。"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Splitting on "\n" and chopping one "\r" below accepts LF and CRLF files alike; a final
    // newline only adds an empty last line.
    const QStringList lines = text.split(u'\n');
    QSet<QString> ids;
    QSet<int> contexts;
    QList<int> linkLines;  // first line of each topic, for link errors
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (i == 0) {
            if (line.trimmed() != kSignature)
                return Fail(number, QStringLiteral("先頭の行が「%1」ではありません。").arg(kSignature));
            continue;
        }
        // Taken again on every line because appending a topic can move the elements of topics_.
        THelpTopic* topic = topics_.isEmpty() ? nullptr : &topics_.last();
        // "@@" keeps a body line starting with "@": one "@" is dropped, so "@@home" is stored as
        // "@home".
        if (line.startsWith(QStringLiteral("@@"))) {
            if (!topic)
                return Fail(number, QStringLiteral("トピックの外に本文があります。"));
            topic->body << line.mid(1);
            continue;
        }
        // Before the first topic, blank lines are allowed but text is not.
        if (!line.startsWith(u'@')) {
            if (topic)
                topic->body << line;
            else if (!line.trimmed().isEmpty())
                return Fail(number, QStringLiteral("トピックの外に本文があります。"));
            continue;
        }
        const TDirective directive = SplitDirective(line);
        // "@#" lines are comments, skipped anywhere, even before the first topic.
        if (directive.name.startsWith(u'#'))
            continue;
        if (directive.name == QStringLiteral("file")) {
            if (topic)
                return Fail(number, QStringLiteral("@file は最初のトピックより前に書きます。"));
            // A second @file before the first topic replaces the first.
            fileTitle_ = directive.argument;
        } else if (directive.name == QStringLiteral("topic")) {
            if (!kIdPattern.match(directive.argument).hasMatch())
                return Fail(number, QStringLiteral("トピック名「%1」は使えません。").arg(directive.argument));
            if (ids.contains(directive.argument))
                return Fail(number, QStringLiteral("トピック「%1」が二つあります。").arg(directive.argument));
            ids.insert(directive.argument);
            // linkLines grows in step with topics_, so linkLines[t] is the @topic line of topic t.
            topics_.append(THelpTopic{directive.argument, QString(), {}, {}});
            linkLines << number;
        } else if (directive.name == QStringLiteral("title")) {
            // Each topic takes exactly one non-empty title.
            if (!topic || !topic->title.isEmpty() || directive.argument.isEmpty())
                return Fail(number, QStringLiteral("@title はトピックごとに一つ、空でなく書きます。"));
            topic->title = directive.argument;
        } else if (directive.name == QStringLiteral("context")) {
            if (!topic)
                return Fail(number, QStringLiteral("@context はトピックの中に書きます。"));
            // One line may list several numbers; each number may belong to only one topic in the
            // whole file, so a number repeated on the same line also fails.
            const QStringList numbers = directive.argument.split(u' ', Qt::SkipEmptyParts);
            if (numbers.isEmpty())
                return Fail(number, QStringLiteral("コンテキスト番号がありません。"));
            for (const QString& word : numbers) {
                const auto value = ContextNumber(word);
                if (!value)
                    return Fail(number, QStringLiteral("コンテキスト番号「%1」は使えません。").arg(word));
                if (contexts.contains(*value))
                    return Fail(number, QStringLiteral("コンテキスト番号 %1 が二つのトピックにあります。").arg(*value));
                contexts.insert(*value);
                topic->contexts << *value;
            }
        } else {
            return Fail(number, QStringLiteral("「@%1」は知らない指定です。").arg(directive.name));
        }
    }

    // Titles and link targets are checked only after all lines are read, because a link may point
    // to a later topic.
    for (qsizetype t = 0; t < topics_.size(); ++t) {
        THelpTopic& topic = topics_[t];
        if (topic.title.isEmpty())
            return Fail(linkLines[t], QStringLiteral("トピック「%1」に @title がありません。").arg(topic.id));
        // Blank lines at either end of a body are dropped; blank lines inside it stay, since they
        // part paragraphs.
        while (!topic.body.isEmpty() && topic.body.last().trimmed().isEmpty())
            topic.body.removeLast();
        while (!topic.body.isEmpty() && topic.body.first().trimmed().isEmpty())
            topic.body.removeFirst();
        // Body line numbers are not kept, so a broken link is reported at its topic's @topic line.
        for (const QString& line : topic.body)
            for (const TLink& link : Links(line))
                if (!ids.contains(link.target))
                    return Fail(linkLines[t],
                                QStringLiteral("トピック「%1」のリンク先「%2」がありません。").arg(topic.id, link.target));
    }
    // A document for which Contents() finds nothing is refused, reported as a missing ContentsId
    // topic.
    if (!Contents())
        return Fail(0, QStringLiteral("目次のトピック「%1」がありません。").arg(ContentsId));
    return true;
}

// Ids are unique after Parse, so the first match is the only one.
const THelpTopic* THelpDocument::Topic(const QString& id) const {
    for (const THelpTopic& topic : topics_)
        if (topic.id == id)
            return &topic;
    return nullptr;
}

// Parse allows each context number in one topic only, so at most one topic matches.
const THelpTopic* THelpDocument::TopicOfContext(int context) const {
    for (const THelpTopic& topic : topics_)
        if (topic.contexts.contains(context))
            return &topic;
    return nullptr;
}

// begin and end span the whole "[[...]]" in the line, in order and without overlap; text is empty
// both without "|" and for "[[a|]]".
QList<THelpDocument::TLink> THelpDocument::Links(const QString& line) {
    QList<TLink> links;
    auto matches = kLinkPattern.globalMatch(line);
    while (matches.hasNext()) {
        const auto match = matches.next();
        links << TLink{match.captured(1), match.captured(2), match.capturedStart(), match.capturedEnd()};
    }
    return links;
}

// Falls back from the link's own text to the target's title, then to the bare id.
QString THelpDocument::LinkText(const TLink& link) const {
    if (!link.text.isEmpty())
        return link.text;
    const THelpTopic* target = Topic(link.target);
    return target ? target->title : link.target;
}

// Each link is replaced by its LinkText, keeping the words around it: "See [[intro]]." with intro
// titled "Start" gives "See Start.".
QString THelpDocument::PlainText(const THelpTopic& topic) const {
    QStringList out;
    for (const QString& line : topic.body) {
        QString plain;
        qsizetype pos = 0;
        for (const TLink& link : Links(line)) {
            plain += line.mid(pos, link.begin - pos) + LinkText(link);
            pos = link.end;
        }
        out << plain + line.mid(pos);
    }
    return out.join(u'\n');
}

// A topic matches when every word of the query appears, case-insensitively; title matches come
// first, then text-only matches, each in file order. An empty query puts every topic in byTitle.
QList<const THelpTopic*> THelpDocument::Search(const QString& query) const {
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    auto holdsAll = [&](const QString& text) {
        for (const QString& word : words)
            if (!text.contains(word, Qt::CaseInsensitive))
                return false;
        return true;
    };
    QList<const THelpTopic*> byTitle;
    QList<const THelpTopic*> byText;
    for (const THelpTopic& topic : topics_) {
        if (holdsAll(topic.title))
            byTitle << &topic;
        else if (holdsAll(topic.title + u'\n' + PlainText(topic)))
            byText << &topic;
    }
    return byTitle + byText;
}

// Text and link words are escaped; the target id is not, but kLinkPattern allows only letters,
// digits, "_" and "-" in it.
QString THelpDocument::LineHtml(const QString& line) const {
    QString html;
    qsizetype pos = 0;
    for (const TLink& link : Links(line)) {
        html += line.mid(pos, link.begin - pos).toHtmlEscaped();
        html += QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(link.target, LinkText(link).toHtmlEscaped());
        pos = link.end;
    }
    return html + line.mid(pos).toHtmlEscaped();
}

// Blank lines part paragraphs; lines starting with "- " form a list.
QString THelpDocument::Html(const THelpTopic& topic) const {
    // Lines "a", "b", "- x", "c" give <p>a<br>b</p><ul><li>x</li></ul><p>c</p>: a change of kind
    // or a blank line closes the block.
    QString html = QStringLiteral("<h2>%1</h2>").arg(topic.title.toHtmlEscaped());
    QStringList paragraph;
    QStringList items;
    auto flush = [&] {
        if (!paragraph.isEmpty())
            html += QStringLiteral("<p>%1</p>").arg(paragraph.join(QStringLiteral("<br>")));
        if (!items.isEmpty())
            html += QStringLiteral("<ul><li>%1</li></ul>").arg(items.join(QStringLiteral("</li><li>")));
        paragraph.clear();
        items.clear();
    };
    for (const QString& line : topic.body) {
        if (line.trimmed().isEmpty()) {
            flush();
        } else if (line.startsWith(QStringLiteral("- "))) {
            if (!paragraph.isEmpty())
                flush();
            items << LineHtml(line.mid(2));
        } else {
            if (!items.isEmpty())
                flush();
            paragraph << LineHtml(line);
        }
    }
    // Emits the last block, which no blank line has closed.
    flush();
    return html;
}
