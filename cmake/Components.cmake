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

# vy_test(<name> [WHOLE_ONLY] SOURCES ... [LIBS ...] [DEPENDS targets...])
#   A GoogleTest program, run two ways: every test case as its own CTest test,
#   and the whole program in one process as the test "<name>.whole", so that
#   no case passes only alone.  Each run has a fresh temporary registry root,
#   state and data folder (see platform/testsupport).  WHOLE_ONLY runs the
#   program only whole: for a program of one long case, which would otherwise
#   run twice and be held to a single case's time.
function(vy_test name)
  cmake_parse_arguments(ARG "WHOLE_ONLY" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  vy_reject_unknown_arguments(vy_test)
  vy_executable(${name} SOURCES ${ARG_SOURCES} LIBS vy_testmain ${ARG_LIBS})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(NOT ARG_WHOLE_ONLY)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300)
  endif()
  add_test(NAME ${name}.whole COMMAND ${name})
  set_tests_properties(${name}.whole PROPERTIES TIMEOUT 1200)
endfunction()
