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
