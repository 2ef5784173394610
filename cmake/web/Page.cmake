# The page: tower.js + tower.wasm + tower.data (the font) beside the shell,
# manifest, service worker and icons from web/, all in build/web/page.
set(TOWER_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(TOWER_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "Font packed into the page")

set_target_properties(tower PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOWER_PAGE_DIR} SUFFIX ".js")
target_link_options(tower PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=0
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']"
  # SDL's audio calls back through dynCall, which the runtime leaves out unless asked.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/runtime-functions.json
  "-sEXPORTED_FUNCTIONS=['_main','_tower_dump','_tower_script','_tower_set_safe_area']"
  --pre-js ${PROJECT_SOURCE_DIR}/web/sound-start.pre.js
  --preload-file ${TOWER_FONT_FILE}@/fonts/DejaVuSans.ttf)
set_property(TARGET tower APPEND PROPERTY LINK_DEPENDS ${TOWER_FONT_FILE} ${PROJECT_SOURCE_DIR}/web/sound-start.pre.js)

set(tower_page_files)
foreach(f index.html tower-page.js sw.js manifest.webmanifest)
  list(APPEND tower_page_files ${PROJECT_SOURCE_DIR}/web/${f})
endforeach()
add_custom_target(page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOWER_PAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tower_page_files} ${TOWER_PAGE_DIR}
  DEPENDS ${tower_page_files} tower
  COMMENT "Copying the page shell")

# The icons come from the game's own art code, run under node at build time.
add_executable(tower_icons ${PROJECT_SOURCE_DIR}/web/IconArt.cpp ${PROJECT_SOURCE_DIR}/src/engine/sdl/Png.cpp)
target_link_libraries(tower_icons PRIVATE scenes)
# SINGLE_FILE: this toolchain would fetch() a separate .wasm, which node cannot do from a path.
target_link_options(tower_icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1)
set_target_properties(tower_icons PROPERTIES SUFFIX ".js")
add_custom_command(OUTPUT ${TOWER_PAGE_DIR}/icon-192.png ${TOWER_PAGE_DIR}/icon-512.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOWER_PAGE_DIR}
  COMMAND node $<TARGET_FILE:tower_icons> ${TOWER_PAGE_DIR}
  COMMAND node ${PROJECT_SOURCE_DIR}/web/pack-png.mjs ${TOWER_PAGE_DIR}/icon-192.png ${TOWER_PAGE_DIR}/icon-512.png
  DEPENDS tower_icons ${PROJECT_SOURCE_DIR}/web/pack-png.mjs
  COMMENT "Drawing the page's icons")
add_custom_target(page_icons ALL DEPENDS ${TOWER_PAGE_DIR}/icon-192.png ${TOWER_PAGE_DIR}/icon-512.png)
