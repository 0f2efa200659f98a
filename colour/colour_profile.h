#pragma once
// A colour profile that lcms2 opens, known by the MD5 of its bytes.

#include <QByteArray>
#include <memory>

// The colours a profile describes, as far as pictures use them.
enum class TColourSpace {
    Grey,
    Rgb,
    Cmyk,
    Other,
};

class TColourProfile;
using TColourProfilePtr = std::shared_ptr<const TColourProfile>;

class TColourProfile {
public:
    // The profile these bytes hold; null when lcms2 will not open them, when
    // the header claims more bytes than there are, or when it is no profile a
    // picture's colours can be converted from (a device link, an abstract or
    // named-colour profile).
    static TColourProfilePtr FromBytes(const QByteArray& bytes);
    // lcms2's built-in sRGB, the colours of an untagged picture and of most screens.
    static TColourProfilePtr Srgb();
    // Its identity.
    static const QByteArray& SrgbId();
    // Adobe RGB (1998) from its published primaries, D65 white and
    // gamma 563/256, made by lcms2: the colours of a camera's JPEG whose
    // Exif says so without a profile. Null when lcms2 cannot make it.
    static TColourProfilePtr AdobeRgb();

    // The bytes (empty for the built-in sRGB).
    const QByteArray& Bytes() const { return bytes_; }
    // MD5 of the bytes: 16 bytes.
    const QByteArray& Id() const { return id_; }
    TColourSpace Space() const { return space_; }
    // A new lcms2 handle (cmsHPROFILE) of the profile, for the caller to
    // close; null when it cannot be opened.
    void* OpenHandle() const;

private:
    TColourProfile(QByteArray bytes, QByteArray id, TColourSpace space);
    QByteArray bytes_;
    QByteArray id_;
    TColourSpace space_;
};
