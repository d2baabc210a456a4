# CMake toolchain file of the Windows build: 64-bit Windows programs from
# Debian's mingw-w64 (the POSIX thread model, for std::thread), linked with
# the static libraries of deps/windows-libs.sh and run here under Wine.
#
#   cmake -S . -B build-windows --toolchain deps/mingw-w64-x86_64.cmake \
#     -DTESSALY_WINDOWS_LIBS="$(deps/windows-libs.sh)"
#
# TESSALY_WINDOWS_LIBS (or the environment variable of that name) is the
# prefix deps/windows-libs.sh printed. pkg-config sees only that prefix's
# .pc files and answers with --static, so pkg_check_modules(SDL2, OPENMPT,
# PNG) give whole static link lines. Every program and module links the
# compilers' runtime (libgcc, libstdc++, winpthread) statically: what is
# built imports only Windows' own DLLs. No link time goes into the files.
# Programs the build runs (test discovery) and the tests CTest runs go
# through deps/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESSALY_WINDOWS_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSALY_WINDOWS_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSALY_WINDOWS_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSALY_WINDOWS_HOST}-windres)

if(NOT TESSALY_WINDOWS_LIBS AND DEFINED ENV{TESSALY_WINDOWS_LIBS})
  set(TESSALY_WINDOWS_LIBS "$ENV{TESSALY_WINDOWS_LIBS}")
endif()
if(NOT EXISTS "${TESSALY_WINDOWS_LIBS}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "TESSALY_WINDOWS_LIBS must name the prefix deps/windows-libs.sh printed")
endif()
set(TESSALY_WINDOWS_LIBS "${TESSALY_WINDOWS_LIBS}" CACHE PATH "Prefix of the Windows libraries (deps/windows-libs.sh prints it)")
# try_compile's projects read this file again: they get the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSALY_WINDOWS_LIBS)

# Libraries, headers and packages from the prefix and mingw-w64's own files
# only; programs (the compilers' helpers, pkg-config) from this machine.
set(CMAKE_FIND_ROOT_PATH "${TESSALY_WINDOWS_LIBS}" /usr/${TESSALY_WINDOWS_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${TESSALY_WINDOWS_LIBS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to supply to pkg-config")

# No link time in the files (a PE header has one): a program or module
# linked again from the same objects is the same bytes (./dist).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
