# Install rules and packages: a .deb and a .tar.gz on Linux, a .zip that
# plays at a double-click on Windows (the programs beside their sample files).
include(GNUInstallDirs)

set(SAMPLES ${PROJECT_SOURCE_DIR}/data/ID.txt ${PROJECT_SOURCE_DIR}/data/map.txt)

if(WIN32)
  install(TARGETS bookstore Game RUNTIME DESTINATION .)
  foreach(source ${SAMPLES} ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt)
    get_filename_component(name ${source} NAME)
    if(name STREQUAL "README-windows.txt")
      set(name README.txt)
    endif()
    file(READ ${source} text)
    # Windows text files: every line ends in CR LF.
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${CMAKE_BINARY_DIR}/windows/${name} "${text}")
    install(FILES ${CMAKE_BINARY_DIR}/windows/${name} DESTINATION .)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(TARGETS bookstore Game RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${SAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/moxiang)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Manual pages and the changelog are installed compressed, as Debian keeps them.
  find_program(GZIP gzip REQUIRED)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
  foreach(source man/bookstore.1 man/Game.6 packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(target ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${target}
                       COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${target}
                       DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
    list(APPEND COMPRESSED ${target})
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${COMPRESSED})
  install(FILES ${CMAKE_BINARY_DIR}/man/bookstore.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/man/Game.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${CMAKE_BINARY_DIR}/man/changelog.gz packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
