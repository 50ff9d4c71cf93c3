# Cross-compile the shipped 32-bit Kestrava.exe and kestravac.exe.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)

set(CMAKE_C_COMPILER   ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLE}-windres)

# Plain i686: 32-bit Vista and 7 run on processors without SSE2, so no
# vector instruction may be assumed. The grain engines (SSE2, AVX2,
# AVX-512) carry their own instruction sets and are chosen at run time; the
# compiler realigns the stack where their vectors need it, since 32-bit
# Windows only promises 4 bytes. tests/release checks the programs for
# vector code outside them.
set(CMAKE_C_FLAGS_INIT "-march=i686")
set(CMAKE_CXX_FLAGS_INIT "-march=i686")

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
