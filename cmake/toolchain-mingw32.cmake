# Cross build for 32-bit Windows with mingw-w64 (posix thread model):
#   cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake -S . -B build/win32
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CORVANE_MINGW_TRIPLE i686-w64-mingw32)
# Doubles are computed in SSE2 registers here too (cmake/CorvaneOptions.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
