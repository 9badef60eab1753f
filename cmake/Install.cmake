# Lays the game out the usual way under the install prefix:
#   bin/truckduel                      the game
#   share/truckduel/                   its content (the binary looks in ../share/truckduel)
#   share/applications/truckduel.desktop, share/icons/hicolor/*/apps/truckduel.*,
#   share/metainfo/com.truckduel.game.metainfo.xml
include(GNUInstallDirs)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS truckduel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
