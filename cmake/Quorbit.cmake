# Build helpers shared by every folder.
#
# Program folder: the build lays out the tree the program expects next to
# its executable, so it runs from the build tree as if installed.
set(QB_PROGRAM_DIR ${CMAKE_BINARY_DIR}/Quorbit5 CACHE INTERNAL "Program folder in the build tree")
set(QB_PROGRAM_SUBDIRS Simulator/bin Pontalis Firmware Data Help ErrorHandling IpmiDecoder)
foreach(sub IN LISTS QB_PROGRAM_SUBDIRS)
  file(MAKE_DIRECTORY ${QB_PROGRAM_DIR}/${sub})
endforeach()

if(NOT CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
else()
  set(CMAKE_INSTALL_PREFIX /opt/quorbit5 CACHE PATH "Program folder when installed" FORCE)
endif()
foreach(sub IN LISTS QB_PROGRAM_SUBDIRS)
  install(DIRECTORY DESTINATION ${sub})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/LibraryCycles.cmake)

# ccache: the precompiled headers of the tests and the GUI libraries only
# hit the cache with these sloppiness settings, and gcc only hands the
# header to ccache's preprocessor run with -fpch-preprocess. Set for our
# compiles alone, whatever the user's own ccache configuration says.
# clang stamps its precompiled headers with the time they were made and
# checks the headers' times: ccache wants neither.
find_program(QB_CCACHE ccache)
if(QB_CCACHE)
  set(_qb_sloppiness pch_defines,time_macros)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    string(APPEND _qb_sloppiness ",include_file_mtime,include_file_ctime")
  endif()
  set(_qb_launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${_qb_sloppiness} ${QB_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_qb_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_qb_launcher})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()

# Linker: mold, else lld, when the compiler can drive it. Over a hundred
# test programs link the same large static libraries under the sanitizers,
# which the default linker does several times slower.
set(QB_LINKER "auto" CACHE STRING "Linker: auto (mold, else lld, else the compiler's default), mold, lld, gold, bfd or default")
set_property(CACHE QB_LINKER PROPERTY STRINGS auto mold lld gold bfd default)
include(CheckLinkerFlag)
set(_qb_linkers ${QB_LINKER})
if(QB_LINKER STREQUAL "auto")
  set(_qb_linkers mold lld)
endif()
set(QB_LINKER_USED "default")
foreach(_ld IN LISTS _qb_linkers)
  if(_ld STREQUAL "default")
    break()
  endif()
  string(MAKE_C_IDENTIFIER "QB_HAVE_LD_${_ld}" _var)
  check_linker_flag(CXX "-fuse-ld=${_ld}" ${_var})
  if(${_var})
    add_link_options(-fuse-ld=${_ld})
    set(QB_LINKER_USED ${_ld})
    break()
  elseif(NOT QB_LINKER STREQUAL "auto")
    message(FATAL_ERROR "QB_LINKER=${QB_LINKER}: the compiler cannot link with -fuse-ld=${_ld}")
  endif()
endforeach()
message(STATUS "Linker: ${QB_LINKER_USED}")

set(QB_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# GCC 12 at -O2 and above warns of std::string's own inlined copies
# (operator+ with a literal, assign from a literal, a vector grown before a
# write) as overlapping or oversized memcpy/memset, false positives of that
# compiler's release. Those two warnings are off for GCC 12's optimised
# builds only; the test build keeps them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QB_WARNINGS "$<$<CONFIG:Release,RelWithDebInfo>:-Wno-restrict>"
       "$<$<CONFIG:Release,RelWithDebInfo>:-Wno-stringop-overflow>")
endif()

if(QB_SANITIZE)
  string(REPLACE ";" "," _qb_san "${QB_SANITIZE}")
  add_compile_options(-fsanitize=${_qb_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_qb_san})
endif()

# Fuzz build (clang only): every library is instrumented for coverage
# feedback, so the fuzzer sees the edges of the code under test and not only
# those of its harness. The fuzz targets themselves link libFuzzer.
if(QB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QB_FUZZ needs clang (use the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(qb_fuzz_targets)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "")
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

if(QB_BUILD_GUI)
  find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets Test)
endif()


