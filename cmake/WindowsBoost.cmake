# Boost for the Windows builds, behind the INTERFACE target corvane_boost.
#
# boost::format is header-only: the compiler sees the system's Boost headers
# through a folder that holds nothing but a symlink boost -> /usr/include/boost
# (never all of /usr/include, whose Linux headers would shadow mingw's own).
# Boost.Thread (with the parts of Boost.Chrono its timed waits use) is compiled
# here into a static libboost_thread.a from the sources in Debian's boost1.74
# source package. The package is fetched with apt-get source into the build
# tree once and only the two source folders are extracted, so a reconfigure or
# a rebuild redoes neither; the library itself is an ordinary target of the
# build. The deb-src entry that apt-get source needs is made by
# scripts/install-deps.sh.

set(CORVANE_BOOST_PACKAGE boost1.74)
set(_cb_cache ${CMAKE_BINARY_DIR}/_deps/boost)
set(_cb_src ${_cb_cache}/src)
set(_cb_include ${_cb_cache}/include)

# Headers: the symlink folder.
if(NOT EXISTS ${_cb_include}/boost/version.hpp)
  if(NOT EXISTS /usr/include/boost/version.hpp)
    message(FATAL_ERROR "Boost headers not found in /usr/include/boost: run scripts/install-deps.sh")
  endif()
  file(MAKE_DIRECTORY ${_cb_include})
  file(CREATE_LINK /usr/include/boost ${_cb_include}/boost SYMBOLIC)
endif()

# Sources: fetched and extracted once per build tree.
if(NOT EXISTS ${_cb_src}/.complete)
  file(MAKE_DIRECTORY ${_cb_cache}/download)
  file(GLOB _cb_tarball ${_cb_cache}/download/${CORVANE_BOOST_PACKAGE}_*.orig.tar.*)
  if(NOT _cb_tarball)
    message(STATUS "Fetching Debian's ${CORVANE_BOOST_PACKAGE} source package for Boost.Thread")
    execute_process(
      COMMAND apt-get source --download-only ${CORVANE_BOOST_PACKAGE}
      WORKING_DIRECTORY ${_cb_cache}/download
      RESULT_VARIABLE _cb_result
      OUTPUT_VARIABLE _cb_output
      ERROR_VARIABLE _cb_output)
    file(GLOB _cb_tarball ${_cb_cache}/download/${CORVANE_BOOST_PACKAGE}_*.orig.tar.*)
    if(NOT _cb_result EQUAL 0 OR NOT _cb_tarball)
      message(FATAL_ERROR "apt-get source ${CORVANE_BOOST_PACKAGE} failed (is the deb-src entry there? "
                          "run scripts/install-deps.sh windows):\n${_cb_output}")
    endif()
  endif()
  list(GET _cb_tarball 0 _cb_tarball)
  file(REMOVE_RECURSE ${_cb_src})
  file(MAKE_DIRECTORY ${_cb_src})
  message(STATUS "Extracting Boost.Thread and Boost.Chrono sources from ${_cb_tarball}")
  execute_process(
    COMMAND tar -xf ${_cb_tarball} --strip-components=1 --wildcards
            "*/libs/thread/src/*" "*/libs/chrono/src/*"
    WORKING_DIRECTORY ${_cb_src}
    RESULT_VARIABLE _cb_result
    ERROR_VARIABLE _cb_output)
  if(NOT _cb_result EQUAL 0 OR NOT EXISTS ${_cb_src}/libs/thread/src/win32/thread.cpp)
    message(FATAL_ERROR "Could not extract Boost.Thread's sources from ${_cb_tarball}:\n${_cb_output}")
  endif()
  file(TOUCH ${_cb_src}/.complete)
endif()

add_library(corvane_boost_thread STATIC
  ${_cb_src}/libs/thread/src/win32/thread.cpp
  ${_cb_src}/libs/thread/src/win32/tss_dll.cpp
  ${_cb_src}/libs/thread/src/win32/tss_pe.cpp
  ${_cb_src}/libs/thread/src/win32/thread_primitives.cpp
  ${_cb_src}/libs/thread/src/future.cpp
  ${_cb_src}/libs/chrono/src/chrono.cpp
  ${_cb_src}/libs/chrono/src/thread_clock.cpp
  ${_cb_src}/libs/chrono/src/process_cpu_clocks.cpp)
set_target_properties(corvane_boost_thread PROPERTIES OUTPUT_NAME boost_thread
  ARCHIVE_OUTPUT_DIRECTORY ${_cb_cache}/lib)
target_include_directories(corvane_boost_thread SYSTEM PRIVATE ${_cb_include})
target_compile_definitions(corvane_boost_thread PRIVATE
  BOOST_THREAD_BUILD_LIB=1 BOOST_THREAD_WIN32 BOOST_THREAD_USES_CHRONO BOOST_CHRONO_STATIC_LINK=1
  WIN32_LEAN_AND_MEAN BOOST_USE_WINDOWS_H _WIN32_WINNT=0x0601)
# Not our code: its warnings are not ours to fix.
target_compile_options(corvane_boost_thread PRIVATE -w)

add_library(corvane_boost INTERFACE)
target_include_directories(corvane_boost SYSTEM INTERFACE ${_cb_include})
target_compile_definitions(corvane_boost INTERFACE BOOST_THREAD_USE_LIB BOOST_CHRONO_STATIC_LINK=1)
target_link_libraries(corvane_boost INTERFACE corvane_boost_thread)
