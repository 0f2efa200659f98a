// File names that are not UTF-8 keep their bytes through the program's text.
#include <gtest/gtest.h>

#include "base/file_names.h"

namespace {

struct NameCase {
    const char* label;
    QByteArray bytes;
    QString text;  // what the program keeps
};

TEST(FileNames, EveryNameTurnsBackIntoItsBytesAndValidOnesReadAsUtf8) {
    const auto escaped = [](std::initializer_list<char16_t> units) {
        QString text;
        for (char16_t unit : units)
            text.append(QChar(unit));
        return text;
    };
    const NameCase cases[] = {
        {"ascii", "p000.jpg", "p000.jpg"},
        {"Japanese UTF-8", "写真 1.jpg", QString::fromUtf8("写真 1.jpg")},
        {"outside the BMP", "\xF0\x9F\x93\xB7.jpg", QString::fromUtf8("\xF0\x9F\x93\xB7.jpg")},
        {"Shift_JIS", "\x83\x65\x83\x58\x83\x67.jpg",
         escaped({0xDC83, u'e', 0xDC83, u'X', 0xDC83, u'g', u'.', u'j', u'p', u'g'})},
        {"Latin-1", "caf\xE9.jpg", escaped({u'c', u'a', u'f', 0xDCE9, u'.', u'j', u'p', u'g'})},
        {"cut short", "a\xE3\x81", escaped({u'a', 0xDCE3, 0xDC81})},
        {"overlong", "\xC0\xAF", escaped({0xDCC0, 0xDCAF})},
        {"surrogate in UTF-8", "\xED\xA0\x80", escaped({0xDCED, 0xDCA0, 0xDC80})},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", escaped({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"stray continuation", "\x80x", escaped({0xDC80, u'x'})},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString text = DecodeFileName(c.bytes);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(EncodeFileName(text), c.bytes);
    }
    // Text that no name decodes to still gives bytes: a lone high surrogate
    // becomes the replacement character.
    EXPECT_EQ(EncodeFileName(escaped({u'a', 0xD800})), QByteArray("a\xEF\xBF\xBD"));
}

}  // namespace