# Unity batches: a library's sources compile 16 to a batch, a test
# program's QB_TEST_UNITY_BATCH. A target whose sources are heavy enough
# that one batch takes minutes alone gets a smaller batch here, so that the
# other cores are not left idle at the end of a build. Smaller batches cost
# more in all (each parses the shared headers again), and a two-core build
# keeps both cores busy anyway, so only outliers are listed. A half batch
# holds sources that already shared one, so no new clash of names.
set(QB_UNITY_BATCH_SIZES qb_model_pcie=8)
function(_qb_unity name default)
  if(NOT QB_UNITY)
    return()
  endif()
  set(_batch ${default})
  foreach(_entry IN LISTS QB_UNITY_BATCH_SIZES)
    if(_entry MATCHES "^${name}=([0-9]+)$")
      set(_batch ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${_batch})
endfunction()

# qb_core_library(<name> SOURCES ... [LIBS ...] [NO_UNITY])
# A folder's core library: no Qt; the project root is the include root.
function(qb_core_library name)
  cmake_parse_arguments(A "NO_UNITY" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QB_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_LIBS} Threads::Threads)
  if(NOT A_NO_UNITY)
    _qb_unity(${name} 16)
  endif()
  if(name IN_LIST QB_COLD_CORE_LIBRARIES)
    _qb_cold_optimisation(${name})
  endif()
  # For the cycle check at the end of the configure step.
  set_property(GLOBAL APPEND PROPERTY QB_CORE_LIBRARIES ${name})
endfunction()

# The standard headers most sources start with, precompiled with the Qt
# headers of the GUI libraries and with the tests' GoogleTest headers.
set(QB_PCH_STD_HEADERS <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional>
    <map> <memory> <mutex> <optional> <string> <thread> <vector>)

# qb_ui_library(<name> SOURCES ... [LIBS ...]): a folder's GUI classes on Qt 6 Widgets.
# Every GUI library is compiled with the same options, so the Qt headers
# (and the standard ones they pull in) are precompiled once, by
# qb_ui_headers, and each library, its unity batches and its moc sources
# start from that one header instead of parsing QtWidgets again.
function(_qb_ui_header_target)
  if(TARGET qb_ui_headers)
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/qb_ui_headers.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The precompiled Qt headers of the GUI libraries.\n")
  endif()
  add_library(qb_ui_headers STATIC ${src})
  target_compile_options(qb_ui_headers PRIVATE ${QB_WARNINGS})
  target_link_libraries(qb_ui_headers PUBLIC Qt6::Widgets Threads::Threads)
  target_precompile_headers(qb_ui_headers PRIVATE <QtWidgets> <QtGui> <QtCore> ${QB_PCH_STD_HEADERS})
  _qb_cold_optimisation(qb_ui_headers)
endfunction()

# In the sanitizer build the code no test keeps busy may compile
# unoptimised (QB_COLD_UNOPTIMISED): the GUI classes, about a fifth of the
# code, whose tests spend their time in Qt and in waiting for workers and
# peers, and the core libraries of QB_COLD_CORE_LIBRARIES (documents,
# scripts, dialogs' models, the application's logic), whose tests run
# through small inputs. At -O0 they compile in about a third of the time
# (the GUI classes) or two fifths (those core libraries). The readers,
# decoders, links and simulators keep the build's optimisation: their tests
# push large traces and many messages through them. The precompiled header
# takes the same option, as a precompiled header only serves sources
# compiled like it.
option(QB_COLD_UNOPTIMISED "Debug builds: compile the GUI libraries and the core libraries of QB_COLD_CORE_LIBRARIES without optimisation" OFF)
set(QB_COLD_CORE_LIBRARIES
    qb_app qb_appbase qb_busdevices qb_busutil qb_chart_doc qb_compliance qb_crashreport
    qb_dialogs qb_exerciser qb_exerciser_cmdlist qb_exerciser_frame qb_exerciser_pages
    qb_logs qb_meters qb_notepad qb_options qb_protocol_checker qb_resources qb_sequencer
    qb_statistics_setup qb_workspace)
function(_qb_cold_optimisation name)
  if(QB_COLD_UNOPTIMISED AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -O0)
  endif()
endfunction()

