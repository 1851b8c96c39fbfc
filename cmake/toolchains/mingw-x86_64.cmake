# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64): the tests,
# which run under wine64 (this machine's kernel cannot run 32-bit programs). Use through the
# `windows-x64` preset.
#
# The -posix compilers give std::thread and std::mutex; libgcc, libstdc++ and winpthread are
# linked statically, so each .exe runs without any MinGW DLL on Wine's path. CTest and GoogleTest's
# test discovery start the executables through `wine`; set WINEPREFIX to a prefix of your own
# (scripts/test-windows makes a fresh one per run).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(WEBCLIENT_MINGW_TRIPLET x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")

find_program(WEBCLIENT_WINE wine)
if(WEBCLIENT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${WEBCLIENT_WINE}")
endif()
