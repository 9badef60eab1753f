# Lays the game out under the install prefix where Debian puts games:
#   games/truckduel                    the game
#   share/truckduel/                   its content (the binary looks in ../share/truckduel)
#   share/applications/truckduel.desktop, share/icons/hicolor/*/apps/truckduel.*,
#   share/metainfo/com.truckduel.game.metainfo.xml
#   share/man/man6/truckduel.6.gz      the manual page
#   share/doc/truckduel/copyright, share/doc/truckduel/changelog.gz
include(GNUInstallDirs)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS truckduel RUNTIME DESTINATION games)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/truckduel
        PATTERN README.md EXCLUDE)
install(FILES ${packaging}/truckduel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES ${packaging}/icons/truckduel-${size}.png RENAME truckduel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${packaging}/icons/truckduel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${packaging}/com.truckduel.game.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/com.truckduel.game.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/com.truckduel.game.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go in compressed as Debian wants them:
# gzip at its best, without the name and time stamp.
configure_file(${packaging}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(docs ${CMAKE_CURRENT_BINARY_DIR}/truckduel.6.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${docs}
                   COMMAND gzip -9nc ${packaging}/truckduel.6 > ${CMAKE_CURRENT_BINARY_DIR}/truckduel.6.gz
                   COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
                   DEPENDS ${packaging}/truckduel.6 ${CMAKE_CURRENT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(truckduel_docs ALL DEPENDS ${docs})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/truckduel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/truckduel)