# moc: every header of a GUI library's sources (the header of each source,
# and the headers listed) goes through moc once, a header without Q_OBJECT
# or Q_GADGET giving an empty file. moc reads the header alone, without the
# include paths: our classes' meta-objects need nothing else, and following
# the includes into Qt's headers cost moc two thirds of a second a header.
# The outputs compile together in one source of the library, after the
# precompiled Qt headers.
function(_qb_moc name)
  set(_headers "")
  foreach(_src IN LISTS ARGN)
    get_filename_component(_abs ${_src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(_abs MATCHES "\\.h$")
      list(APPEND _headers ${_abs})
    elseif(_abs MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" ".h" _h ${_abs})
      if(EXISTS ${_h})
        list(APPEND _headers ${_h})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _headers)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_moc)
  set(_outputs "")
  set(_includes "")
  foreach(_h IN LISTS _headers)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_h})
    string(REGEX REPLACE "[/.]" "_" _stem ${_rel})
    set(_out ${_dir}/moc_${_stem}.cpp)
    add_custom_command(OUTPUT ${_out}
      COMMAND Qt6::moc --no-notes ${_h} -o ${_out}
      DEPENDS ${_h} Qt6::moc
      COMMENT "moc ${_rel}"
      VERBATIM)
    list(APPEND _outputs ${_out})
    string(APPEND _includes "#include \"${_out}\"\n")
  endforeach()
  set(_all ${_dir}/${name}_mocs.cpp)
  file(WRITE ${_all}.new "// The meta-objects of ${name}, made by moc.\n${_includes}")
  configure_file(${_all}.new ${_all} COPYONLY)
  target_sources(${name} PRIVATE ${_all} ${_outputs})
  set_source_files_properties(${_outputs} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${_all} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON OBJECT_DEPENDS "${_outputs}")
endfunction()

function(qb_ui_library name)
  cmake_parse_arguments(A "NO_UNITY" "" "SOURCES;LIBS" ${ARGN})
  _qb_ui_header_target()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QB_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_LIBS} Qt6::Widgets Threads::Threads)
  _qb_moc(${name} ${A_SOURCES})
  target_precompile_headers(${name} REUSE_FROM qb_ui_headers)
  _qb_cold_optimisation(${name})
  if(NOT A_NO_UNITY)
    _qb_unity(${name} 16)
  endif()
endfunction()

# The plug-ins that must resolve every symbol when they are linked add
# QB_PLUGIN_NO_UNDEFINED. clang links the sanitizer runtimes into programs
# only, and a plug-in finds them in the program that loads it, so its
# sanitizer build leaves that check to the other builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND QB_SANITIZE)
  set(QB_PLUGIN_NO_UNDEFINED "")
else()
  set(QB_PLUGIN_NO_UNDEFINED -Wl,--no-undefined)
endif()

# qb_plugin(<name> OUTPUT_SUBDIR <dir> SOURCES ... [LIBS ...])
# A run-time loaded plug-in, built into its folder of the program tree.
# Only symbols marked with default visibility are exported.
function(qb_plugin name)
  cmake_parse_arguments(A "" "OUTPUT_SUBDIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QB_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${QB_PROGRAM_DIR}/${A_OUTPUT_SUBDIR})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  install(TARGETS ${name} LIBRARY DESTINATION ${A_OUTPUT_SUBDIR})
endfunction()

# qb_program(<name> [OUTPUT_SUBDIR <dir>] SOURCES ... [LIBS ...]): an executable of the program tree.
function(qb_program name)
  cmake_parse_arguments(A "" "OUTPUT_SUBDIR" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QB_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  if(A_OUTPUT_SUBDIR)
    set(_dir ${QB_PROGRAM_DIR}/${A_OUTPUT_SUBDIR})
    set(_dest ${A_OUTPUT_SUBDIR})
  else()
    set(_dir ${QB_PROGRAM_DIR})
    set(_dest .)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_dir})
  install(TARGETS ${name} RUNTIME DESTINATION ${_dest})
endfunction()

