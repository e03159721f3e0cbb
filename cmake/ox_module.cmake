# ox_module(NAME
#           [CORE file...]        core sources: plain C++, no Python headers
#           [BINDING module.cpp]  the extension module
#           [PROGRAM main.cpp]    the command-line program on the same core
#           [LIBS lib...]         libraries the core links
#           [TESTS file...]       GoogleTest sources of the core's tests
#           [PYTESTS])            run pytest over NAME/tests
#
# Targets: NAME_core (static), NAME (extension in build/python),
# NAME_program (build/bin/NAME), NAME_tests (GoogleTest). The install puts
# the extension into python/ and the program into bin/ under the prefix.
include(GoogleTest)

# Seconds before a test counts as hung and fails: one GoogleTest case, one
# module's pytest run.
set(OX_CASE_TIMEOUT 120)
set(OX_PYTEST_TIMEOUT 900)
# Python helpers that the modules' tests share.
set(OX_TEST_HELPERS ${CMAKE_SOURCE_DIR}/platform/tests:${CMAKE_SOURCE_DIR}/common/tests)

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
    install(TARGETS ${name} LIBRARY DESTINATION python RUNTIME DESTINATION python)
  endif()

  if(OX_PROGRAM)
    add_executable(${name}_program ${OX_PROGRAM})
    target_link_libraries(${name}_program PRIVATE ${name}_core)
    set_target_properties(${name}_program PROPERTIES
      OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${OX_BIN_DIR})
    install(TARGETS ${name}_program RUNTIME DESTINATION bin)
  endif()

  if(OX_TESTS)
    add_executable(${name}_tests ${OX_TESTS})
    target_link_libraries(${name}_tests PRIVATE ${name}_core GTest::gtest_main)
    ox_gtest(${name}_tests ${name})
  endif()

  if(OX_PYTESTS AND NOT OX_CORE_ONLY)
    ox_pytest(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
endfunction()

# ox_gtest(TARGET PREFIX [PROPERTIES...]): each GoogleTest case of TARGET as
# the test PREFIX.Suite.Case. The cases are listed when CTest starts, so that
# a cross-built TARGET is listed through its emulator as it is run.
function(ox_gtest target prefix)
  gtest_discover_tests(${target} TEST_PREFIX ${prefix}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${OX_CASE_TIMEOUT} ${ARGN})
endfunction()

# ox_display_gtest(TARGET PREFIX): ox_gtest for cases that open real windows.
# Under Wine each case runs with a virtual display in a Wine prefix of
# TARGET's own, one case at a time.
function(ox_display_gtest target prefix)
  if(CMAKE_CROSSCOMPILING)
    find_program(OX_XVFB_RUN xvfb-run REQUIRED)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
      "sh;${CMAKE_SOURCE_DIR}/platform/tests/with_display.sh;${CMAKE_BINARY_DIR}/wine-display-${target}")
  endif()
  ox_gtest(${target} ${prefix} RESOURCE_LOCK ${target})
endfunction()

# ox_pytest(NAME DIR): pytest over DIR twice, as NAME.python against the
# build tree and as NAME.installed against the moved install.
function(ox_pytest name dir)
  ox_pytest_run(${name}.python ${dir} ${OX_PYTHON_DIR} ${OX_BIN_DIR})
  ox_pytest_run(${name}.installed ${dir} ${OX_INSTALLED_DIR}/python ${OX_INSTALLED_DIR}/bin)
  set_tests_properties(${name}.installed PROPERTIES FIXTURES_REQUIRED installed)
endfunction()

# ox_pytest_run(TEST DIR PYTHON_DIR BIN_DIR): the test TEST running pytest
# over DIR with the modules of PYTHON_DIR and the programs of BIN_DIR.
function(ox_pytest_run test dir python_dir bin_dir)
  add_test(NAME ${test}
    COMMAND ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider ${dir})
  set_tests_properties(${test} PROPERTIES
    TIMEOUT ${OX_PYTEST_TIMEOUT}
    ENVIRONMENT "PYTHONPATH=${python_dir}:${OX_TEST_HELPERS};OX_BIN_DIR=${bin_dir};OX_SOURCE_DIR=${CMAKE_SOURCE_DIR};PYTHONDONTWRITEBYTECODE=1")
endfunction()
