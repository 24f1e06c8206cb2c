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

# orch_sources(VAR dir...) : the .cpp files of the given folders (not recursive).
function(orch_sources var)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# orch_logic_library(name dir...) : a static library of plain C++ (no Qt).
function(orch_logic_library name)
  orch_sources(srcs ${ARGN})
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORCH_WARNINGS})
endfunction()

# orch_ui_library(name dir...) : a static library of windows (Qt Widgets allowed).
function(orch_ui_library name)
  orch_sources(srcs ${ARGN})
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  # Headers are listed too, so moc sees a QObject header that has no source
  # file of its own, and a header added later is picked up at the next run.
  foreach(dir ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND srcs ${headers})
  endforeach()
  # moc's bookkeeping does not notice a file list that changed between two
  # runs of the globs (vtable link errors follow); start it afresh then.
  string(SHA1 list_hash "${srcs}")
  if(NOT "${list_hash}" STREQUAL "${ORCH_MOC_LIST_${name}}")
    file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen)
    set(ORCH_MOC_LIST_${name} ${list_hash} CACHE INTERNAL "")
  endif()
  add_library(${name} STATIC ${srcs})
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

# orch_gtests(name LABEL label DIRS dir... LIBS lib...) : one GoogleTest
# executable from every test_*.cpp of the folders, its cases registered one by one.
function(orch_gtests name)
  cmake_parse_arguments(A "" "LABEL" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(dir ${A_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/test_*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE ORCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                             ORCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Plain case names: a dump of the parameter bytes helps nobody reading the log.
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS ${A_LABEL} DISCOVERY_TIMEOUT 60)
  orch_label_target(${A_LABEL} ${name})
endfunction()

# orch_qtests(LABEL label DIRS dir... LIBS lib...) : one Qt Test executable per
# tst_*.cpp, run on the offscreen platform.
function(orch_qtests)
  cmake_parse_arguments(A "" "LABEL" "DIRS;LIBS" ${ARGN})
  foreach(dir ${A_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/tst_*.cpp)
    foreach(src ${found})
      get_filename_component(base ${src} NAME_WE)
      add_executable(${base} ${src})
      set_target_properties(${base} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      target_include_directories(${base} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
      target_link_libraries(${base} PRIVATE ${A_LIBS} Qt6::Test Qt6::Widgets)
      target_compile_definitions(${base} PRIVATE ORCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                                 ORCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      add_test(NAME ${base} COMMAND ${base})
      set_tests_properties(${base} PROPERTIES LABELS ${A_LABEL} TIMEOUT 300
                           ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
      orch_label_target(${A_LABEL} ${base})
    endforeach()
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