# qb_tool(<name> SOURCES ... [LIBS ...]): a development tool, built into <build>/tools.
function(qb_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QB_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()

# qb_test(<name> LABEL <label> SOURCES ... [LIBS ...] [GUI])
# One GoogleTest executable; its cases are registered with CTest under the label.
# GUI tests run on Qt's offscreen platform.
# Every test program is compiled with the same options, so the headers each
# of their sources starts with (GoogleTest, the standard library, and Qt for
# the GUI tests) are precompiled once per kind and shared by all of them.
function(_qb_test_settings name)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${QB_WARNINGS})
  # The code under test keeps the build's optimisation; the tests' own code
  # (mostly expanded assertion macros) compiles unoptimised, which halves
  # its compile time and costs the run next to nothing, and without line
  # tables (a seventh of its compile time): a failed assertion names its
  # own file and line, and the sanitizers' reports keep the lines of the
  # code under test and the names of the tests' functions.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -O0 -g0)
  endif()
  # GCC 12 optimising the tests' own code inlines std::string's copies and
  # the vectors of their case tables into the test bodies, and then warns of
  # bounds and uninitialised members it cannot follow (false positives of
  # that release, like those of the libraries above).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE "$<$<CONFIG:Release,RelWithDebInfo>:-Wno-array-bounds>"
                           "$<$<CONFIG:Release,RelWithDebInfo>:-Wno-maybe-uninitialized>")
  endif()
  target_compile_definitions(${name} PRIVATE
    QB_TEST_PROGRAM_DIR="${QB_PROGRAM_DIR}"
    QB_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
    QB_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

function(_qb_test_header_target kind)
  set(t qb_test_headers_${kind})
  if(TARGET ${t})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/${t}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "int main() { return 0; }\n")
  endif()
  # An executable, so that its sources are compiled exactly like a test's.
  add_executable(${t} ${src})
  _qb_test_settings(${t})
  set(_headers <gtest/gtest.h> <gmock/gmock.h> ${QB_PCH_STD_HEADERS})
  target_link_libraries(${t} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
  if(kind STREQUAL "gui")
    target_link_libraries(${t} PRIVATE Qt6::Widgets Qt6::Gui Qt6::Core)
    list(APPEND _headers <QtWidgets> <QtGui> <QtCore>)
  endif()
  target_precompile_headers(${t} PRIVATE ${_headers})
endfunction()

set(QB_TEST_UNITY_BATCH 8 CACHE STRING "Test sources compiled together in one unity batch")
set(QB_TEST_GROUP_SIZE 12 CACHE STRING
    "Test cases one CTest test runs in one start of its program (QB_TEST_CASES=1 in CTest's environment: one each)")
function(qb_test name)
  cmake_parse_arguments(A "GUI;NO_UNITY" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(A_GUI AND NOT QB_BUILD_GUI)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _qb_test_settings(${name})
  if(A_GUI)
    set(_main qb_gui_test_main)
    set(_kind gui)
  else()
    set(_main GTest::gtest_main)
    set(_kind plain)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock ${_main} Threads::Threads)
  if(QB_TEST_PCH)
    _qb_test_header_target(${_kind})
    target_precompile_headers(${name} REUSE_FROM qb_test_headers_${_kind})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test sources compile in batches: most of their time goes into the
  # project headers they share, which a batch parses once.
  if(NOT A_NO_UNITY)
    _qb_unity(${name} ${QB_TEST_UNITY_BATCH})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(_env "QB_TEST=1")
  if(A_GUI)
    list(APPEND _env "QT_QPA_PLATFORM=offscreen")
  endif()
  # The build lists the program's cases once it is linked
  # (cmake/ListTestCases.cmake); CTest registers them, in groups or one by
  # one, and lists them itself when that list is missing or older than the
  # program (cmake/TestCases.cmake).
  set(_vars
    "set(QB_TC_NAME [==[${name}]==])\n"
    "set(QB_TC_PROGRAM [==[${CMAKE_BINARY_DIR}/tests/${name}]==])\n"
    "set(QB_TC_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(QB_TC_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.txt]==])\n"
    "set(QB_TC_LABEL [==[${A_LABEL}]==])\n"
    "set(QB_TC_TIMEOUT ${A_TIMEOUT})\n"
    "set(QB_TC_ENV [==[${_env}]==])\n"
    "set(QB_TC_GROUP_SIZE ${QB_TEST_GROUP_SIZE})\n")
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases_include.cmake)
  file(WRITE ${_include} ${_vars} "include([==[${PROJECT_SOURCE_DIR}/cmake/TestCases.cmake]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
  set(_list_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases_list.cmake)
  file(WRITE ${_list_script} ${_vars} "include([==[${PROJECT_SOURCE_DIR}/cmake/ListTestCases.cmake]==])\n")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -P ${_list_script}
    COMMENT "Listing the cases of ${name}"
    VERBATIM)
