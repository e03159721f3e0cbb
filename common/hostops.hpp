#pragma once
// Host operations the cores reproduce, with the host's own error texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/error.hpp"

namespace ox {

// a / b of host floats; ZeroDivisionError "float division by zero" when b is
// zero.
double float_divide(double a, double b);

// The error of int(x) for a float without an integer value: ValueError for
// NaN, OverflowError for an infinity; nothing for a finite x.
void require_int_convertible(double x);

// The item that seq[i] names in a list of `size` items, a negative i counting
// from the end; IndexError "list index out of range" outside.
std::size_t list_index(std::int64_t i, std::size_t size);

// The TypeError of a binary operator that the host does not define for the
// two types: "unsupported operand type(s) for -: 'float' and 'str'".
Error unsupported_operand(std::string_view op, std::string_view left, std::string_view right);

// The ValueError of unpacking `got` values into `expected` names.
Error unpack_mismatch(std::size_t expected, std::size_t got);

}  // namespace ox
