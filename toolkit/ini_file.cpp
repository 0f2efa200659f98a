#include "toolkit/ini_file.h"

#include <QDir>
#include <QList>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/exceptions.h"
#include "base/file_names.h"
#include "base/system_call.h"

// ---------------------------------------------------------------------------
// Integer rule

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits from pos to the end, nothing else; nullopt when empty, not all
// digits of the base, or above limit.
std::optional<std::uint64_t> ParseDigits(const QByteArray& text, qsizetype pos, int base, std::uint64_t limit) {
    if (pos >= text.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = HexDigit(text[pos]);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

}  // namespace

std::int32_t ParseIniInteger(const QByteArray& text, std::int32_t fallback) {
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    const QByteArray rest = text.mid(pos);
    if (rest.startsWith('$') || rest.startsWith('x') || rest.startsWith('X') || rest.startsWith("0x") ||
        rest.startsWith("0X")) {
        const qsizetype digits = rest.startsWith('0') ? 2 : 1;
        const auto value = ParseDigits(rest, digits, 16, 0xFFFFFFFFull);
        return value ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)) : fallback;
    }
    const bool negative = rest.startsWith('-');
    const qsizetype digits = (negative || rest.startsWith('+')) ? 1 : 0;
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    const auto value = ParseDigits(rest, digits, 10, limit);
    if (!value)
        return fallback;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value));
}

// ---------------------------------------------------------------------------
// Profile format

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

QByteArray TrimBlanks(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool SameName(const QByteArray& a, const QByteArray& b) { return qstricmp(a.constData(), b.constData()) == 0; }

// The file split into lines, each with its own line end ("\n", "\r\n" or a
// lone "\r"), so that lines we do not touch are written back byte for byte.
// A leading UTF-8 byte-order mark, as some editors write, is kept aside.
struct TProfileText {
    QByteArray bom;
    QList<QByteArray> lines;
    QList<QByteArray> ends;

    static TProfileText Parse(QByteArray contents) {
        TProfileText text;
        if (contents.startsWith(kBom)) {
            text.bom = kBom;
            contents.remove(0, kBom.size());
        }
        qsizetype begin = 0;
        while (begin < contents.size()) {
            qsizetype end = begin;
            while (end < contents.size() && contents[end] != '\n' && contents[end] != '\r')
                ++end;
            qsizetype next = end;
            if (next < contents.size())
                next += (contents[next] == '\r' && next + 1 < contents.size() && contents[next + 1] == '\n') ? 2 : 1;
            text.lines << contents.mid(begin, end - begin);
            text.ends << contents.mid(end, next - end);
            begin = next;
        }
        return text;
    }

    QByteArray Join() const {
        QByteArray out = bom;
        for (qsizetype i = 0; i < lines.size(); ++i)
            out += lines[i] + (ends[i].isEmpty() ? Ending() : ends[i]);
        return out;
    }

    // The end of the file's first line, for lines we add.
    QByteArray Ending() const { return ends.isEmpty() || ends.first().isEmpty() ? QByteArray("\n") : ends.first(); }

    void Insert(qsizetype at, const QByteArray& line) {
        lines.insert(at, line);
        ends.insert(at, Ending());
    }

    static inline const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
};

std::optional<QByteArray> SectionName(const QByteArray& line) {
    const QByteArray trimmed = TrimBlanks(line);
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return TrimBlanks(trimmed.mid(1, close - 1));
}

struct TKeyLine {
    QByteArray key;
    QByteArray value;
};

std::optional<TKeyLine> KeyLine(const QByteArray& line) {
    const QByteArray trimmed = TrimBlanks(line);
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#') || trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf('=');
    if (equals <= 0)
        return std::nullopt;
    const QByteArray key = TrimBlanks(trimmed.left(equals));
    if (key.isEmpty())
        return std::nullopt;
    QByteArray value = TrimBlanks(trimmed.mid(equals + 1));
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return TKeyLine{key, value};
}

// Where a key is, or where it would go.
struct TLocation {
    std::optional<qsizetype> keyLine;      // the key's line
    std::optional<qsizetype> insertAfter;  // last line of the first matching section with content
};

TLocation Locate(const TProfileText& text, const QByteArray& section, const QByteArray& key) {
    TLocation where;
    bool inSection = false;
    bool firstSection = false;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QByteArray& line = text.lines[i];
        if (const auto name = SectionName(line)) {
            inSection = SameName(*name, section);
            firstSection = inSection && !where.insertAfter;
            if (firstSection)
                where.insertAfter = i;
            continue;
        }
        if (!inSection)
            continue;
        const auto entry = KeyLine(line);
        if (!entry)
            continue;
        if (firstSection)
            where.insertAfter = i;
        if (SameName(entry->key, key)) {
            where.keyLine = i;
            return where;
        }
    }
    return where;
}

