# Shared target helpers. Every source folder is one target; its sources are the .cpp files found in
# that folder and in the subfolders it names (SUBDIRS: the layers of a larger target), so adding a
# file needs no edit here.

set(ZUV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wconversion-null
    -Wno-unused-parameter -Wno-missing-field-initializers)
if(ZUV_WERROR)
  list(APPEND ZUV_WARNINGS -Werror)
endif()
# GCC 12 at -O3 reports -Wrestrict inside std::string when a literal is prepended to a temporary
# ("(" + s): a known false positive of that compiler, not a fault in our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ZUV_WARNINGS -Wno-restrict)
endif()

if(ZUV_SANITIZE)
  add_compile_options(-fsanitize=${ZUV_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZUV_SANITIZE})
endif()

# zuv_sources(<out-var> <folder-relative subdirs>...)
# The .cpp and .h files of the current folder and of the named subfolders.
function(zuv_sources out_sources out_headers)
  set(sources)
  set(headers)
  foreach(dir . ${ARGN})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    file(GLOB dir_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${dir_sources})
    list(APPEND headers ${dir_headers})
  endforeach()
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_headers} ${headers} PARENT_SCOPE)
endfunction()

# zuv_library(<name> [SUBDIRS <subfolders>...] [DEPS <targets>...])
# Builds every .cpp in the current folder and its named subfolders into <name>; the include root is
# the repository root, so headers are included as "engine/core/world.h".
function(zuv_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
  zuv_sources(sources headers ${ARG_SUBDIRS})
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${ZUV_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ZUV_CHECKS)
      target_compile_definitions(${name} PUBLIC ZUV_CHECKS=1)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    if(ZUV_CHECKS)
      target_compile_definitions(${name} INTERFACE ZUV_CHECKS=1)
    endif()
  endif()
endfunction()

# zuv_test_suite(<name> [SUBDIRS <subfolders>...] [DEPS <targets>...])
# One GoogleTest executable from every .cpp in the current folder and its named subfolders; each test
# case becomes a ctest entry labelled <name>.
function(zuv_test_suite name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
  zuv_sources(sources headers ${ARG_SUBDIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ZUV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zuv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZUV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZUV_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()

# zuv_benchmark(<name> SOURCES <files>... [DEPS <targets>...])
# A Google Benchmark program plus a short smoke run in ctest (label "bench"); the smoke run checks
# that it runs, never how fast.
function(zuv_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZUV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(ZUV_BUILD_TESTS)
    add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.001)
    # ZUV_BENCH_SMOKE lets a program shrink its sizes and worker counts for the smoke run.
    set_tests_properties(${name}.smoke PROPERTIES LABELS bench TIMEOUT 300 ENVIRONMENT ZUV_BENCH_SMOKE=1)
  endif()
endfunction()
