/*
 * Exposes the badge table to Python as TPL, a dict from badge name to image text.
 */
#include <pybind11/pybind11.h>

#include <string>

#include "bind/module.hpp"
#include "switchmarks/badges.hpp"

namespace py = pybind11;

OX_MODULE(switchmarks, m) {
  py::dict tpl;
  for (const auto& [name, text] : switchmarks::BADGES) tpl[py::str(std::string(name))] = py::str(std::string(text));
  m.attr("TPL") = tpl;
}
