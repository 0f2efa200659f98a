#include "drawing/extended_rounding.h"

#include <bit>
#include <limits>

namespace {

constexpr int kSignificandBits = 64;
constexpr int kDoubleSignificandBits = 53;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << (kSignificandBits - 1);

// A positive value significand * 2^exponent with the significand's top bit set.
struct Extended {
    std::uint64_t significand;
    int exponent;
};

int BitLength(std::uint64_t x) { return kSignificandBits - std::countl_zero(x); }

// Rounds to nearest, ties to even, given how the dropped part compares with
// one half (negative below, 0 equal, positive above).
Extended RoundUpIf(Extended x, int droppedAgainstHalf) {
    if (droppedAgainstHalf > 0 || (droppedAgainstHalf == 0 && (x.significand & 1))) {
        if (++x.significand == 0) {  // rounded up to the next power of two
            x.significand = kTopBit;
            ++x.exponent;
        }
    }
    return x;
}

int Compare(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

#if defined(__SIZEOF_INT128__) && !defined(QUIMBLY_PORTABLE_ROUNDING)

// num / den rounded to 64 significant bits; both positive and below 2^63.
// One 128-bit division where the compiler has the type (64-bit targets).
Extended RoundedQuotient(std::uint64_t num, std::uint64_t den) {
    using Wide = unsigned __int128;
    // Scaled by 2^shift, the quotient gets 63 or 64 bits; one more step makes it 64.
    int shift = (kSignificandBits - 1) - (BitLength(num) - BitLength(den));
    Wide scaled = Wide{num} << shift;
    if (scaled < (Wide{den} << (kSignificandBits - 1))) {
        scaled <<= 1;
        ++shift;
    }
    const auto quotient = static_cast<std::uint64_t>(scaled / den);
    const auto remainder = static_cast<std::uint64_t>(scaled - Wide{quotient} * den);
    return RoundUpIf({quotient, -shift}, Compare(remainder * 2, den));
}

#else

// num / den rounded to 64 significant bits; both positive and below 2^63.
// Binary long division, one quotient bit a step, for targets without a
// 128-bit integer type (32-bit ones).
Extended RoundedQuotient(std::uint64_t num, std::uint64_t den) {
    // Line the divisor up under the dividend so that den <= rest < 2 * den;
    // the first quotient bit then stands for 2^exponent.
    int exponent = BitLength(num) - BitLength(den);
    std::uint64_t rest = num;
    if (exponent >= 0)
        den <<= exponent;
    else
        rest <<= -exponent;
    if (rest < den) {
        rest <<= 1;
        --exponent;
    }
    std::uint64_t quotient = 0;
    for (int bit = 0; bit < kSignificandBits; ++bit) {
        const std::uint64_t take = rest >= den ? 1 : 0;  // without a branch: the bits are random
        rest -= den & (0 - take);
        quotient = quotient << 1 | take;
        rest <<= 1;  // rest < den < 2^63 before the shift
    }
    // rest is now twice the remainder: against den it compares the remainder with one half.
    return RoundUpIf({quotient, exponent - (kSignificandBits - 1)}, Compare(rest, den));
}

#endif

// high * 2^64 + low rounded to 64 significant bits; not zero, high below 2^63.
Extended RoundedWide(std::uint64_t high, std::uint64_t low) {
    if (high == 0) {
        const int spare = kSignificandBits - BitLength(low);
        return {low << spare, -spare};
    }
    const int dropped = BitLength(high);
    const std::uint64_t kept = (high << (kSignificandBits - dropped)) | (low >> dropped);
    const std::uint64_t rest = low & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    return RoundUpIf({kept, dropped}, Compare(rest, half));
}

// a * b as two 64-bit words, for a below 2^32.
void MultiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
    const std::uint64_t lowHalf = a * (b & 0xFFFFFFFFu);
    const std::uint64_t highHalf = a * (b >> 32);  // both factors below 2^32
    low = lowHalf + (highHalf << 32);
    high = (highHalf >> 32) + (low < lowHalf ? 1 : 0);
}

// The value rounded once more, to the 53 bits of a double. Ratios of ints
// are always normal doubles, so the exponent needs no range check.
double ToDouble(Extended x) {
    constexpr int dropped = kSignificandBits - kDoubleSignificandBits;
    constexpr int fractionBits = kDoubleSignificandBits - 1;
    constexpr std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    std::uint64_t kept = x.significand >> dropped;
    int exponent = x.exponent + dropped + fractionBits;
    const std::uint64_t rest = x.significand & ((std::uint64_t{1} << dropped) - 1);
    if (rest > half || (rest == half && (kept & 1))) {
        if (++kept >> kDoubleSignificandBits) {  // carried into the next power of two
            kept >>= 1;
            ++exponent;
        }
    }
    const std::uint64_t fraction = kept & ((std::uint64_t{1} << fractionBits) - 1);
    return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << fractionBits | fraction);
}

std::int64_t Truncate(Extended x, bool negative) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t magnitude = 0;
    if (x.exponent >= 0)
        magnitude = largest;  // at least 2^63
    else if (x.exponent > -kSignificandBits)
        magnitude = static_cast<std::int64_t>(x.significand >> -x.exponent);
    return negative ? -magnitude : magnitude;
}

std::uint64_t Magnitude(int value) {
    return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// A positive finite double as significand * 2^exponent, the significand an integer.
struct DoubleParts {
    std::uint64_t significand;
    int exponent;
};

DoubleParts Split(double a) {
    constexpr int fractionBits = kDoubleSignificandBits - 1;
    constexpr std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
    constexpr int bias = 1023 + fractionBits;
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const auto biased = static_cast<int>(bits >> fractionBits);  // the sign bit is clear
    const std::uint64_t fraction = bits & fractionMask;
    if (biased == 0)
        return {fraction, 1 - bias};  // subnormal
    return {fraction | (std::uint64_t{1} << fractionBits), biased - bias};
}

}  // namespace

double ExtendedRatio(int w, int h) {
    if (w == 0)
        return 0.0;
    const double ratio = ToDouble(RoundedQuotient(Magnitude(w), Magnitude(h)));
    return (w < 0) != (h < 0) ? -ratio : ratio;
}

std::int64_t TruncExtendedQuotient(int side, double a) {
    if (side == 0)
        return 0;
    const DoubleParts parts = Split(a);
    Extended quotient = RoundedQuotient(Magnitude(side), parts.significand);
    quotient.exponent -= parts.exponent;
    return Truncate(quotient, side < 0);
}

std::int64_t TruncExtendedProduct(int side, double a) {
    if (side == 0)
        return 0;
    const DoubleParts parts = Split(a);
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    MultiplyWide(Magnitude(side), parts.significand, high, low);
    Extended product = RoundedWide(high, low);
    product.exponent += parts.exponent;
    return Truncate(product, side < 0);
}
