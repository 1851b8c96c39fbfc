# What both MinGW-w64 toolchain files share; WEBCLIENT_MINGW_TRIPLET names the target.

set(CMAKE_C_COMPILER ${WEBCLIENT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WEBCLIENT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${WEBCLIENT_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW-w64 tree only; programs (cmake, python) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WEBCLIENT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW DLL beside the .exe: the compiler's run-time libraries and winpthread go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
