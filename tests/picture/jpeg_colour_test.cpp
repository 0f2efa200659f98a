// A JPEG's embedded ICC profile: its pixels are shown exactly as lcms2
// converts libjpeg's to sRGB, on every path (full size, parts rendered
// straight from the rows, RGB rows for writing out); a profile that is not
// whole and sound leaves them as decoded.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "colour/colour_transforms.h"
#include "drawing/stretch_draw.h"
#include "picture/jpeg_decoder.h"
#include "picture/jpeg_image.h"
#include "picture/jpeg_pixels.h"
#include "tests/support/colour_fixtures.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"

namespace {

// libjpeg's own pixels of the file, upright: what shows without a profile.
QImage Decoded(const QByteArray& jpeg, TJPEGPixelFormat format, int orientation = 1) {
    TBitmapImage image;
    // Goes to the bare decoder rather than through LoadedJpegData, so neither an embedded profile
    // nor an Exif colour space is looked at; these are the pixels a profile is converted from.
    DecodeJPEG(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), static_cast<std::size_t>(jpeg.size()), format,
               image);
    // The orientation is applied here so this picture lines up with the other paths' results,
    // which the test expects upright.
    return TurnedUpright(ToQImage(image), orientation);
}

QImage FullPixels(const QByteArray& jpeg, TJPEGPixelFormat format, const TDecodeContext& context = {}) {
    // The empty argument before the context is the cancel check, so nothing here cancels the
    // decoding.
    const TBitmapImagePtr full = JPEGFullPixels(LoadedJpegData(jpeg), format, {}, context);
    // A null pointer, from a refused or stopped decoding, becomes a null QImage, which compares
    // unequal to any real expected picture.
    return full ? ToQImage(*full) : QImage();
}

QByteArray Photo() {
    // The 161 × 97 picture that most cases start from; the profile or the Exif block is added to
    // these bytes afterward.
    return EncodePhotoJpeg(161, 97, 90, 3);
}

// The RGB rows handed over one at a time, gathered.
class TGatheredRows : public TRgbRows {
public:
    // The third value is not used. The picture is sized from the first two and is filled top to
    // bottom by Row, so Begin must come before any Row.
    void Begin(int width, int height, int) override { image = QImage(width, height, QImage::Format_RGB888); }
    void Row(const std::uint8_t* rgb) override {
        // Copies one tightly packed RGB row of width × 3 bytes (483 for the 161-wide photo) into
        // the next scan line, so the sender must hand over exactly as many rows as Begin
        // announced.
        std::memcpy(image.scanLine(next++), rgb, static_cast<std::size_t>(image.width()) * 3);
    }
    QImage image;
    int next = 0;
};

struct TaggedCase {
    const char* name;
    // A function rather than bytes, so each case builds its profile only when it runs.
    QByteArray (*profile)();
    bool grey;
    TJPEGPixelFormat format;
    int orientation;
    bool byCjpeg;  // embedded by cjpeg -icc, else put in by the test
};

// Lets gtest name the case in its listings and failures instead of dumping its bytes.
void PrintTo(const TaggedCase& c, std::ostream* out) { *out << c.name; }

class TaggedJpeg : public ::testing::TestWithParam<TaggedCase> {
protected:
    // File may have cjpeg write into this directory, so a directory that could not be made stops
    // the case at once.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QByteArray File(const TaggedCase& c) {
        TestJpegOptions grey;
        grey.width = 131;
        grey.height = 97;
        grey.colour = TestJpegColour::Grey;
        // Grey cases use a 131 × 97 grey picture and colour cases use the photo.
        QByteArray jpeg = c.grey ? EncodeTestJpeg(grey) : Photo();
        // Orientation 1 is upright and gets no Exif block. Any other value is written as an APP1
        // block before the profile goes in, so the file carries both.
        if (c.orientation != 1)
            jpeg = WithApp1(jpeg, ExifBlock(c.orientation));
        return c.byCjpeg ? CjpegWithProfile(jpeg, c.profile(), dir_.path()) : WithIccProfile(jpeg, c.profile());
    }
    QTemporaryDir dir_;
};