endfunction()

# qb_test_solo(<source> ...): test sources compiled on their own, outside
# their program's unity batches (their file-local helpers share names with
# a neighbour's).
function(qb_test_solo)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# qb_bench(<name> SOURCES ... [LIBS ...] [WIDGET_MAIN]): a Google Benchmark
# program in <build>/bench. WIDGET_MAIN gives it the shared main() that makes
# a QApplication on the offscreen platform.
function(qb_bench name)
  cmake_parse_arguments(A "WIDGET_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(A_WIDGET_MAIN)
    list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/bench/support/WidgetBenchMain.cpp)
    list(APPEND A_LIBS Qt6::Widgets)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${QB_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# qb_add_fuzz_target(<name> SOURCES ... [LIBS ...] [MAX_LEN <bytes>])
# One reader of outside input under a fuzzer. The sources define
# LLVMFuzzerTestOneInput; the seed corpus is tests/fuzz/corpus/<name>/ and
# must hold at least one file.
#  - fuzz build (QB_FUZZ): the libFuzzer program <build>/fuzz/fuzz_<name>,
#    run by scripts/fuzz.sh with -max_len=<MAX_LEN> (default 4096);
#  - test build: the same sources in the one program that replays the
#    corpora, qb_fuzz_replay <name>; CTest test fuzz.<name> with the label
#    "fuzz".
set_property(GLOBAL PROPERTY QB_FUZZ_TARGETS "")
function(qb_add_fuzz_target name)
  cmake_parse_arguments(A "" "MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 4096)
  endif()
  set(_corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  file(GLOB _seeds ${_corpus}/*)
  if(NOT _seeds)
    message(FATAL_ERROR "fuzz target ${name}: no seed files in ${_corpus}")
  endif()
  if(QB_FUZZ)
    set(_exe fuzz_${name})
    add_executable(${_exe} ${A_SOURCES})
    target_link_options(${_exe} PRIVATE -fsanitize=fuzzer,address,undefined)
    set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    # Manifest read by scripts/fuzz.sh: name, program, input cap, seed folder.
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz/targets.txt
         "${name} ${CMAKE_BINARY_DIR}/fuzz/${_exe} ${A_MAX_LEN} ${_corpus}\n")
    add_dependencies(qb_fuzz_targets ${_exe})
  elseif(QB_BUILD_TESTS AND NOT QB_SANITIZE STREQUAL "thread")
    # One program, qb_fuzz_replay (tools/fuzz), replays every corpus: each
    # target's sources compile on their own with the entry point renamed
    # after the target, and the program runs the target its first argument
    # names. One link and one start a replay instead of one program each.
    set(_exe fuzz_${name}_replay)
    add_library(${_exe} OBJECT ${A_SOURCES})
    target_compile_definitions(${_exe} PRIVATE LLVMFuzzerTestOneInput=QbFuzzReplay_${name})
    # The replay only drives the readers, which keep the build's
    # optimisation and line tables, over a small corpus: its sources
    # compile like a test's, from the tests' precompiled headers.
    _qb_test_settings(${_exe})
    if(QB_TEST_PCH)
      # Compiled for the program they end in, as that header is.
      set_target_properties(${_exe} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${_exe} PRIVATE -fPIE)
      _qb_test_header_target(plain)
      target_precompile_headers(${_exe} REUSE_FROM qb_test_headers_plain)
      # and with GoogleTest's options (its definitions), which gcc checks
      # against the header's.
      target_compile_options(${_exe} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
      target_compile_definitions(${_exe} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_DEFINITIONS>)
    endif()
    add_test(NAME fuzz.${name} COMMAND qb_fuzz_replay ${name} -max_len=${A_MAX_LEN} ${_corpus})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  else()
    return()
  endif()
  target_include_directories(${_exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tools/fuzz)
  target_compile_options(${_exe} PRIVATE ${QB_WARNINGS})
  target_link_libraries(${_exe} PRIVATE ${A_LIBS} qb_fuzz_support Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY QB_FUZZ_TARGETS ${name})
endfunction()