// Reads to the end; false on an error or past the size limit.
bool ReadAll(int fd, QByteArray& contents) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        contents.append(buffer, got);
        if (contents.size() > TIniFile::MaxFileBytes)
            return false;
    }
}

enum class TReadResult { Ok, Missing, Failed };

// Only a regular file is a state file. It is opened without blocking and
// checked before reading, so a FIFO or a device in its place cannot hang the
// program; anything but a regular file counts as missing.
TReadResult ReadContents(const QString& fileName, QByteArray& contents) {
    const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? TReadResult::Missing : TReadResult::Failed;
    struct stat st {};
    TReadResult result = TReadResult::Ok;
    if (::fstat(fd, &st) != 0)
        result = TReadResult::Failed;
    else if (!S_ISREG(st.st_mode))
        result = TReadResult::Missing;
    else if (st.st_size > TIniFile::MaxFileBytes)
        result = TReadResult::Failed;
    else
        result = ReadAll(fd, contents) ? TReadResult::Ok : TReadResult::Failed;
    ::close(fd);
    return result;
}

bool HasLineBreakOrNul(const QByteArray& text) {
    return text.contains('\n') || text.contains('\r') || text.contains('\0');
}

// A value the reader would change (blanks at either end, a pair of quotes
// around it) is written in quotes, so that it reads back unchanged.
QByteArray QuotedIfNeeded(const QByteArray& value) {
    if (value.isEmpty())
        return value;
    const bool blankEnds = IsBlank(value.front()) || IsBlank(value.back());
    const bool quoted = value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
    return (blankEnds || quoted) ? '"' + value + '"' : value;
}


// Owner and group of the old file where we may give them (root, or a group
// of ours); otherwise the new file is ours, with the old permissions.
void KeepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        return;
}

// The rename itself survives a crash only once the folder is on disk too.
void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// ---------------------------------------------------------------------------
// TIniFile

TIniFile::TIniFile(QString fileName, TContentsWriter writer)
    : fileName_(std::move(fileName)), writer_(std::move(writer)) {}

