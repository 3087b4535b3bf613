# Install rules and packages: a .deb and a .tar.gz on Linux, a .zip that
# plays at a double-click on Windows (the programs beside their sample files).
include(GNUInstallDirs)

set(SAMPLES ${PROJECT_SOURCE_DIR}/data/ID.txt ${PROJECT_SOURCE_DIR}/data/map.txt)

if(WIN32)
  install(TARGETS bookstore Game RUNTIME DESTINATION .)
  # Made at build time from their sources, so that an edited sample is the one shipped.
  # The samples are GBK; the README is UTF-8, marked as such for Notepad.
  set(WINDOWS_TEXTS data/ID.txt ID.txt OFF data/map.txt map.txt OFF
      packaging/README-windows.txt README.txt ON LICENSE LICENSE.txt OFF)
  while(WINDOWS_TEXTS)
    list(POP_FRONT WINDOWS_TEXTS source name bom)
    set(target ${CMAKE_BINARY_DIR}/windows/${name})
    add_custom_command(OUTPUT ${target}
                       COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/${source} -DTARGET=${target} -DBOM=${bom}
                               -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                       DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake VERBATIM)
    list(APPEND WINDOWS_FILES ${target})
  endwhile()
  add_custom_target(windows_texts ALL DEPENDS ${WINDOWS_FILES})
  install(FILES ${WINDOWS_FILES} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(TARGETS bookstore Game RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/data/ID.txt ${PROJECT_SOURCE_DIR}/data/map.txt
          DESTINATION ${CMAKE_INSTALL_DATADIR}/moxiang)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Manual pages and the changelog are installed compressed, as Debian keeps
  # them: English pages for every locale, the Chinese ones under zh_CN, where
  # man loads the rules that break Chinese lines.
  find_program(GZIP gzip REQUIRED)
  set(COMPRESSED_DOCS man/bookstore.1 man1/bookstore.1 man/Game.6 man6/Game.6
      man/zh_CN/bookstore.1 zh_CN/man1/bookstore.1 man/zh_CN/Game.6 zh_CN/man6/Game.6
      packaging/changelog doc/changelog)
  while(COMPRESSED_DOCS)
    list(POP_FRONT COMPRESSED_DOCS source place)
    set(target ${CMAKE_BINARY_DIR}/docs/${place}.gz)
    get_filename_component(folder ${target} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    add_custom_command(OUTPUT ${target}
                       COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${target}
                       DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
    list(APPEND COMPRESSED ${target})
    if(place MATCHES "^(zh_CN/)?man")
      get_filename_component(section ${place} DIRECTORY)
      install(FILES ${target} DESTINATION ${CMAKE_INSTALL_MANDIR}/${section})
    endif()
  endwhile()
  add_custom_target(compressed_docs ALL DEPENDS ${COMPRESSED})
  install(FILES ${CMAKE_BINARY_DIR}/docs/doc/changelog.gz packaging/copyright LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_PACKAGE_NAME moxiang)
set(CPACK_PACKAGE_VENDOR "Moxiang developers")
set(CPACK_PACKAGE_CONTACT "Moxiang developers <developers@moxiang.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese console bookstore stock keeper and castle adventure game")
set(CPACK_PACKAGE_DESCRIPTION
    "bookstore keeps the stock of a small shop (books and periodicals) through\n\
a numbered Chinese menu, with GBK exports. Game is a turn-based castle\n\
adventure on a map read from map.txt, with two route answers. Both work in\n\
the current folder; sample files are included.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
