#pragma once
// Core errors raised as the host's exceptions.
#include <pybind11/pybind11.h>

#include "common/error.hpp"

namespace ox::bind {

// Sets the host's error indicator for `e`: the class the error names, with its
// message (OSError with errno, strerror and file names).
void raise(const ox::Error& e);

// Registers the translation of ox::Error for functions of this module.
void register_errors();

}  // namespace ox::bind
