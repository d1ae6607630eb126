# GoogleTest for the Windows builds: Debian's sources (/usr/src/googletest,
# from libgtest-dev) compiled with the mingw compiler inside the build, under
# the names that find_package(GTest) gives natively (GTest::gtest,
# GTest::gmock, GTest::gtest_main), so that corvane_add_gtest is the same in
# every build.
set(CORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources compiled for the Windows builds")
if(NOT EXISTS ${CORVANE_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${CORVANE_GTEST_SOURCE}: run scripts/install-deps.sh")
endif()

set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_build_tests OFF CACHE BOOL "" FORCE)
set(gtest_build_samples OFF CACHE BOOL "" FORCE)
add_subdirectory(${CORVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)

foreach(lib gtest gmock gtest_main gmock_main)
  # Not our code: no warnings from its sources, and its headers are system
  # headers for our tests.
  target_compile_options(${lib} PRIVATE -w)
  get_target_property(_cg_dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  if(_cg_dirs)
    set_target_properties(${lib} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_cg_dirs}")
  endif()
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()
