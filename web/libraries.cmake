# The browser build's libraries, under the names the desktop build's
# pkg-config finds give them, so every folder links the same way: libopenmpt,
# libpng and zlib as WebAssembly from deps/web-libs.sh (TESSALY_WEB_LIBS is
# its prefix); no SDL, and no threads.
set(TESSALY_WEB_LIBS "" CACHE PATH "Prefix of the WebAssembly libraries (deps/web-libs.sh prints it)")
if(NOT EXISTS "${TESSALY_WEB_LIBS}/lib/libopenmpt.a")
  message(FATAL_ERROR "TESSALY_WEB_LIBS must name the prefix deps/web-libs.sh printed (web/build sets it)")
endif()
add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT INTERFACE "${TESSALY_WEB_LIBS}/include")
target_link_libraries(PkgConfig::OPENMPT INTERFACE "${TESSALY_WEB_LIBS}/lib/libopenmpt.a")
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_include_directories(PkgConfig::PNG INTERFACE "${TESSALY_WEB_LIBS}/include")
target_link_libraries(PkgConfig::PNG INTERFACE "${TESSALY_WEB_LIBS}/lib/libpng16.a" "${TESSALY_WEB_LIBS}/lib/libz.a")
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
