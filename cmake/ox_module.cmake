# ox_module(NAME
#           [CORE file...]        core sources: plain C++, no Python headers
#           [BINDING module.cpp]  the extension module
#           [PROGRAM main.cpp]    the command-line program on the same core
#           [LIBS lib...]         libraries the core links
#           [TESTS file...]       GoogleTest sources of the core's tests
#           [PYTESTS])            run pytest over NAME/tests
#
# Targets: NAME_core (static), NAME (extension in build/python),
# NAME_program (build/bin/NAME), NAME_tests (GoogleTest).
function(ox_module name)
  cmake_parse_arguments(OX "PYTESTS" "BINDING;PROGRAM" "CORE;LIBS;TESTS" ${ARGN})

  if(OX_CORE)
    add_library(${name}_core STATIC ${OX_CORE})
  else()
    add_library(${name}_core INTERFACE)
  endif()
  if(OX_CORE)
    target_include_directories(${name}_core PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_core PUBLIC ox_common ${OX_LIBS})
  else()
    target_link_libraries(${name}_core INTERFACE ox_common ${OX_LIBS})
  endif()

  if(OX_BINDING AND NOT OX_CORE_ONLY)
    pybind11_add_module(${name} MODULE NO_EXTRAS ${OX_BINDING})
    target_link_libraries(${name} PRIVATE ${name}_core ox_bind)
    # The stand-in platform library lies beside the modules.
    set_target_properties(${name} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${OX_PYTHON_DIR}
      RUNTIME_OUTPUT_DIRECTORY ${OX_PYTHON_DIR}
      BUILD_RPATH "$ORIGIN"
      INSTALL_RPATH "$ORIGIN")
  endif()

  if(OX_PROGRAM)
    add_executable(${name}_program ${OX_PROGRAM})
    target_link_libraries(${name}_program PRIVATE ${name}_core)
    set_target_properties(${name}_program PROPERTIES
      OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${OX_BIN_DIR})
  endif()

  if(OX_TESTS)
    add_executable(${name}_tests ${OX_TESTS})
    target_link_libraries(${name}_tests PRIVATE ${name}_core GTest::gtest_main)
    add_test(NAME ${name}.core COMMAND ${name}_tests)
  endif()

  if(OX_PYTESTS AND NOT OX_CORE_ONLY)
    ox_pytest(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
endfunction()

# ox_pytest(NAME DIR): one CTest entry running pytest over DIR against the
# built modules and programs.
function(ox_pytest name dir)
  add_test(NAME ${name}.python
    COMMAND ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider ${dir})
  set_tests_properties(${name}.python PROPERTIES
    ENVIRONMENT "PYTHONPATH=${OX_PYTHON_DIR}:${CMAKE_SOURCE_DIR}/platform/tests:${CMAKE_SOURCE_DIR}/tools/pytest;OX_BIN_DIR=${OX_BIN_DIR};OX_SOURCE_DIR=${CMAKE_SOURCE_DIR};PYTHONDONTWRITEBYTECODE=1")
endfunction()
