#pragma once
// The module definition every extension shares: multi-phase initialisation.
// PyInit_<name> only returns the definition; the body written after
// OX_MODULE(name, m) runs in the Py_mod_exec slot with `m` the new module,
// and any exception it throws fails the import with the host's exception.
//
//   OX_MODULE(homepage, m) { m.attr("SITE") = ...; }
#include <pybind11/pybind11.h>

namespace ox::bind {

using ExecBody = void (*)(pybind11::module_&);

// Runs `body` on the module object; returns 0, or -1 with the host's error set.
int exec_module(PyObject* module, ExecBody body) noexcept;

// The slots of every module: the exec slot and, where the host has them,
// the declarations that the module is not meant for sub-interpreters and
// needs the GIL.
struct Definition {
  explicit Definition(const char* name, int (*exec)(PyObject*));
  PyModuleDef def;
  PyModuleDef_Slot slots[4];
};

}  // namespace ox::bind

#define OX_MODULE(NAME, M)                                                    \
  static void ox_body_##NAME(::pybind11::module_& M);                         \
  static int ox_exec_##NAME(PyObject* module) {                               \
    return ::ox::bind::exec_module(module, ox_body_##NAME);                   \
  }                                                                           \
  extern "C" PYBIND11_EXPORT PyObject* PyInit_##NAME() {                      \
    static ::ox::bind::Definition definition(#NAME, ox_exec_##NAME);          \
    return PyModuleDef_Init(&definition.def);                                 \
  }                                                                           \
  static void ox_body_##NAME(::pybind11::module_& M)
