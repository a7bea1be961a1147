# Warnings, exports and test registration shared by every target of the project.

function(vel_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                              -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
                                              -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
    # GCC 12 (MinGW-w64's here) warns about the standard library's own string copies when it inlines them
    # (-Wrestrict, a known false positive of that version).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
  endif()
endfunction()

# vel_library(NAME SOURCES... [DEPENDS libs...])
# A shared library whose public headers live in PublicInterfaces/ beside its sources.
function(vel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/PublicInterfaces
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  vel_warnings(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# vel_test(NAME SOURCES... [DEPENDS libs...])
function(vel_test name)
  if(NOT VEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} VELTestSupport GTest::gtest GTest::gtest_main)
  vel_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    # One run of the whole binary under the emulator, which takes seconds to start: no listing of its cases
    # at build time and no process per case.
    add_test(NAME ${name} COMMAND ${name})
  else()
    # A case that hangs fails after ten minutes (the longest, under the sanitizers on two cores, take about two).
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1"
                         TIMEOUT 600)
  endif()
endfunction()
