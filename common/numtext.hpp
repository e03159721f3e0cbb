#pragma once
// Number text exactly as the host writes it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ox {

// repr(x) of a host float: shortest round-trip digits, "2.0", "0.1",
// "1e-05", "1e+16", "inf", "-inf", "nan".
std::string float_repr(double x);

// round(x, ndigits) of the host: the nearest multiple of 10**-ndigits to the
// exact value of x, exact halves to even. Non-finite x comes back unchanged.
double round_half_even(double x, int ndigits);

// round(x) to an integer, halves to even.  x must be finite.
double round_half_even(double x);

// "%.Nf" % x: exactly rounded fixed text with `decimals` digits after the point.
std::string fixed(double x, int decimals);

// v == d as the host compares an int with a float: exactly, never through
// a rounded conversion.
bool exact_equal(std::int64_t v, double d);

// float(text) of a host str: blanks around the number, "_" between digits,
// "inf", "infinity" and "nan" in any case; ValueError "could not convert
// string to float: '...'" otherwise.
double float_from_text(std::string_view text);
// The same reading, nullopt where float() raises.
std::optional<double> read_float(std::string_view text);

// int(text) in base 10: blanks around, a sign, "_" between digits; ValueError
// "invalid literal for int() with base 10: '...'" otherwise, OverflowError
// beyond 64 bits.
std::int64_t int_from_text(std::string_view text);
// The same reading, nullopt where int() raises or the value leaves 64 bits.
std::optional<std::int64_t> read_int(std::string_view text);

}  // namespace ox