TEST_P(TaggedJpeg, ShownAsLcmsConvertsLibjpegsPixelsOnEveryPath) {
    const TaggedCase& c = GetParam();
    const QByteArray jpeg = File(c);
    ASSERT_FALSE(jpeg.isEmpty());
    const QImage stored = Decoded(jpeg, c.format, c.orientation);
    const QImage expected = ConvertedByLcms(stored, c.profile());
    ASSERT_FALSE(expected.isNull());
    // Guards the test itself: if the profile's conversion left the pixels unchanged, every path
    // below would pass even with the profile ignored.
    ASSERT_NE(expected, stored);
    const QSize thumbnail(80, 48);
    // Three times the stored size, so the part is cut from an enlargement. For the upright photo
    // that is 483 × 291, and the corner below is the 70 × 50 area at x 413, y 10, against the
    // right edge.
    const QSize enlarged(stored.width() * 3, stored.height() * 3);
    const QRect corner(enlarged.width() - 70, 10, 70, 50);
    TColourTransforms shared;
    // Each path runs once with no transform store in the context and once with a store shared
    // across calls, and both must give the same converted pixels.
    for (TColourTransforms* colours : {static_cast<TColourTransforms*>(nullptr), &shared}) {
        TDecodeContext context;
        context.colours = colours;
        EXPECT_EQ(FullPixels(jpeg, c.format, context), expected);
        // One reduction read from the top-left corner and one part of the enlargement.
        // ScaledByRule applies the same scaling to the expected full picture, so the part must
        // equal that slice pixel for pixel.
        for (const auto& [size, area] : {std::pair{thumbnail, QRect(QPoint(0, 0), thumbnail)}, std::pair{enlarged, corner}}) {
            bool finished = false;
            const QImage part = JPEGRenderPart(LoadedJpegData(jpeg), c.format, size, area, {}, finished, context);
            EXPECT_TRUE(finished);
            EXPECT_EQ(part, ScaledByRule(expected, size, area)) << size.width() << "x" << size.height();
        }
    }
    int bits = 0;
    // Each RGB path is fed a fresh load. Its output is brought to RGB32 before it is compared with
    // the expected picture.
    EXPECT_EQ(JPEGRgbImage(*LoadedJpegData(jpeg), c.format, bits).convertToFormat(QImage::Format_RGB32), expected);
    TGatheredRows rows;
    JPEGRgbRows(*LoadedJpegData(jpeg), c.format, rows);
    EXPECT_EQ(rows.image.convertToFormat(QImage::Format_RGB32), expected);
}

