# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads compilers,
# which have std::thread). Libraries built for Windows are looked for only in the folders of
# CMAKE_FIND_ROOT_PATH: the compiler's own and whatever the caller adds (scripts/windows-check
# adds the folder of the libraries it built).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLFOLD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLFOLD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLFOLD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLFOLD_MINGW_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUILLFOLD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked statically (libstdc++, libgcc, winpthread, zlib, ...), so that a program
# imports only the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
