#include "picture/extended_rounding.h"

#include <bit>
#include <limits>

namespace {

using u128 = unsigned __int128;

constexpr int kSignificandBits = 64;
constexpr int kDoubleSignificandBits = 53;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << (kSignificandBits - 1);

// A positive value significand * 2^exponent with the significand's top bit set.
struct Extended {
    std::uint64_t significand;
    int exponent;
};

int BitLength(u128 x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    if (high)
        return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// num / den rounded to 64 significant bits, to nearest, ties to even.
// Needs num > 0 with at most 127 bits and den > 0 with at most 64 bits, so
// that every scaled operand fits in 128 bits.
Extended RoundedQuotient(u128 num, u128 den) {
    // Scaled by 2^shift, the quotient gets exactly 64 bits.
    int shift = (kSignificandBits - 1) - (BitLength(num) - BitLength(den));
    if (shift >= 0)
        num <<= shift;
    else
        den <<= -shift;
    if (num < (den << (kSignificandBits - 1))) {
        num <<= 1;
        ++shift;
    }
    auto significand = static_cast<std::uint64_t>(num / den);
    const u128 remainder = num - den * significand;
    const u128 twice = remainder * 2;
    if (twice > den || (twice == den && (significand & 1))) {
        if (++significand == 0) {  // rounded up to the next power of two
            significand = kTopBit;
            --shift;
        }
    }
    return {significand, -shift};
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
    Extended product = RoundedQuotient(u128{Magnitude(side)} * parts.significand, 1);
    product.exponent += parts.exponent;
    return Truncate(product, side < 0);
}