// The first three profiles are written by cjpeg, and the large P3 one needs two APP2 segments. The
// rest are spliced in by the test and cover an Exif turn, the 8-bit palette path and a grey
// profile on a grey picture.
INSTANTIATE_TEST_SUITE_P(
    Profiles, TaggedJpeg,
    ::testing::Values(TaggedCase{"display_p3", DisplayP3Profile, false, TJPEGPixelFormat::jf24Bit, 1, true},
                      TaggedCase{"adobe_rgb", AdobeRgbProfile, false, TJPEGPixelFormat::jf24Bit, 1, true},
                      TaggedCase{"p3_in_two_segments", LargeDisplayP3Profile, false, TJPEGPixelFormat::jf24Bit, 1, true},
                      TaggedCase{"p3_turned", DisplayP3Profile, false, TJPEGPixelFormat::jf24Bit, 6, false},
                      TaggedCase{"p3_8_bit_palette", DisplayP3Profile, false, TJPEGPixelFormat::jf8Bit, 1, false},
                      TaggedCase{"grey_profile", GreyProfile, true, TJPEGPixelFormat::jf24Bit, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Chunks may come in any order; the sequence numbers put them together.
TEST(JpegColour, ChunksAreReassembledInSequenceOrder) {
    const QByteArray profile = LargeDisplayP3Profile();
    // 65519 is the most profile data one APP2 segment holds: 65535, less the 2-byte length, the
    // 12-byte ICC_PROFILE signature and the sequence and count bytes. The assertion makes sure the
    // profile really needs two chunks.
    ASSERT_GT(profile.size(), 65519);
    const QByteArray first = profile.left(65519);
    const QByteArray second = profile.mid(65519);
    // The second chunk is written first, so joining the chunks in file order would give a corrupt
    // profile.
    const QByteArray jpeg = WithApp2Segments(Photo(), {IccChunk(2, 2, second), IccChunk(1, 2, first)});
    const QImage expected = ConvertedByLcms(Decoded(jpeg, TJPEGPixelFormat::jf24Bit), profile);
    EXPECT_EQ(FullPixels(jpeg, TJPEGPixelFormat::jf24Bit), expected);
}

struct BrokenCase {
    const char* name;
    // Builds a damaged file from the sound photo and the sound Display P3 profile; cases that
    // ignore the profile argument put in bytes of their own.
    QByteArray (*file)(const QByteArray& jpeg, const QByteArray& profile);
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

QByteArray Half(const QByteArray& profile, int which) {
    // A which of 1 gives the first half and any other value gives the second. An odd size puts the
    // extra byte in the second half, so 7 bytes split 3 and 4.
    const qsizetype half = profile.size() / 2;
    return which == 1 ? profile.left(half) : profile.mid(half);
}

class BrokenProfile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenProfile, ShowsThePixelsAsDecodedWhileTheSoundFileIsConverted) {
    const QByteArray photo = Photo();
    const QByteArray profile = DisplayP3Profile();
    const QImage stored = Decoded(photo, TJPEGPixelFormat::jf24Bit);
    // The whole profile does change the pixels, so an unchanged result below means the profile was
    // rejected, not that it had no effect.
    ASSERT_NE(FullPixels(WithIccProfile(photo, profile), TJPEGPixelFormat::jf24Bit), stored);
    const QByteArray broken = GetParam().file(photo, profile);
    // Rejection happens at loading: the loaded data carries no profile at all.
    EXPECT_FALSE(LoadedJpegData(broken)->profile);
    EXPECT_EQ(FullPixels(broken, TJPEGPixelFormat::jf24Bit), stored);
    bool finished = false;
    const QSize size(stored.width() / 2, stored.height() / 2);
    EXPECT_EQ(JPEGRenderPart(LoadedJpegData(broken), TJPEGPixelFormat::jf24Bit, size, QRect(QPoint(0, 0), size), {},
                             finished),
              ScaledByRule(stored, size, QRect(QPoint(0, 0), size)));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, BrokenProfile,
    ::testing::Values(
        BrokenCase{"missing_chunk",
                   [](const QByteArray& j, const QByteArray& p) {
                       // The count says two chunks, but only the first is present.
                       return WithApp2Segments(j, {IccChunk(1, 2, Half(p, 1))});
                   }},
        BrokenCase{"repeated_chunk",
                   [](const QByteArray& j, const QByteArray& p) {
                       // Chunk 1 appears twice, and the set must be refused even though chunk 2 is
                       // present.
                       return WithApp2Segments(
                           j, {IccChunk(1, 2, Half(p, 1)), IccChunk(1, 2, Half(p, 1)), IccChunk(2, 2, Half(p, 2))});
                   }},
        BrokenCase{"sequence_zero",
                   [](const QByteArray& j, const QByteArray& p) { return WithApp2Segments(j, {IccChunk(0, 1, p)}); }},
        BrokenCase{"sequence_past_count",
                   [](const QByteArray& j, const QByteArray& p) {
                       // Sequence 3 of 2: the numbers must run from 1 up to the count.
                       return WithApp2Segments(j, {IccChunk(1, 2, Half(p, 1)), IccChunk(3, 2, Half(p, 2))});
                   }},
        BrokenCase{"counts_disagree",
                   [](const QByteArray& j, const QByteArray& p) {
                       // The two chunks disagree on the total, 2 against 3.
                       return WithApp2Segments(j, {IccChunk(1, 2, Half(p, 1)), IccChunk(2, 3, Half(p, 2))});
                   }},
        BrokenCase{"cut_short",
                   [](const QByteArray& j, const QByteArray& p) { return WithIccProfile(j, p.left(p.size() - 40)); }},
        BrokenCase{"empty_chunk", [](const QByteArray& j, const QByteArray&) {
                       return WithApp2Segments(j, {IccChunk(1, 1, {})});
                   }},
        BrokenCase{"not_a_profile",
                   [](const QByteArray& j, const QByteArray&) { return WithIccProfile(j, QByteArray(600, 'x')); }},
        // The profile followed by more than any embedded profile needs.
        BrokenCase{"absurd_total",
                   [](const QByteArray& j, const QByteArray& p) {
                       // Chunk 1 carries the whole profile, and 129 more chunks add 129 × 65519 =
                       // 8,451,951 zero bytes. The total must be refused even though the profile
                       // itself is sound.
                       QList<QByteArray> chunks{IccChunk(1, 130, p)};
                       for (int i = 2; i <= 130; ++i)
                           chunks.append(IccChunk(i, 130, QByteArray(65519, '\0')));
                       return WithApp2Segments(j, chunks);
                   }},
        BrokenCase{"grey_profile_on_colour",
                   [](const QByteArray& j, const QByteArray&) { return WithIccProfile(j, GreyProfile()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A camera's JPEG without a profile whose Exif says Adobe RGB (ColorSpace
// uncalibrated or 2, interoperability index "R03") is converted from Adobe
// RGB (1998); anything else Exif says leaves it sRGB, and an embedded profile wins.
TEST(JpegColour, ExifAdobeRgbWithoutAProfileIsConvertedFromAdobeRgb) {
    const QByteArray photo = Photo();
    const QImage stored = Decoded(photo, TJPEGPixelFormat::jf24Bit);
    const QImage fromAdobe = ConvertedByLcms(stored, AdobeRgbProfile());
    const QImage fromP3 = ConvertedByLcms(stored, DisplayP3Profile());
    // Without this check, an Adobe conversion that changed nothing would let every case pass.
    ASSERT_NE(fromAdobe, stored);
    const struct {
        const char* name;
        QByteArray file;
        QImage expected;
    } cases[] = {
        {"uncalibrated, R03", WithApp1(photo, ExifColourSpaceBlock(0xFFFF, "R03")), fromAdobe},
        {"2, R03, big-endian", WithApp1(photo, ExifColourSpaceBlock(2, "R03", true)), fromAdobe},
        {"sRGB, R03", WithApp1(photo, ExifColourSpaceBlock(1, "R03")), stored},
        {"uncalibrated, R98", WithApp1(photo, ExifColourSpaceBlock(0xFFFF, "R98")), stored},
        {"uncalibrated, no index", WithApp1(photo, ExifColourSpaceBlock(0xFFFF, "")), stored},
        {"cut before the index", WithApp1(photo, ExifColourSpaceBlock(0xFFFF, "R03").left(60)), stored},
        {"embedded P3 profile too",
         WithIccProfile(WithApp1(photo, ExifColourSpaceBlock(0xFFFF, "R03")), DisplayP3Profile()), fromP3},
        {"orientation only", WithApp1(photo, ExifBlock(1)), stored},
    };
    // Only the two R03 cases with ColorSpace 0xFFFF or 2 are converted, and the second is read in
    // big-endian order. The cut case keeps just the block's first 60 bytes, which leaves the index
    // out.
    for (const auto& c : cases)
        EXPECT_EQ(FullPixels(c.file, TJPEGPixelFormat::jf24Bit), c.expected) << c.name;
    // Grey files stay grey; the kept thumbnails' key names the same profile in every run.
    TestJpegOptions grey;
    grey.colour = TestJpegColour::Grey;
    const QByteArray greyPhoto = EncodeTestJpeg(grey);
    // Even with the Adobe tags, a grey file shows exactly its grey decode.
    EXPECT_EQ(FullPixels(WithApp1(greyPhoto, ExifColourSpaceBlock(0xFFFF, "R03")), TJPEGPixelFormat::jf24Bit),
              Decoded(greyPhoto, TJPEGPixelFormat::jf24Bit));
    // The first case embeds no profile, yet its loaded data carries one, the built-in Adobe RGB
    // profile, with the same id as TColourProfile::AdobeRgb().
    const TJPEGDataPtr a = LoadedJpegData(cases[0].file);
    ASSERT_TRUE(a->profile);
    EXPECT_EQ(a->profile->Id(), TColourProfile::AdobeRgb()->Id());
}

// For comparing with decoders that ignore profiles, as for orientation.
TEST(JpegColour, ShownAsStoredGivesLibjpegsPixels) {
    const QByteArray photo = Photo();
    const QByteArray tagged = WithIccProfile(photo, DisplayP3Profile());
    // The setting is read while loading. It is turned off again straight after, so a failed
    // expectation below cannot leave it on for later tests.
    SetJPEGShownAsStored(true);
    const TJPEGDataPtr data = LoadedJpegData(tagged);
    SetJPEGShownAsStored(false);
    EXPECT_FALSE(data->profile);
    const TBitmapImagePtr full = JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit);
    EXPECT_EQ(ToQImage(*full), Decoded(photo, TJPEGPixelFormat::jf24Bit));
    // A new load after the switch goes off finds the profile again, while data loaded with the
    // switch on stays without one.
    EXPECT_TRUE(LoadedJpegData(tagged)->profile);
}

// Pictures of one profile share its transform; the target is named by its identity.
TEST(JpegColour, TransformsAreSharedPerProfile) {
    TColourTransforms transforms;
    const TJPEGDataPtr a = LoadedJpegData(WithIccProfile(Photo(), DisplayP3Profile()));
    // A different picture with the same profile, so sharing goes by the profile and not by the
    // file.
    const TJPEGDataPtr b = LoadedJpegData(WithIccProfile(EncodePhotoJpeg(40, 30, 80, 1), DisplayP3Profile()));
    const TJPEGDataPtr adobe = LoadedJpegData(WithIccProfile(Photo(), AdobeRgbProfile()));
    ASSERT_TRUE(a->profile && b->profile && adobe->profile);
    EXPECT_EQ(transforms.From(*a->profile), transforms.From(*b->profile));
    EXPECT_NE(transforms.From(*a->profile), transforms.From(*adobe->profile));
    EXPECT_EQ(a->profile->Id(), b->profile->Id());
    EXPECT_NE(a->profile->Id(), adobe->profile->Id());
    // A brand-new store names the same target as this one, so the target's id does not depend on
    // the store.
    EXPECT_EQ(transforms.TargetId(), TColourTransforms().TargetId());
}

}  // namespace
