# Test support for the Windows cross build (cmake/mingw-w64-x86_64.cmake).
#
# There is no GoogleTest package for the mingw toolchain, so Debian's
# googletest sources are built here with the cross compilers. Each suite is
# a Windows program run whole under Wine, in a Wine prefix of this build
# folder: the suites' own output lists every case.

set(QX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "googletest sources built with the cross compilers (Debian package googletest)")
if(NOT EXISTS ${QX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "googletest sources not found in ${QX_GOOGLETEST_SOURCE}")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${QX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

# Paths baked into the suites are this machine's; under Wine the root of
# the Linux file system is drive Z:.
set(QX_TEST_PATH_PREFIX "Z:")

set(QX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH
  "Wine prefix the Windows suites run in")
# No Mono or Gecko: nothing here needs them, and their installers would ask
# to download.
set(QX_WINE_ENV
  "WINEPREFIX=${QX_WINE_PREFIX}"
  "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml=")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "wine not found: the Windows suites are built but not registered as tests")
else()
  # Creating a prefix takes several seconds; an existing one is only checked.
  add_test(NAME wine_prefix COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh)
  set_tests_properties(wine_prefix PROPERTIES
    ENVIRONMENT "${QX_WINE_ENV}" FIXTURES_SETUP qx_wine_prefix)
endif()

# Registers a Windows suite: run under the emulator (add_test prepends it
# to a target's command) in the build's prefix.
function(qx_add_wine_test name)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${QX_WINE_ENV}" FIXTURES_REQUIRED qx_wine_prefix)
endfunction()
