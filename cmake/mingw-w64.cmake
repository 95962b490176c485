# Cross-compiles 64-bit Windows programs with mingw-w64 (Debian's g++-mingw-w64-x86-64-posix).
#   cmake -S runner/windows -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Programs are GUI-subsystem with a wide-character entry (wWinMain); targets that want a console set
# WIN32_EXECUTABLE OFF. Everything links the C and C++ runtimes statically, so no MinGW DLL ships.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ULVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ULVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ULVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ULVO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ULVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -municode: UNICODE everywhere and the wide entry points (wWinMain, wmain).
set(CMAKE_C_FLAGS_INIT "-municode")
set(CMAKE_CXX_FLAGS_INIT "-municode")

set(ULVO_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-municode ${ULVO_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ULVO_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ULVO_MINGW_STATIC_RUNTIME}")

# CMake's compiler checks build plain main() programs, which the wide entry cannot link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# GUI subsystem (-mwindows) for every executable unless a target says otherwise.
set(CMAKE_WIN32_EXECUTABLE ON)

