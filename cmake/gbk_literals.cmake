# GBK literals for a compiler without a GBK execution charset (clang,
# Emscripten): our sources stay UTF-8, and the build compiles copies of them
# in which tools/gbk_literals has written every ordinary literal in GBK.
# gbk_copies(), at the end of a folder's CMakeLists.txt, makes every target
# of the folder use the copies (a copy's rule has to be made in the folder of
# the target that compiles it); with a compiler that writes GBK itself it
# does nothing.

set(GBK_MIRROR ${CMAKE_BINARY_DIR}/gbk)

function(build_gbk_literals_tool)
  set(tool_build ${CMAKE_BINARY_DIR}/gbk_literals_tool)
  # The host's compiler, not the target's: no toolchain file is passed on,
  # and the compiler a wrapper such as emcmake names in CC and CXX is not used.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX
                          ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/tools/gbk_literals -B ${tool_build}
                          -DCMAKE_BUILD_TYPE=Release
                  RESULT_VARIABLE configured OUTPUT_QUIET)
  if(configured EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${tool_build} RESULT_VARIABLE built OUTPUT_QUIET)
  endif()
  find_program(GBK_LITERALS_TOOL gbk_literals PATHS ${tool_build} ${tool_build}/Release NO_DEFAULT_PATH
               NO_CMAKE_FIND_ROOT_PATH)
  if(NOT GBK_LITERALS_TOOL)
    message(FATAL_ERROR "Could not build tools/gbk_literals with the host's C++ compiler and iconv")
  endif()
endfunction()

# The copy of one of our files, made when the file changes.
function(gbk_copy source copy_var)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
  set(copy ${GBK_MIRROR}/${relative})
  get_property(made GLOBAL PROPERTY gbk_copy_${relative})
  if(NOT made)
    set_property(GLOBAL PROPERTY gbk_copy_${relative} TRUE)
    get_filename_component(folder ${copy} DIRECTORY)
    add_custom_command(OUTPUT ${copy}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND ${GBK_LITERALS_TOOL} ${source} ${copy}
                       DEPENDS ${source} ${GBK_LITERALS_TOOL}
                       COMMENT "GBK literals: ${relative}" VERBATIM)
  endif()
  set(${copy_var} ${copy} PARENT_SCOPE)
endfunction()

# Every header of ours, copied before anything is compiled, so that an
# include finds the copy first.
function(gbk_copy_headers)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/bookstore/*.h ${PROJECT_SOURCE_DIR}/game/*.h ${PROJECT_SOURCE_DIR}/platform/*.h
       ${PROJECT_SOURCE_DIR}/support/*.h ${PROJECT_SOURCE_DIR}/tests/*.h)
  set(copies)
  foreach(header IN LISTS headers)
    gbk_copy(${header} copy)
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(gbk_headers DEPENDS ${copies})
endfunction()

function(gbk_copies_for target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(copies)
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(FIND ${source} ${PROJECT_SOURCE_DIR}/ inside)
    if(inside EQUAL 0 AND source MATCHES "\\.cpp$")
      gbk_copy(${source} source)
    endif()
    list(APPEND copies ${source})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${copies})
  # An include finds the copy of a header first, wherever it is included from.
  foreach(folder bookstore game platform platform/include platform/posix platform/windows support tests/harness tests/programs)
    target_include_directories(${target} BEFORE PRIVATE ${GBK_MIRROR}/${folder})
  endforeach()
  # __FILE__ names the source, not its copy.
  target_compile_options(${target} PRIVATE -fmacro-prefix-map=${GBK_MIRROR}/=${PROJECT_SOURCE_DIR}/)
  add_dependencies(${target} gbk_headers)
endfunction()

function(gbk_copies)
  if(NOT GBK_BY_COPIES)
    return()
  endif()
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    gbk_copies_for(${target})
  endforeach()
endfunction()
