#pragma once
// The fitting rule's arithmetic: quotients and products rounded to the x87
// 80-bit extended format (64-bit significand, round to nearest, ties to even),
// carried out in integers so that every target gives the same pixels as x86.

#include <cstdint>

// w / h rounded to extended precision, then to double (two roundings, as the
// x87 does when it stores the quotient). h must not be 0.
double ExtendedRatio(int w, int h);

// side / a and side * a rounded to extended precision, then truncated toward
// zero. a must be positive and finite. Results beyond the 64-bit range saturate.
std::int64_t TruncExtendedQuotient(int side, double a);
std::int64_t TruncExtendedProduct(int side, double a);
