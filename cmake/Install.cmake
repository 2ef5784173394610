# What `cmake --install` puts into a prefix: the program (in games/, as
# Debian keeps games), its desktop entry, AppStream metainfo, icons drawn at
# build time, the manual page, and the copyright file and changelog.

# The id names the desktop entry, the metainfo, the icon and the window's
# class alike.
set(TOWER_APP_ID "net.stackingtower.tower")
if(TARGET tower)
  target_compile_definitions(tower PRIVATE TOWER_APP_ID="${TOWER_APP_ID}")
endif()
# The window's icon is painted by the code that paints the installed icons.
if(TARGET tower AND TARGET tools AND TOWER_FRONTEND)
  target_link_libraries(tower PRIVATE tools)
  target_compile_definitions(tower PRIVATE TOWER_ICON_ART=1)
endif()

if(CMAKE_CROSSCOMPILING OR NOT TARGET tower OR NOT TARGET tower_icons OR NOT TARGET tower_manpage)
  return()
endif()

include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TOWER_GAMES_DIR games)
# The Debian package's own revision of the upstream version; the top entry of
# packaging/changelog names the two together.
set(TOWER_PACKAGE_REVISION 1)
# Day of the release named by the project version; move both together.
set(TOWER_RELEASE_DATE "2026-12-23")
set(TOWER_ICON_SIZES 48 64 128 256)

set(tower_packaging_out ${PROJECT_BINARY_DIR}/packaging)
# The entry names the program by its full path, which is only known at
# install time (a package installs into /usr, a test into a scratch prefix).
set(TOWER_PROGRAM "@TOWER_PROGRAM@")
configure_file(${PROJECT_SOURCE_DIR}/packaging/tower.desktop.in ${tower_packaging_out}/english/tower.desktop.in @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tower.metainfo.xml.in
               ${tower_packaging_out}/english/${TOWER_APP_ID}.metainfo.xml @ONLY)
# The translations of po/ merged in, one set of keys per language of po/LINGUAS.
file(GLOB tower_po_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
add_custom_command(
  OUTPUT ${tower_packaging_out}/tower.desktop.in
  COMMAND ${TOWER_MSGFMT} --desktop --template=${tower_packaging_out}/english/tower.desktop.in -d
          ${PROJECT_SOURCE_DIR}/po --output-file=${tower_packaging_out}/tower.desktop.in
  DEPENDS ${tower_packaging_out}/english/tower.desktop.in ${tower_po_files} ${PROJECT_SOURCE_DIR}/po/LINGUAS
  COMMENT "Translating the desktop entry"
  VERBATIM)
add_custom_command(
  OUTPUT ${tower_packaging_out}/${TOWER_APP_ID}.metainfo.xml
  COMMAND ${TOWER_MSGFMT} --xml --template=${tower_packaging_out}/english/${TOWER_APP_ID}.metainfo.xml -d
          ${PROJECT_SOURCE_DIR}/po --output-file=${tower_packaging_out}/${TOWER_APP_ID}.metainfo.xml
  DEPENDS ${tower_packaging_out}/english/${TOWER_APP_ID}.metainfo.xml ${tower_po_files} ${PROJECT_SOURCE_DIR}/po/LINGUAS
  COMMENT "Translating the metainfo"
  VERBATIM)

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

# The copyright file in Debian's machine-readable format, from the notices.
set(tower_copyright ${tower_packaging_out}/copyright)
file(GLOB tower_notice_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/notices/*.txt
     ${PROJECT_SOURCE_DIR}/notices/licences/*.txt)
add_custom_command(
  OUTPUT ${tower_copyright}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/notices/generate.py copyright ${tower_copyright}
  DEPENDS ${PROJECT_SOURCE_DIR}/notices/generate.py ${tower_notice_files}
  COMMENT "Writing the copyright file")

# The package's changelog, compressed as Debian keeps it.
set(tower_changelog ${tower_packaging_out}/changelog.Debian)
add_custom_command(
  OUTPUT ${tower_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${tower_changelog}
  COMMAND gzip -9nf ${tower_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")

add_custom_target(
  tower_packaging_files ALL
  DEPENDS ${tower_icon_files} ${tower_man}.gz ${tower_copyright} ${tower_changelog}.gz
          ${tower_packaging_out}/tower.desktop.in ${tower_packaging_out}/${TOWER_APP_ID}.metainfo.xml)

install(TARGETS tower RUNTIME DESTINATION ${TOWER_GAMES_DIR})
# A stripped program (the package's) also loses the compiler's version notes,
# as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                            \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TOWER_GAMES_DIR}/tower COMMAND_ERROR_IS_FATAL ANY)
  endif()
")
install(CODE "
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${TOWER_APP_ID}.desktop\")
  set(TOWER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${TOWER_GAMES_DIR}/tower\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(${tower_packaging_out}/tower.desktop.in \${entry} @ONLY)
  file(CHMOD \${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")
install(FILES ${tower_packaging_out}/${TOWER_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${TOWER_ICON_SIZES})
  install(FILES ${tower_packaging_out}/icons/${size}x${size}/apps/${TOWER_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${tower_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${tower_copyright} ${tower_changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tower)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tower)
