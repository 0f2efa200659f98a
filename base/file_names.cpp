/*
 * Converts file names between bytes and QString without loss. Valid UTF-8 decodes as usual, and
 * each byte outside a valid sequence becomes U+DC80 to U+DCFF; EncodeFileName turns those back
 * into the original byte, so any name survives the round trip through Qt. The other helpers wrap
 * stat, realpath, getcwd and readlink, using this encoding on the way in and out.
 */
#include "base/file_names.h"

#include <QCoreApplication>
#include <QDir>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only bytes 0x80 to 0xFF are ever escaped, since bytes below 0x80 are always valid.
constexpr char16_t kEscapeBase = 0xDC00;  // + a byte from 0x80 to 0xFF
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none
// (a stray byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
int ValidSequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the range of the second byte
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences begin at
    // 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A second byte of at least 0xA0 after 0xE0, or 0x90 after 0xF0, rules out overlong forms.
        // At most 0x9F after 0xED rules out surrogates, and at most 0x8F after 0xF4 keeps the
        // value within U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is checked before any byte is read, so a sequence cut short at the end gives 0.
    if (i + length > bytes.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (!IsContinuation(at(i + k)))
            return 0;
    return length;
}

// For U+00E9, the first byte is 0xC0 | (0xE9 >> 6) = 0xC3 and the second is 0x80 | (0xE9 & 0x3F) =
// 0xA9.
void AppendUtf8(QByteArray& out, char32_t c) {
    const auto byte = [&](unsigned value) { out.append(static_cast<char>(value)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

}  // namespace

QString DecodeFileName(const QByteArray& bytes) {
    QString name;
    qsizetype run = 0;  // start of the valid UTF-8 not yet decoded
    // Each stretch of valid bytes is decoded in one fromUtf8 call, up to the next bad byte.
    const auto decodeRun = [&](qsizetype end) { name.append(QString::fromUtf8(bytes.constData() + run, end - run)); };
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
        } else if (const int length = ValidSequenceLength(bytes, i)) {
            i += length;
        } else {
            decodeRun(i);
            name.append(QChar(static_cast<char16_t>(kEscapeBase + lead)));
            // For "a\xFFb", "a" is decoded, U+DCFF is appended, run becomes 2, and "b" is decoded
            // at the end.
            run = ++i;
        }
    }
    // run moves past 0 only after an escape, so 0 means every byte was valid.
    if (run == 0)
        return QString::fromUtf8(bytes);  // the usual case: the whole name is valid
    decodeRun(bytes.size());
    return name;
}

QByteArray EncodeFileName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // A proper surrogate pair becomes one four-byte sequence.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes.append(static_cast<char>(unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(bytes, kReplacement);  // no file name holds it
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

bool FileNameExists(const QString& name) {
    struct stat info {};
    return ::stat(EncodeFileName(name).constData(), &info) == 0;
}

bool FolderExists(const QString& name) {
    struct stat info {};
    return ::stat(EncodeFileName(name).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString CanonicalFileName(const QString& name) {
    if (name.isEmpty())
        return {};
    // realpath allocates the result itself, and unique_ptr frees it; a failure, such as a missing
    // file, gives an empty string.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(EncodeFileName(name).constData(), nullptr),
                                                               &std::free);
    return resolved ? DecodeFileName(QByteArray(resolved.get())) : QString();
}

QString CurrentFolderName() {
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? DecodeFileName(QByteArray(folder.get())) : QString();
}

QString ProgramFolder() {
    QByteArray path(PATH_MAX, '\0');
    // readlink does not add a terminating null, and a length that fills the buffer may be cut off,
    // so that case falls back to Qt's application folder.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), static_cast<std::size_t>(path.size()));
    if (length <= 0 || length >= path.size())
        return QCoreApplication::applicationDirPath();
    path.truncate(length);
    return ParentFolder(DecodeFileName(path));
}

QString ParentFolder(const QString& name) {
    // "/a/b" gives "/a", while "/a" and a name without any slash both give "/".
    const qsizetype cut = name.lastIndexOf(u'/');
    return cut > 0 ? name.left(cut) : QStringLiteral("/");
}

QString AbsoluteFileName(const QString& name) {
    if (name.startsWith(u'/'))
        return QDir::cleanPath(name);
    // A relative name is joined to the current folder, and cleanPath removes "." and ".." parts
    // and doubled slashes.
    return QDir::cleanPath(CurrentFolderName() + u'/' + name);
}
