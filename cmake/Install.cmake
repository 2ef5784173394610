# What `cmake --install` puts into a prefix: the program, its desktop entry,
# AppStream metainfo, icons drawn at build time, and the manual page.
if(CMAKE_CROSSCOMPILING OR NOT TARGET tower OR NOT TARGET tower_icons OR NOT TARGET tower_manpage)
  return()
endif()

include(GNUInstallDirs)

# The id names the desktop entry, the metainfo and the icon alike.
set(TOWER_APP_ID "net.stackingtower.tower")
# Day of the release named by the project version; move both together.
set(TOWER_RELEASE_DATE "2026-12-23")
set(TOWER_ICON_SIZES 48 64 128 256)

set(tower_packaging_out ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tower.desktop.in
               ${tower_packaging_out}/${TOWER_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tower.metainfo.xml.in
               ${tower_packaging_out}/${TOWER_APP_ID}.metainfo.xml @ONLY)

set(tower_icon_files)
foreach(size ${TOWER_ICON_SIZES})
  list(APPEND tower_icon_files ${tower_packaging_out}/icons/${size}x${size}/apps/${TOWER_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${tower_icon_files}
  COMMAND tower_icons ${tower_packaging_out}/icons ${TOWER_APP_ID} ${TOWER_ICON_SIZES}
  DEPENDS tower_icons
  COMMENT "Painting the icons")

# Debian keeps manual pages compressed; -n leaves the name and time out, so
# the bytes only change with the text.
set(tower_man ${tower_packaging_out}/tower.6)
add_custom_command(
  OUTPUT ${tower_man}.gz
  COMMAND tower_manpage ${PROJECT_SOURCE_DIR}/packaging/tower.6.in ${TOWER_RELEASE_DATE} ${tower_man}
  COMMAND gzip -9nf ${tower_man}
  DEPENDS tower_manpage ${PROJECT_SOURCE_DIR}/packaging/tower.6.in
  COMMENT "Writing the manual page")

add_custom_target(tower_packaging_files ALL DEPENDS ${tower_icon_files} ${tower_man}.gz)

install(TARGETS tower RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${tower_packaging_out}/${TOWER_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${tower_packaging_out}/${TOWER_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${TOWER_ICON_SIZES})
  install(FILES ${tower_packaging_out}/icons/${size}x${size}/apps/${TOWER_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${tower_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
