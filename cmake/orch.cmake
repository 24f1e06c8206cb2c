# Shared build settings and helpers for every target of the tree.

set(ORCH_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

if(ORCH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORCH_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(ORCH_FUZZ)
  # Coverage for libFuzzer on every library, with the sanitizers catching what
  # it finds; undefined behaviour stops the run like a crash.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

find_program(ORCH_CCACHE ccache)
if(ORCH_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORCH_CCACHE})
endif()

# Every target names its source files in its folder's CMakeLists.txt; the
# test `sources_listed` (scripts/check_source_lists) fails on a .cpp file that
# no list names, so a forgotten file cannot drop out of the build unseen.
# AUTOMOC finds a QObject header through the .cpp file of the same name.

# orch_logic_library(name file...) : a static library of plain C++ (no Qt).
function(orch_logic_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORCH_WARNINGS})
endfunction()

# orch_ui_library(name file...) : a static library of windows (Qt Widgets allowed).
function(orch_ui_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORCH_WARNINGS})
  target_link_libraries(${name} PUBLIC Qt6::Widgets)
endfunction()

# orch_label_target(label target) : `target` joins orch_LABEL_tests, so a
# build of that one target makes every test of the label (scripts/test builds
# orch_unit_tests and orch_e2e_tests for the sanitizer runs, not the windows' tests).
function(orch_label_target label target)
  if(NOT TARGET orch_${label}_tests)
    add_custom_target(orch_${label}_tests)
  endif()
  add_dependencies(orch_${label}_tests ${target})
endfunction()

# orch_gtests(name LABEL label FILES file... LIBS lib...) : one GoogleTest
# executable of the given files, its cases registered one by one.
function(orch_gtests name)
  cmake_parse_arguments(A "" "LABEL" "FILES;LIBS" ${ARGN})
  add_executable(${name} ${A_FILES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE ORCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                             ORCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Plain case names: a dump of the parameter bytes helps nobody reading the log.
  # The update tool remembers the bit rate found per port in the user's
  # configuration folder: the tests keep theirs in the build tree.
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS ${A_LABEL}
                       ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/config-home" DISCOVERY_TIMEOUT 60)
  orch_label_target(${A_LABEL} ${name})
endfunction()

# orch_qtests(LABEL label FILES file... LIBS lib...) : one Qt Test executable
# per file, named after it, run on the offscreen platform.
function(orch_qtests)
  cmake_parse_arguments(A "" "LABEL" "FILES;LIBS" ${ARGN})
  foreach(src ${A_FILES})
    get_filename_component(base ${src} NAME_WE)
    add_executable(${base} ${src})
    set_target_properties(${base} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${base} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${base} PRIVATE ${A_LIBS} Qt6::Test Qt6::Widgets)
    target_compile_definitions(${base} PRIVATE ORCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                               ORCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_test(NAME ${base} COMMAND ${base})
    # The remembered bit rates stay in the build tree, as for the GoogleTest cases.
    set_tests_properties(${base} PROPERTIES LABELS ${A_LABEL} TIMEOUT 300
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/config-home")
    orch_label_target(${A_LABEL} ${base})
  endforeach()
endfunction()

# orch_drawing_test(name script folder) : a unit test that the committed
# pictures in folder are exactly what scripts/<script> draws.
function(orch_drawing_test name script folder)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/${script} --check ${folder})
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endif()
endfunction()
