# Compiler settings shared by every target of ours.

# corvane_target_defaults(target): warnings (as errors in our own code) and the
# sanitizers of the native build.
function(corvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
  if(CORVANE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WIN32)
    # _USE_MATH_DEFINES: mingw's <cmath> gives M_PI only with it in strict C++ mode.
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX _USE_MATH_DEFINES)
  endif()
endfunction()

if(CORVANE_SANITIZE AND NOT WIN32)
  string(REPLACE ";" "," _corvane_san "${CORVANE_SANITIZE}")
  add_compile_options(-fsanitize=${_corvane_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_corvane_san})
endif()

# The 32-bit Windows build computes doubles in SSE2 registers, as every other
# build does: the x87 unit would keep intermediate results in 80 bits and round
# them differently. Set here rather than in the toolchain file's initial flags,
# which a build tree configured before would not take up.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# Boost (boost::thread, boost::format) behind one target, corvane_boost:
# natively from the system's packages; for Windows Boost.Thread is compiled
# from Debian's source package (cmake/WindowsBoost.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsBoost.cmake)
else()
  find_package(Threads REQUIRED)
  find_package(Boost 1.74 REQUIRED COMPONENTS thread chrono system)
  add_library(corvane_boost INTERFACE)
  target_link_libraries(corvane_boost INTERFACE Boost::thread Boost::chrono Boost::system Threads::Threads)
endif()
