# The web build's toolchain: Emscripten's own, found beside emcc (Debian's
# package keeps it in /usr/share/emscripten, emsdk in its own folder).
find_program(EMCC emcc REQUIRED)
get_filename_component(emcc_real ${EMCC} REALPATH)
get_filename_component(emscripten_root ${emcc_real} DIRECTORY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
