# Test helpers shared by every folder.
#
# Native builds use Debian's GoogleTest and register each test case with CTest.
# The Windows build compiles GoogleTest from its source package and runs each
# test program under Wine inside the virtual display that the fixture starts.

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  if(NOT TARGET gtest)
    set(GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  set(LUMIGRAB_GTEST_LIBS gtest gmock)
  set(LUMIGRAB_GTEST_MAIN gtest_main)

  set(LUMIGRAB_WINE_SESSION ${CMAKE_SOURCE_DIR}/scripts/wine-session)
  add_test(NAME wine.start COMMAND ${LUMIGRAB_WINE_SESSION} start ${CMAKE_BINARY_DIR})
  add_test(NAME wine.stop COMMAND ${LUMIGRAB_WINE_SESSION} stop ${CMAKE_BINARY_DIR})
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(LUMIGRAB_GTEST_LIBS GTest::gtest GTest::gmock)
  set(LUMIGRAB_GTEST_MAIN GTest::gtest_main)
endif()

# lumigrab_add_test(<name> SOURCES ... [LIBS ...] [NO_MAIN])
function(lumigrab_add_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${LUMIGRAB_GTEST_LIBS})
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${LUMIGRAB_GTEST_MAIN})
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    # One Wine start per program; the program's own output lists its cases.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600 RESOURCE_LOCK display)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endif()
endfunction()
