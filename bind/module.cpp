/*
 * Fills in the definition that PyInit_ returns and later runs the module's body, turning C++
 * exceptions into a pending Python error.
 */
#include "bind/module.hpp"

#include "bind/errors.hpp"

namespace ox::bind {

Definition::Definition(const char* name, int (*exec)(PyObject*)) : def{}, slots{} {
  int n = 0;
  slots[n++] = {Py_mod_exec, reinterpret_cast<void*>(exec)};
#if PY_VERSION_HEX >= 0x030C0000
  slots[n++] = {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED};
#endif
#if PY_VERSION_HEX >= 0x030D0000
  slots[n++] = {Py_mod_gil, Py_MOD_GIL_USED};
#endif
  // The zero entry ends the list; with both version blocks compiled in, it takes the last of the
  // four places.
  slots[n] = {0, nullptr};
  // `def` points into this object's own `slots`, so a Definition must not be copied or moved.
  def = PyModuleDef{PyModuleDef_HEAD_INIT, name, nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr};
}

int exec_module(PyObject* module, ExecBody body) noexcept {
  try {
    auto m = pybind11::reinterpret_borrow<pybind11::module_>(module);
    register_errors();
    pybind11::options no_docstrings;  // module functions carry no docstrings
    no_docstrings.disable_function_signatures();
    body(m);
    return 0;
  } catch (pybind11::error_already_set& e) {
    e.restore();
  } catch (const ox::Error& e) {
    raise(e);
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return -1;
}

}  // namespace ox::bind
