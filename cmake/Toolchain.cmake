# Compiler settings shared by every target.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# "Sanitize": the build the tests run in, with AddressSanitizer and
# UndefinedBehaviorSanitizer in one.  The vptr check is left out: components
# are loaded at run time with their own copies of type information.
# Line tables only (-g1): enough for the sanitizers' stack traces, and a
# much lighter build; a debugger wants the Debug or RelWithDebInfo build.
set(VY_SANITIZE_FLAGS "-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined")
set(CMAKE_CXX_FLAGS_SANITIZE "${VY_SANITIZE_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined" CACHE STRING "" FORCE)
set(CMAKE_MODULE_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined" CACHE STRING "" FORCE)

add_compile_options(-Wall -Wextra)
# Components must unload when their last user frees them.  GCC gives the
# objects of inline functions and templates "unique" symbol binding, and the
# dynamic linker never unloads a library that defines such a symbol.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-gnu-unique)
endif()

# Clang links with lld where it is installed: some hundred programs and
# libraries are linked, each against the sanitizers' runtime.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(VY_LLD ld.lld)
  if(VY_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# ccache, when installed, caches every compile, those that use the shared
# precompiled headers too (nearly all of them).  It runs in its depend mode:
# it never runs the preprocessor, not even when the cache has nothing, but
# takes a compile's headers from the dependency file the compiler writes for
# Ninja anyway.  So a machine with an empty cache (a fresh CI machine) pays
# next to nothing for it, where otherwise every compile would also be
# preprocessed, for nothing.  Depend mode needs direct mode and the
# compiler run on the source itself, which are the defaults; the build says
# so itself, as it does the rest, whatever the user's configuration holds.
# ccache refuses a compile that uses a precompiled header unless told that
# the header's macros and __DATE__/__TIME__ may be trusted, and that a
# header written moments before the compile (the precompiled header itself)
# may be hashed.  Clang stamps a precompiled header with its build time,
# which ccache cannot hash: the stamp is left out.  GCC's preprocessor
# output must name the precompiled header, should ccache ever run it.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(VY_CCACHE_SLOPPINESS "pch_defines,time_macros,include_file_mtime,include_file_ctime")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${VY_CCACHE_SLOPPINESS}
      CCACHE_DEPEND=true CCACHE_DIRECT=true CCACHE_CPP2=true ${CCACHE_PROGRAM})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  endif()
endif()

option(VY_UNITY_BUILD "Build targets as unity builds" OFF)
set(CMAKE_UNITY_BUILD ${VY_UNITY_BUILD})

# The tests' own code (see vy_test_code) is not optimised in the Sanitize
# build: it compiles in half the time and runs only once.
set(VY_TEST_CODE_OPTIONS $<$<CONFIG:Sanitize>:-O0>)
