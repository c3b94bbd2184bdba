# Helpers shared by every library and program of the project.

set(VORLAN_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Warnings as errors on our own code only. GCC 12's maybe-uninitialized analysis gives false
# alarms inside std::variant and std::optional that come and go with inlining decisions.
function(vorlan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Werror=switch
                                           -Wno-maybe-uninitialized)
endfunction()

# Precompiled headers, off by default. Nearly all the text an application source hands the
# compiler is the standard library's, Qt's and GoogleTest's headers, but with GCC 12 loading the
# 90 MB precompiled header costs each source about what parsing them saves (measured on the
# application's sources and tests), so they pay only where a compiler loads them cheaply.
option(VORLAN_PCH "Precompile the standard, Qt and GoogleTest headers" OFF)
set(VORLAN_PCH_STD <algorithm> <any> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint>
    <cstdlib> <cstring> <deque> <expected> <filesystem> <fstream> <functional> <map> <memory>
    <mutex> <optional> <set> <span> <sstream> <string> <string_view> <system_error> <thread>
    <tuple> <unordered_map> <utility> <variant> <vector>)
set(VORLAN_PCH_QT <QApplication> <QImage> <QPainter> <QDir>)
set(VORLAN_PCH_TEST <gtest/gtest.h>)

# vorlan_pch(TARGET [QT] [TEST]) precompiles the standard headers for TARGET, with Qt's and
# GoogleTest's when asked.
function(vorlan_pch target)
  if(NOT VORLAN_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "QT;TEST" "" "" ${ARGN})
  set(headers ${VORLAN_PCH_STD})
  if(ARG_QT)
    list(APPEND headers ${VORLAN_PCH_QT})
  endif()
  if(ARG_TEST)
    list(APPEND headers ${VORLAN_PCH_TEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# vorlan_library(NAME DEPS a b ...) builds libs/NAME as vorlan_NAME from every
# source under src/, with public headers under include/.
function(vorlan_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(vorlan_${name} STATIC ${sources})
  add_library(vorlan::${name} ALIAS vorlan_${name})
  target_include_directories(vorlan_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                            PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(vorlan_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(vorlan_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  vorlan_warnings(vorlan_${name})
endfunction()

# vorlan_test_paths(FILE DATA) writes FILE in the current build folder: the paths a test or
# benchmark program reads through cmake/test_paths.hpp, with DATA as its data folder.
function(vorlan_test_paths file data)
  set(paths_data ${data})
  set(paths_output ${CMAKE_CURRENT_BINARY_DIR})
  configure_file(${VORLAN_CMAKE_DIR}/test_paths.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/${file} @ONLY)
endfunction()

# Every source of TARGET sees the path macros of cmake/test_paths.hpp without including it.
function(vorlan_use_test_paths target)
  target_compile_options(${target} PRIVATE -include ${VORLAN_CMAKE_DIR}/test_paths.hpp)
endfunction()

# vorlan_tests(NAME LIBS a b ...) builds every tests/*_test.cpp of the current
# folder into one test program, registered test by test with CTest. Every
# program shares one main (cmake/test_main.cpp), built once.
function(vorlan_tests name)
  if(NOT VORLAN_BUILD_TESTS)
    return()
  endif()
  if(NOT TARGET vorlan_test_main)
    add_library(vorlan_test_main STATIC ${VORLAN_CMAKE_DIR}/test_main.cpp)
    target_link_libraries(vorlan_test_main PUBLIC GTest::gtest)
    vorlan_warnings(vorlan_test_main)
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  vorlan_test_paths(${name}_tests_paths.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  add_executable(${name}_tests ${sources} ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_paths.cpp)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} vorlan_test_main GTest::gtest GTest::gmock)
  vorlan_use_test_paths(${name}_tests)
  # The code under test is optimised in its libraries; the tests' own code needs no more than
  # -Og, which compiles a test source in about three quarters of the time -O2 takes.
  target_compile_options(${name}_tests PRIVATE -Og)
  vorlan_warnings(${name}_tests)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()

# The libraries a program's start binds most symbols to, the most first. The loader binds every
# library's references as the program starts (some 20,000 symbols for the window), looking each up
# in the loaded libraries in the order they were named: named first, these answer most lookups
# from the first few. libm keeps its place before libc, as without this list, so that a function
# both define binds as before.
set(VORLAN_FIRST_SEARCHED
  Qt6Core Qt6Gui stdc++ m c glib-2.0 spdlog icuuc dbus-1 harfbuzz Qt6DBus gobject-2.0 X11
  mount systemd png16 freetype Qt6OpenGL pango-1.0 fontconfig Qt6Widgets cairo)
# The runtime files of those that no -dev package of the build's names for the linker.
set(VORLAN_FIRST_SEARCHED_RUNTIME dbus-1 libdbus-1.so.3 systemd libsystemd.so.0)

# Names the libraries of VORLAN_FIRST_SEARCHED first among the target's own, in that order; one
# the linker cannot find is left where it falls.
function(vorlan_first_searched target)
  set(names "")
  foreach(lib ${VORLAN_FIRST_SEARCHED})
    if(lib STREQUAL "stdc++" OR lib STREQUAL "m" OR lib STREQUAL "c")
      string(APPEND names ",-l${lib}")
      continue()
    endif()
    set(candidates ${lib})
    list(FIND VORLAN_FIRST_SEARCHED_RUNTIME ${lib} at)
    if(at GREATER_EQUAL 0)
      math(EXPR next "${at} + 1")
      list(GET VORLAN_FIRST_SEARCHED_RUNTIME ${next} runtime)
      list(APPEND candidates ${runtime})
    endif()
    find_library(VORLAN_FIRST_SEARCHED_${lib} NAMES ${candidates})
    if(VORLAN_FIRST_SEARCHED_${lib})
      string(APPEND names ",${VORLAN_FIRST_SEARCHED_${lib}}")
    endif()
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed${names},--pop-state")
endfunction()
