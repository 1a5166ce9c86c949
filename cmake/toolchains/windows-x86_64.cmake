# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant, whose
# C++ runtime has std::thread). Libraries are looked up only in QUORVEL_WINDOWS_PREFIX, where
# scripts/windows-libraries puts the static zlib, libpng, giflib and GoogleTest, in
# QUORVEL_WINDOWS_QT, where scripts/windows-qt puts Qt, and in the compiler's own folder for the
# system's import libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVEL_WINDOWS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVEL_WINDOWS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVEL_WINDOWS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVEL_WINDOWS_TRIPLET}-windres)

# Handed on to try_compile's projects as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_WINDOWS_PREFIX QUORVEL_WINDOWS_QT)
foreach(variable QUORVEL_WINDOWS_PREFIX QUORVEL_WINDOWS_QT)
  if(NOT ${variable} AND DEFINED ENV{${variable}})
    set(${variable} $ENV{${variable}})
  endif()
endforeach()
set(CMAKE_FIND_ROOT_PATH ${QUORVEL_WINDOWS_PREFIX} ${QUORVEL_WINDOWS_QT} /usr/${QUORVEL_WINDOWS_TRIPLET})
if(QUORVEL_WINDOWS_QT)
  # moc, rcc and uic run on the build machine: the system's Qt of the same version has them.
  set(QT_HOST_PATH /usr)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# msvcrt's struct stat holds a 32-bit size; with 64-bit offsets stat and fstat report the size
# of files of 2 GiB and more correctly.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
# GCC 12 warns wrongly about "text" + std::string at -O2 (its bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -Wno-restrict")
# One .exe that needs only the DLLs every Windows has: the C++ runtime, libgcc and the threads
# library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs (ctest, try_run) run under Wine, through a wrapper that tries again when Wine
# fails to start one (scripts/wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)
