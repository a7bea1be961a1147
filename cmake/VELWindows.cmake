# The Windows cross-build: DLLs named as Windows names them, and its third-party code.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

# The third-party code of the Windows cross-build. The host's /usr/include cannot be put on a cross
# compiler's include path (its C library headers would shadow the Windows ones), so:
# - GoogleTest is built from Debian's sources (package googletest, /usr/src/googletest);
# - pugixml is built from the Debian source of the version installed here (scripts/install-deps.sh unpacks
#   it under /usr/local/src);
# - the header-only libraries (nlohmann_json, CLI11) are seen through a folder that holds only them.
# Each is offered under the target name its find_package() would give, and the find_package() calls of the
# project's folders are redirected to it.

set(VEL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
set(VEL_PUGIXML_SOURCE_DIR "" CACHE PATH "pugixml sources (the folder holding pugixml.cpp) for the Windows build")
set(VEL_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the header-only libraries are installed")

function(vel_redirect_package package)
  string(TOLOWER ${package} name)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${name}-config.cmake "# Provided by VELWindows.cmake\n")
endfunction()

if(VEL_BUILD_TESTS)
  if(NOT EXISTS ${VEL_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${VEL_GOOGLETEST_SOURCE_DIR}: run scripts/install-deps.sh")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VEL_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
  endif()
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# The header-only libraries, alone in a folder of their own.
set(headerOnly ${PROJECT_BINARY_DIR}/header-only/include)
file(MAKE_DIRECTORY ${headerOnly})
foreach(entry nlohmann CLI)
  if(NOT EXISTS ${VEL_HOST_INCLUDE_DIR}/${entry})
    message(FATAL_ERROR "${VEL_HOST_INCLUDE_DIR}/${entry} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK ${VEL_HOST_INCLUDE_DIR}/${entry} ${headerOnly}/${entry} SYMBOLIC)
endforeach()
foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${headerOnly}
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${headerOnly})
endforeach()
vel_redirect_package(nlohmann_json)
vel_redirect_package(CLI11)

if(NOT VEL_PUGIXML_SOURCE_DIR)
  file(GLOB candidates LIST_DIRECTORIES true /usr/local/src/pugixml-*/src)
  list(SORT candidates)
  list(POP_BACK candidates VEL_PUGIXML_SOURCE_DIR)
endif()
if(NOT EXISTS ${VEL_PUGIXML_SOURCE_DIR}/pugixml.cpp)
  message(FATAL_ERROR "No pugixml sources (pugixml.cpp) for the Windows build: run scripts/install-deps.sh")
endif()
add_library(vel_pugixml STATIC ${VEL_PUGIXML_SOURCE_DIR}/pugixml.cpp)
target_include_directories(vel_pugixml SYSTEM PUBLIC ${VEL_PUGIXML_SOURCE_DIR})
set_target_properties(vel_pugixml PROPERTIES CXX_VISIBILITY_PRESET default)
add_library(pugixml::pugixml ALIAS vel_pugixml)
vel_redirect_package(pugixml)
