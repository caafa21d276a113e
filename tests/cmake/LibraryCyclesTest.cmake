cmake_minimum_required(VERSION 3.25)
# Runs the core-library cycle finder over small graphs of its own:
#   cmake -P LibraryCyclesTest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/LibraryCycles.cmake)

# expect(<name> <libraries> <expected cycles, "|" between them>)
function(expect name libraries expected)
  qb_find_library_cycles(found "${libraries}")
  list(JOIN found "|" found_text)
  if(NOT found_text STREQUAL "${expected}")
    message(SEND_ERROR "${name}: found '${found_text}', expected '${expected}'")
  else()
    message(STATUS "${name}: ok")
  endif()
endfunction()

# A chain pointing down, with a dependency outside the set.
set(QB_DEPS_search model setup Threads::Threads)
set(QB_DEPS_setup model platform)
set(QB_DEPS_model platform)
set(QB_DEPS_platform "")
expect(ChainPointsDown "search;setup;model;platform" "")

# The old knot: model links setup and search, which link model.
set(QB_DEPS_model platform setup search)
expect(ModelSetupSearch "model;setup;search;platform" "model -> setup -> model|model -> search -> model")

# A library that links itself, and a longer loop reached from a leaf.
set(QB_DEPS_a a)
set(QB_DEPS_b c)
set(QB_DEPS_c d)
set(QB_DEPS_d b)
set(QB_DEPS_e b)
expect(SelfAndLongLoop "a;e;b;c;d" "a -> a|b -> c -> d -> b")

# Libraries outside the set do not close a cycle.
expect(OutsideIgnored "e;b;c" "")
