# Helpers that give every target the same shape: shared precompiled header,
# include roots, Qt, and (for tests) an isolated registry and state folder.
# Each stops the configuration on an argument it does not know, so that a
# misspelt keyword cannot drop sources or libraries silently.

macro(vy_reject_unknown_arguments helper)
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${helper}(${name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
endmacro()

# vy_library(<name> [SHARED|STATIC] SOURCES ... [LIBS ...])
#   A platform or module library, output as lib<name>.so.
function(vy_library name)
  cmake_parse_arguments(ARG "STATIC" "" "SOURCES;LIBS" ${ARGN})
  vy_reject_unknown_arguments(vy_library)
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC vy_qt ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM vy_pch)
endfunction()

# vy_component(<name> SOURCES ... [LIBS ...] [STRINGS file] [VERSION_INFO file])
#   A loadable component (COM server, task or plug-in library).  The file is
#   named after the component with no "lib" prefix ("Phrasebank.so"), so that
#   it is found by its base name.  STRINGS compiles a string table into it;
#   VERSION_INFO its version resource.
function(vy_component name)
  cmake_parse_arguments(ARG "" "STRINGS;VERSION_INFO" "SOURCES;LIBS" ${ARGN})
  vy_reject_unknown_arguments(vy_component)
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PUBLIC vy_qt ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM vy_pch)
  if(ARG_STRINGS OR ARG_VERSION_INFO)
    vy_module_resources(${name} STRINGS ${ARG_STRINGS} VERSION_INFO ${ARG_VERSION_INFO})
  endif()
endfunction()

# vy_executable(<name> SOURCES ... [LIBS ...])
function(vy_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  vy_reject_unknown_arguments(vy_executable)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vy_qt ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM vy_pch_exe)
endfunction()

# vy_test_code(<target>)
#   Marks a target as the tests' own code: compiled with the tests'
#   precompiled header (GoogleTest included) and, in the Sanitize build,
#   without optimisation.  Test code is most of the build, and its own speed
#   matters little beside the code it drives.
function(vy_test_code target)
  target_compile_options(${target} PRIVATE ${VY_TEST_CODE_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM vy_pch_test)
endfunction()

# vy_light_code(<target>)
#   Marks a library whose code the tests drive little, but whose templates
#   take a large share of the build (the business objects' COM classes and
#   their maps): in the Sanitize build it is compiled as the tests' code is,
#   without optimisation, in a third of the time.  The sanitizers check it
#   all the same.
function(vy_light_code target)
  target_compile_options(${target} PRIVATE ${VY_TEST_CODE_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM vy_pch_light)
endfunction()

# vy_reach_through_vtables(<target>)
#   For tests that call a component's implementation class, which lives in
#   the component loaded at run time, through the object a QueryInterface
#   hands back.  GCC's optimiser would otherwise bind some of those virtual
#   calls to the class's own code at compile time, and the test would need
#   the class's definitions, which only the component has.
function(vy_reach_through_vtables target)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-devirtualize>)
endfunction()

# vy_test(<name> [ISOLATED] SOURCES ... [LIBS ...] [DEPENDS targets...])
#   A GoogleTest program.  CTest runs it whole in one process as the test
#   "<name>.whole".  Each run has a fresh temporary registry root, state and
#   data folder (see platform/testsupport).
#   ISOLATED: a program whose cases cannot share one process runs each case in
#   a process of its own instead.
#   X11: a program that acts as a user does (keys and clicks through the event
#   loop, focus, pop-ups) runs on an X server of its own (Xvfb, through
#   platform/testsupport/on-xvfb.sh) with the label "x11"; run by hand it
#   still runs offscreen.
#   With VY_TEST_ISOLATION=ON every program's cases are also registered one by
#   one under the label "isolation" ("ctest -L isolation"), which shows that
#   each case passes alone.  With VY_TEST_SHUFFLE=ON (the default) the whole
#   runs take their cases in a new random order each time (GoogleTest prints
#   the seed, and "--gtest_random_seed=N" repeats an order), which shows that
#   no case passes only after others.
option(VY_TEST_ISOLATION "Also run every test case in a process of its own (label isolation)" OFF)
option(VY_TEST_SHUFFLE "Run the cases of each whole test program in a random order" ON)

function(vy_test name)
  cmake_parse_arguments(ARG "ISOLATED;X11" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  vy_reject_unknown_arguments(vy_test)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vy_qt vy_testmain ${ARG_LIBS})
  vy_test_code(${name})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(ARG_ISOLATED)
    vy_test_each_case(${name} "")
  else()
    set(order "")
    if(VY_TEST_SHUFFLE)
      set(order --gtest_shuffle)
    endif()
    if(ARG_X11)
      add_test(NAME ${name}.whole COMMAND ${CMAKE_SOURCE_DIR}/platform/testsupport/on-xvfb.sh
               $<TARGET_FILE:${name}> ${order})
      set_tests_properties(${name}.whole PROPERTIES TIMEOUT 1800 LABELS x11)
    else()
      add_test(NAME ${name}.whole COMMAND ${name} ${order})
      set_tests_properties(${name}.whole PROPERTIES TIMEOUT 1800)
    endif()
  endif()
  if(VY_TEST_ISOLATION)
    vy_test_each_case(${name} isolation)
  endif()
endfunction()

# Every case of a test program as a CTest test of its own, found when CTest
# runs (the program lists its cases), with the given label.
function(vy_test_each_case name label)
  set(prefix "")
  set(properties TIMEOUT 300)
  if(label)
    set(prefix "${label}:")
    list(APPEND properties LABELS ${label})
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${prefix}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
