# Cross-build for 64-bit Windows with Debian's MinGW-w64 compilers (the posix-threads variant, which gives
# std::thread and std::mutex). The C and C++ runtimes and winpthread are linked in statically, so that the
# .exe and .dll files run on Windows (and under Wine) without any DLL beside them but the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VEL_MINGW_TRIPLET}-windres)

# Libraries and headers come from the cross sysroot only; programs run at build time are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${VEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The test binaries run under Wine.
find_program(VEL_WINE NAMES wine wine64)
if(VEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEL_WINE})
endif()
