# Cross-compiling for 32-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-i686): the program that
# users run. Use through the `windows-i686` preset.
#
# The -posix compilers give std::thread and std::mutex; libgcc, libstdc++ and winpthread are
# linked statically, so the .exe needs no DLL beside it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(WEBCLIENT_MINGW_TRIPLET i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