QByteArray TIniFile::ReadBytes(const QByteArray& section, const QByteArray& key, const QByteArray& fallback) const {
    QByteArray contents;
    if (ReadContents(fileName_, contents) != TReadResult::Ok)
        return fallback;
    const TProfileText text = TProfileText::Parse(contents);
    const TLocation where = Locate(text, section, key);
    if (!where.keyLine)
        return fallback;
    return KeyLine(text.lines[*where.keyLine])->value.left(MaxValueBytes);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const {
    const QByteArray missing = QByteArrayLiteral("\n");  // no value can hold a line break
    const QByteArray value = ReadBytes(EncodeFileName(section), EncodeFileName(key), missing);
    return value == missing ? fallback : DecodeFileName(value);
}

std::int32_t TIniFile::ReadInteger(const QString& section, const QString& key, std::int32_t fallback) const {
    return ParseIniInteger(ReadBytes(EncodeFileName(section), EncodeFileName(key), QByteArray()), fallback);
}

void TIniFile::WriteBytes(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    WriteValues({{section, key, value}});
}

namespace {

// A line break would split a value into lines of their own (and could plant
// keys); such names and values cannot be stored.
bool Storable(const TIniValue& v) {
    return !HasLineBreakOrNul(v.section) && !HasLineBreakOrNul(v.key) && !HasLineBreakOrNul(v.value) &&
           !v.section.contains(']') && !v.key.contains('=') && TrimBlanks(v.key) == v.key && !v.key.isEmpty() &&
           TrimBlanks(v.section) == v.section;
}

void SetValue(TProfileText& text, const TIniValue& v) {
    const QByteArray entry = v.key + '=' + QuotedIfNeeded(v.value);
    const TLocation where = Locate(text, v.section, v.key);
    if (where.keyLine) {
        text.lines[*where.keyLine] = entry;
    } else if (where.insertAfter) {
        text.Insert(*where.insertAfter + 1, entry);
    } else {
        text.Insert(text.lines.size(), '[' + v.section + ']');
        text.Insert(text.lines.size(), entry);
    }
}

}  // namespace

void TIniFile::WriteValues(const QList<TIniValue>& values) {
    if (!std::all_of(values.begin(), values.end(), Storable))
        RaiseWriteError();
    QByteArray contents;
    if (ReadContents(fileName_, contents) == TReadResult::Failed)
        RaiseWriteError();  // rewriting would lose what we cannot read
    TProfileText text = TProfileText::Parse(contents);
    for (const TIniValue& value : values)
        SetValue(text, value);
    Replace(text.Join());
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    WriteBytes(EncodeFileName(section), EncodeFileName(key), EncodeFileName(value));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, std::int32_t value) {
    WriteBytes(EncodeFileName(section), EncodeFileName(key), QByteArray::number(value));
}

void TIniFile::RaiseWriteError() const {
    throw EIniFileException(QStringLiteral("%1 に書き込めません").arg(fileName_));
}

namespace {

// The absolute name of the file that a save replaces: a link is followed to
// the file it names (one step, as a program writing through it would), and the
// link itself is kept.
QString ReplacedFile(const QString& fileName) {
    const QString absolute = AbsoluteFileName(fileName);
    const QByteArray bytes = EncodeFileName(absolute);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return absolute;
    QByteArray linked(PATH_MAX, '\0');
    const ssize_t length = ::readlink(bytes.constData(), linked.data(), size_t(linked.size()));
    if (length <= 0 || length >= linked.size())
        return absolute;
    linked.truncate(length);
    const QString target = DecodeFileName(linked);
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target);
    return QDir::cleanPath(ParentFolder(absolute) + u'/' + target);
}

// Our temporaries: "." + the file's name + "." + mkstemp's six characters.
bool IsOurTemporary(const QByteArray& name, const QByteArray& fileName) {
    const QByteArray prefix = '.' + fileName + '.';
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Temporaries a crash left behind (ours, regular, older than a minute, so not
// those of a copy of the program writing right now).
void RemoveStaleTemporaries(const QString& folder, const QString& fileName) {
    const QByteArray encodedFolder = EncodeFileName(folder);
    const QByteArray encodedName = EncodeFileName(fileName);
    DIR* dir = ::opendir(encodedFolder.constData());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsOurTemporary(name, encodedName))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > TIniFile::StaleTemporarySeconds)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates a new file from name, whose last six characters ("XXXXXX") become
// letters and digits, with mode less the user's umask (and as the folder's
// default ACL says), so that a new state file gets the permissions any file
// the user creates gets, without changing the process-wide umask.
int CreateTemporary(QByteArray& name, mode_t mode) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype first = name.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (qsizetype i = first; i < name.size(); ++i)
            name[i] = kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A file its user made read-only (no write permission for anyone, which even
// root respects here) or that we may not write is left alone, and so is
// anything that is not a regular file (a FIFO, a device, a folder).
bool MayReplace(const QByteArray& target, const struct stat& old) {
    return S_ISREG(old.st_mode) && (old.st_mode & 0222) != 0 && ::access(target.constData(), W_OK) == 0;
}

}  // namespace

// Writes contents to a temporary file beside the target and renames it over
// the target: readers and a crash see either the old or the new file.
void TIniFile::Replace(const QByteArray& contents) const {
    const QString file = ReplacedFile(fileName_);
    const QString folder = ParentFolder(file);
    const QString name = file.mid(file.lastIndexOf(u'/') + 1);
    const QByteArray target = EncodeFileName(file);
    QByteArray temporary = EncodeFileName(folder + QStringLiteral("/.") + name) + ".XXXXXX";

    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !MayReplace(target, old))
        RaiseWriteError();
    RemoveStaleTemporaries(folder, name);
    // Owner-only until the old file's permissions are copied: nobody else may
    // open the new contents of a private file meanwhile.
    const int fd = CreateTemporary(temporary, exists ? 0600 : 0666);
    if (fd < 0)
        RaiseWriteError();
    bool ok = true;
    if (exists) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        KeepOwner(fd, old);
    }
    ok = ok && (writer_ ? writer_(fd, contents, DecodeFileName(temporary))
                        : WriteAll(fd, contents.constData(), contents.size()));
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        RaiseWriteError();
    }
    SyncFolder(EncodeFileName(folder));
}
