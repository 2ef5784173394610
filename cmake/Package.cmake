# The Debian package (cpack -G DEB). Its library dependencies are read from
# the binary by dpkg-shlibdeps; only what the binary cannot show is named here.
if(CMAKE_CROSSCOMPILING OR NOT TARGET tower_packaging_files)
  return()
endif()

set(TOWER_PACKAGE_MAINTAINER "Tower developers <tower@stackingtower.net>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tower)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOWER_PACKAGE_REVISION})
set(CPACK_PACKAGE_CONTACT ${TOWER_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual tower-stacking game")
# The long description; CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Drag above the sliding tower to size a block and release to drop it.
Whatever overhangs the block below is cut off; exact placements build a
streak that raises the points. Points turn into gold, which buys block
designs and backgrounds. For the mouse and for touch screens.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text needs a font that fontconfig can find. SDL opens GL (GLX or EGL) at
# run time, so the binary names neither; both pull in Mesa's drivers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
