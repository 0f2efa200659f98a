/*
 * Checks TIniFile through its public reads and writes against a real STATE.INI in a fresh
 * temporary folder. The table of integer texts fixes the parsing rule. The file tests show how
 * names match and how a write rewrites only the lines it must, keeping comments, line ends and
 * byte-order marks. Writes go through a temporary beside the target, so readers see the old or the
 * new contents whole. InterruptedWrite injects failures to show that a refused or cut-off write
 * raises EIniFileException and leaves the old file and no temporary. Further cases cover
 * read-only, special, oversized and folder targets, permissions, umask and symbolic links.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "errors/exceptions.h"
#include "toolkit/ini_file.h"
#include "tests/support/interrupted_write.h"

namespace {

// One row of the integer table: the raw value text and what ParseIniInteger must return for it,
// with kDefault meaning the text is refused.
struct IntegerCase {
    const char* text;
    std::int32_t expected;
};

// Every value reads with a default no case can produce, so that a fallback shows.
constexpr std::int32_t kDefault = -99;

// The rows show the accepted forms. Leading spaces are allowed but a leading tab is not. A sign is
// allowed on decimals only, so -$10, +$10 and -0x10 fall back. Hex is marked by $, x, X, 0x or 0X.
// Trailing blanks, inner blanks, decimal points, exponents and bad digits fall back. Hex takes up
// to 32 bits and wraps into int32, so $FFFFFFFF is -1 and $80000000 is the lowest value.
// $100000000 overflows, while extra leading zeros as in $0000000001 don't count. Decimals must fit
// int32, and the lowest is written as -2147483647 - 1 because 2147483648 is no int literal.
const IntegerCase kIntegerCases[] = {
    {"abc", kDefault},
    {"", kDefault},
    {"12px", kDefault},
    {"-$10", kDefault},
    {"$40", 64},
    {"0x40", 64},
    {"x40", 64},
    {"X40", 64},
    {"0X40", 64},
    {"-8", -8},
    {"2147483648", kDefault},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"-2147483649", kDefault},
    {"$FFFFFFFF", -1},
    {"$ffffffff", -1},
    {"$7fffffff", 2147483647},
    {"$80000000", -2147483647 - 1},
    {"$100000000", kDefault},
    {"$0000000001", 1},
    {"$", kDefault},
    {"0x", kDefault},
    {"x", kDefault},
    {"+5", 5},
    {"+", kDefault},
    {"-", kDefault},
    {"   42", 42},
    {"42 ", kDefault},
    {"4 2", kDefault},
    {"007", 7},
    {"0", 0},
    {"-0", 0},
    {"+$10", kDefault},
    {"-0x10", kDefault},
    {"$1G", kDefault},
    {"0x1f", 31},
    {"\t5", kDefault},
    {"99999999999999999999", kDefault},
    {"1e3", kDefault},
    {"12.0", kDefault},
};

TEST(IniIntegerRule, ReadsEveryCaseOfTheTable) {
    // Each failure message carries the row's text, so a failing row is named.
    for (const IntegerCase& c : kIntegerCases)
        EXPECT_EQ(ParseIniInteger(QByteArray(c.text), kDefault), c.expected) << "value \"" << c.text << "\"";
}

// Each test gets its own empty temporary folder, removed with the fixture. SetUp stops the test if
// the folder couldn't be made. The helpers touch STATE.INI directly, bypassing TIniFile.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path() const { return dir_.filePath("STATE.INI"); }

    void WriteFile(const QByteArray& contents) const {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes at the end of the helper, so the contents are on disk before a TIniFile
        // opens the path.
        file.write(contents);
    }

    QByteArray ReadFile() const {
        QFile file(Path());
        // A file that can't be opened reads as the marker <missing>, which no expected contents
        // equal, so the test fails on the comparison instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Hidden is included so dot-named temporaries beside the file show up. System is not, so a
    // FIFO needs the wider listing used in the read-only test.
    QStringList FolderEntries() const { return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    QTemporaryDir dir_;
};

// File values go through the same rule as the table, with extra steps. Blanks around a value are
// trimmed first, so " $40 " reads 64 although "42 " is refused in the table. Surrounding double
// quotes are removed, so "0x40" reads 64. An empty value, an absent key or an absent section gives
// the default.
TEST_F(IniFileTest, IntegersGoThroughTheRuleFromTheFile) {
    WriteFile("[WINDOWS]\nTOP=-$10\nLEFT = $40 \nHEIGHT=\nWIDTH=\"0x40\"\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "TOP", 3), 3);
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "LEFT", 3), 64);
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "HEIGHT", 300), 300);
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "WIDTH", 400), 64);
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "MISSING", 9), 9);
    EXPECT_EQ(ini.ReadInteger("NOSECTION", "TOP", 9), 9);
}

// A missing file only gives defaults: the folder stays empty, so neither construction nor reading
// creates the file.
TEST_F(IniFileTest, MissingFileGivesDefaultsAndOpeningTouchesNothing) {
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("DIRECTORY", "DIRECTORY", "/start"), "/start");
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "TOP", 0), 0);
    EXPECT_TRUE(FolderEntries().isEmpty());
}

// A lower-case section and key match upper-case names, and an existing empty value reads as empty,
// not as the default.
TEST_F(IniFileTest, NamesMatchIgnoringCaseAndEmptyValueIsAValue) {
    WriteFile("[windows]\ntop=12\n[Directory]\nDirectory=\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "TOP", 0), 12);
    EXPECT_EQ(ini.ReadString("DIRECTORY", "DIRECTORY", "/start"), "");
}

// A new file lists sections in the order they were first written and keys in writing order, as
// NAME=value lines ending in LF.
TEST_F(IniFileTest, CreatedFileHasSectionsAndKeysInWritingOrder) {
    TIniFile ini(Path());
    ini.WriteInteger("WINDOWS", "TOP", 80);
    ini.WriteInteger("WINDOWS", "LEFT", 120);
    ini.WriteInteger("WINDOWS", "HEIGHT", 480);
    ini.WriteInteger("WINDOWS", "WIDTH", 640);
    ini.WriteString("DIRECTORY", "DIRECTORY", "/photos");
    EXPECT_EQ(ReadFile(), "[WINDOWS]\nTOP=80\nLEFT=120\nHEIGHT=480\nWIDTH=640\n[DIRECTORY]\nDIRECTORY=/photos\n");
    EXPECT_EQ(FolderEntries(), QStringList{"STATE.INI"});  // no temporary file left over
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
    const QByteArray before =
        "; written by hand\n"
        "[Other]\n"
        "Key = kept value \n"
        "\n"
        "[windows]\n"
        "  Top = 5\n"
        "# note\n"
        "Extra=1\n"
        "\n"
        "[Tail]\n"
        "X=y\n";
    WriteFile(before);
    TIniFile ini(Path());
    // The existing [windows] section is reused in its own spelling. Its Top line is rewritten as
    // TOP=-8 without its leading blanks. The new LEFT goes right after the section's last key
    // line, Extra=1, ahead of the blank line. A new section goes at the end of the file, and every
    // other line stays byte for byte.
    ini.WriteInteger("WINDOWS", "TOP", -8);
    ini.WriteInteger("WINDOWS", "LEFT", 64);
    ini.WriteString("DIRECTORY", "DIRECTORY", "/a");
    EXPECT_EQ(ReadFile(),
              "; written by hand\n"
              "[Other]\n"
              "Key = kept value \n"
              "\n"
              "[windows]\n"
              "TOP=-8\n"
              "# note\n"
              "Extra=1\n"
              "LEFT=64\n"
              "\n"
              "[Tail]\n"
              "X=y\n"
              "[DIRECTORY]\n"
              "DIRECTORY=/a\n");
    // The untouched line still reads with its blanks trimmed, and the key matches
    // case-insensitively.
    EXPECT_EQ(ini.ReadString("Other", "key", ""), "kept value");
}

// A file ending its lines with CR LF gets CR LF on the added line too.
TEST_F(IniFileTest, CrLfFileStaysCrLf) {
    WriteFile("[WINDOWS]\r\nTOP=1\r\n");
    TIniFile ini(Path());
    ini.WriteInteger("WINDOWS", "LEFT", 2);
    EXPECT_EQ(ReadFile(), "[WINDOWS]\r\nTOP=1\r\nLEFT=2\r\n");
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "TOP", 0), 1);
}

// Editors write byte-order marks and old Mac line ends; both are read, and a
// write keeps them, so the file never gains a second section of the same name.
TEST_F(IniFileTest, ByteOrderMarkAndEveryLineEndAreReadAndKept) {
    // In the CR-only case LEFT lands right after TOP, ahead of the ;note comment, because that is
    // the section's last key line. In the mixed case each kept line keeps its own end. The added
    // line, and the end supplied to the unterminated ;b, are CR LF like the file's first line.
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;  // after writing TOP=7 and LEFT=8
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[WINDOWS]\nTOP=1\n", "\xEF\xBB\xBF[WINDOWS]\nTOP=7\nLEFT=8\n"},
        {"byte-order mark, CR LF", "\xEF\xBB\xBF[WINDOWS]\r\nTOP=1\r\n", "\xEF\xBB\xBF[WINDOWS]\r\nTOP=7\r\nLEFT=8\r\n"},
        {"CR only", "[WINDOWS]\rTOP=1\r;note\r", "[WINDOWS]\rTOP=7\rLEFT=8\r;note\r"},
        {"mixed, no end at the end", "[WINDOWS]\r\nTOP=1\r;a\n;b", "[WINDOWS]\r\nTOP=7\rLEFT=8\r\n;a\n;b\r\n"},
    };
    // The fixture file is rewritten and a fresh TIniFile reads it for each case, so nothing
    // carries over between cases.
    for (const auto& c : cases) {
        WriteFile(c.before);
        TIniFile ini(Path());
        EXPECT_EQ(ini.ReadInteger("WINDOWS", "TOP", 0), 1) << c.name;
        ini.WriteValues({{"WINDOWS", "TOP", "7"}, {"WINDOWS", "LEFT", "8"}});
        EXPECT_EQ(ReadFile(), c.after) << c.name;
    }
}

// Several values go in one replacement: whoever reads the file (another copy
// of the program, a crash) sees all of them or none.
TEST_F(IniFileTest, ValuesWrittenTogetherAreOneReplacement) {
    WriteFile("[S]\nA=1\n");
    int replacements = 0;
    // The callback receives the temporary's path and returns false, failing the replacement as a
    // power cut would. It counts how many replacements are tried.
    const auto powerCut = InterruptedWrite([&](const QString&) {
        ++replacements;
        return false;
    });
    EXPECT_THROW(TIniFile(Path(), powerCut).WriteValues({{"S", "A", "2"}, {"S", "B", "3"}, {"T", "C", "4"}}),
                 EIniFileException);
    // One attempt for three values across two sections shows they went through a single
    // replacement.
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(ReadFile(), "[S]\nA=1\n");
    // The line break in B refuses the whole call, so the valid A=2 isn't written either.
    EXPECT_THROW(TIniFile(Path()).WriteValues({{"S", "A", "2"}, {"S", "B", "x\ny"}}), EIniFileException);
    EXPECT_EQ(ReadFile(), "[S]\nA=1\n");
    TIniFile(Path()).WriteValues({{"S", "A", "2"}, {"S", "B", "3"}, {"T", "C", "4"}});
    // B joins S after A, and the new section T goes at the end.
    EXPECT_EQ(ReadFile(), "[S]\nA=2\nB=3\n[T]\nC=4\n");
}

TEST_F(IniFileTest, StaleTemporariesOfOursAreRemovedByTheNextWrite) {
    const auto make = [&](const QString& name, int ageSeconds) {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[S]\nA=half");
        file.flush();
        // Back-dating the modification time is what makes a temporary stale. Each age is in
        // seconds before now.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    };
    make(".STATE.INI.aB3xYz", 120);   // ours, left by a crash
    make(".STATE.INI.Qw7Er2", 5);     // ours, perhaps being written right now
    make(".STATE.INI.notours", 120);  // not our pattern
    make(".OTHER.INI.aB3xYz", 120);   // another file's
    make("STATE.INI.aB3xYz", 120);
    TIniFile(Path()).WriteInteger("S", "A", 1);
    // Only .STATE.INI.aB3xYz is gone: it matches this file's temporaries and is old. The 5-second
    // one may belong to a write in progress. The others differ in suffix, in file name or in the
    // leading dot.
    EXPECT_EQ(FolderEntries(),
              (QStringList{".OTHER.INI.aB3xYz", ".STATE.INI.notours", ".STATE.INI.Qw7Er2", "STATE.INI", "STATE.INI.aB3xYz"}));
}

// The user's "do not touch" (chmod 444) holds even for root; a FIFO or a
// device in the file's place reads as missing without blocking and is never
// replaced by a regular file.
TEST_F(IniFileTest, ReadOnlyFilesAndSpecialFilesAreNeverReplaced) {
    WriteFile("[S]\nA=1\n");
    // Only the file is made read-only. The folder stays writable, so replacing the file by rename
    // would still work, and the refusal must come from the file's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0444), 0);
    EXPECT_EQ(TIniFile(Path()).ReadInteger("S", "A", 0), 1);
    EXPECT_THROW(TIniFile(Path()).WriteInteger("S", "A", 2), EIniFileException);
    EXPECT_EQ(ReadFile(), "[S]\nA=1\n");
    ASSERT_TRUE(QFile::remove(Path()));

    ASSERT_EQ(::mkfifo(QFile::encodeName(Path()).constData(), 0600), 0);
    EXPECT_EQ(TIniFile(Path()).ReadInteger("S", "A", 9), 9);  // would block forever if opened plainly
    EXPECT_THROW(TIniFile(Path()).WriteInteger("S", "A", 2), EIniFileException);
    // lstat reports the entry itself; it is still a FIFO, so the failed write didn't put a regular
    // file in its place.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(Path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // System is needed for QDir to list a FIFO; the listing shows no temporary left beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"STATE.INI"});

    // A character device reads as missing too, giving the default instead of reading the device's
    // endless bytes.
    const TIniFile device(QStringLiteral("/dev/zero"));
    EXPECT_EQ(device.ReadInteger("S", "A", 9), 9);
}

// Each value is written and read back through the same object. Blanks at both ends, either kind of
// quote including an unmatched one, = and ; inside, and non-ASCII text all survive. This holds
// although reads trim blanks and strip surrounding quotes, as the first file test shows.
TEST_F(IniFileTest, ValuesRoundTripIncludingBlanksQuotesAndJapanese) {
    TIniFile ini(Path());
    const QString values[] = {"/写真/旅行 2024", " lead and trail ", "\"quoted\"", "'single'", "a=b;c", "\"half"};
    for (const QString& value : values) {
        ini.WriteString("S", "K", value);
        EXPECT_EQ(ini.ReadString("S", "K", "x"), value);
    }
    ini.WriteString("S", "K", "/写真");
    // The value is stored unescaped, as the bytes QFile::encodeName gives for it.
    EXPECT_TRUE(ReadFile().contains("K=" + QFile::encodeName("/写真") + "\n"));
}

// A stored 5000-byte value is read back as its first 2047 bytes.
TEST_F(IniFileTest, LongValuesAreCutTo2047Bytes) {
    const QByteArray longValue(5000, 'a');
    WriteFile("[S]\nK=" + longValue + "\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadBytes("S", "K", ""), QByteArray(2047, 'a'));
}

// Written raw, this value would plant a second [S] section with its own K. Instead the write is
// refused and the file is unchanged.
TEST_F(IniFileTest, ValueWithLineBreakIsRefusedAndFileKept) {
    WriteFile("[S]\nK=old\n");
    TIniFile ini(Path());
    EXPECT_THROW(ini.WriteString("S", "K", "x\n[S]\nK=planted"), EIniFileException);
    EXPECT_EQ(ReadFile(), "[S]\nK=old\n");
}

TEST_F(IniFileTest, FailedWriteRaisesWithPathAndKeepsOldFile) {
    WriteFile("[S]\nK=old\n");
    TIniFile ini(Path(), InterruptedWrite([](const QString&) { return false; }));
    try {
        ini.WriteString("S", "K", "new");
        FAIL() << "no error raised";
    } catch (const EIniFileException& e) {
        // The message is the target's path followed by a fixed text.
        EXPECT_EQ(e.Message(), Path() + " に書き込めません");
    }
    EXPECT_EQ(ReadFile(), "[S]\nK=old\n");
    EXPECT_EQ(FolderEntries(), QStringList{"STATE.INI"});
}

TEST_F(IniFileTest, TheOldFileIsWholeWhileTheNewOneIsHalfWritten) {
    WriteFile("[S]\nK=old\n");
    QByteArray seenDuringWrite;
    // The callback runs while the temporary exists and before it replaces the target, so reading
    // the target then must give the old contents whole. The temporary must sit in the target's
    // folder, so the final rename stays on one file system.
    TIniFile(Path(), InterruptedWrite([&](const QString& temporary) {
        EXPECT_TRUE(QFileInfo(temporary).absolutePath() == QFileInfo(Path()).absolutePath());
        seenDuringWrite = ReadFile();
        return true;
    })).WriteString("S", "K", "new");
    EXPECT_EQ(seenDuringWrite, "[S]\nK=old\n");
    EXPECT_EQ(ReadFile(), "[S]\nK=new\n");
}

TEST_F(IniFileTest, ExistingPermissionsAreKept) {
    WriteFile("[S]\nK=old\n");
    // 0604 is a mode no common umask yields, so finding it again shows the replacement takes the
    // old file's mode.
    ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    TIniFile(Path()).WriteString("S", "K", "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// A new file gets what the user's umask allows, as any file the user creates.
TEST_F(IniFileTest, NewFilesFollowTheUmask) {
    const struct {
        mode_t umask;
        mode_t expected;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        // Removes the previous case's file so each case creates it anew; on the first pass there
        // is nothing to remove.
        ASSERT_TRUE(QFile::remove(Path()) || !QFile::exists(Path()));
        // umask is process-wide, so the old mask is restored right after the write.
        const mode_t saved = ::umask(c.umask);
        TIniFile(Path()).WriteString("S", "K", "new");
        ::umask(saved);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected) << std::oct << "umask " << c.umask;
    }
}

TEST_F(IniFileTest, ATargetThatIsAFolderCannotBeWritten) {
    // A folder at the path reads as missing and can't be replaced; it stays the folder's only
    // entry.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("STATE.INI"));
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "TOP", 5), 5);
    EXPECT_THROW(ini.WriteInteger("WINDOWS", "TOP", 1), EIniFileException);
    EXPECT_EQ(FolderEntries(), QStringList{"STATE.INI"});
}

TEST_F(IniFileTest, OversizedFileReadsAsDefaultsAndIsNotReplaced) {
    // The 8 bytes of "[S]\nK=1\n" plus MaxFileBytes of padding put the file over the limit. Even
    // its first key isn't read, the write refuses, and the unchanged size shows the file was left
    // alone.
    WriteFile("[S]\nK=1\n" + QByteArray(TIniFile::MaxFileBytes, ';'));
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "K", 9), 9);
    EXPECT_THROW(ini.WriteInteger("S", "K", 2), EIniFileException);
    EXPECT_EQ(QFileInfo(Path()).size(), TIniFile::MaxFileBytes + 8);
}

}  // namespace

namespace {

TEST(IniFileLink, WritingThroughALinkReplacesTheFileItNames) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.ini");
    const QString link = dir.filePath("STATE.INI");
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[S]\nK=old\n");
    }
    ASSERT_TRUE(QFile::link(real, link));
    TIniFile(link).WriteString("S", "K", "new");
    // The link stays a link and the file it names gets the new contents, so the write replaced the
    // link's target rather than the link itself.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[S]\nK=new\n");
}

}  // namespace
