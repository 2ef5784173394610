# The page: tower.js + tower.wasm + tower.data (the font) beside the shell,
# manifest, service worker and icons from web/, all in build/web/page.
set(TOWER_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(TOWER_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "Font packed into the page")

# The page ships the font cut down to the characters its texts use (fonttools'
# pyftsubset): a few tens of kilobytes instead of the whole font.
find_program(TOWER_PYFTSUBSET pyftsubset REQUIRED)
set(TOWER_FONT_DIR ${CMAKE_BINARY_DIR}/font)
set(TOWER_FONT_SUBSET ${TOWER_FONT_DIR}/DejaVuSans.ttf)
file(GLOB_RECURSE tower_text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/po/*.po)
add_custom_command(OUTPUT ${TOWER_FONT_DIR}/chars.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOWER_FONT_DIR}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/font-chars.py ${TOWER_FONT_DIR}/chars.txt
    ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/po
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/font-chars.py ${tower_text_sources}
  COMMENT "Listing the characters of the game's texts")
add_custom_command(OUTPUT ${TOWER_FONT_SUBSET}
  COMMAND ${TOWER_PYFTSUBSET} ${TOWER_FONT_FILE} --unicodes-file=${TOWER_FONT_DIR}/chars.txt
    --output-file=${TOWER_FONT_SUBSET} --notdef-outline
  DEPENDS ${TOWER_FONT_FILE} ${TOWER_FONT_DIR}/chars.txt
  COMMENT "Cutting the font down to those characters")
add_custom_target(font_subset DEPENDS ${TOWER_FONT_SUBSET})

set_target_properties(tower PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOWER_PAGE_DIR} SUFFIX ".js")
target_link_options(tower PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=0
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  -lidbfs.js
  # WebGL 2 has all the game draws with; enabling every extension the browser
  # offers costs the start a tenth of a second on a software GPU.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']"
  # SDL's audio calls back through dynCall, which the runtime leaves out unless asked.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/runtime-functions.json
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_tower_dump','_tower_script','_tower_set_safe_area','_tower_file_picked','_tower_steps','_tower_step_ms']"
  --pre-js ${PROJECT_SOURCE_DIR}/web/sound-start.pre.js
  --preload-file ${TOWER_FONT_SUBSET}@/fonts/DejaVuSans.ttf)
set_property(TARGET tower APPEND PROPERTY LINK_DEPENDS ${TOWER_FONT_SUBSET} ${PROJECT_SOURCE_DIR}/web/sound-start.pre.js)
add_dependencies(tower font_subset)

set(tower_page_files)
foreach(f index.html tower-page.js sw.js manifest.webmanifest)
  list(APPEND tower_page_files ${PROJECT_SOURCE_DIR}/web/${f})
endforeach()
add_custom_target(page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOWER_PAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tower_page_files} ${TOWER_PAGE_DIR}
  DEPENDS ${tower_page_files} tower
  COMMENT "Copying the page shell")

# The notices of everything the page is built from, beside it as licences.txt
# (written from notices/, the same text as the Credits panel and --licences).
find_program(TOWER_PYTHON python3 REQUIRED)
file(GLOB tower_notice_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/notices/*.txt
     ${PROJECT_SOURCE_DIR}/notices/licences/*.txt)
add_custom_command(OUTPUT ${TOWER_PAGE_DIR}/licences.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOWER_PAGE_DIR}
  COMMAND ${TOWER_PYTHON} ${PROJECT_SOURCE_DIR}/notices/generate.py text ${TOWER_PAGE_DIR}/licences.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/notices/generate.py ${tower_notice_files}
  COMMENT "Writing the page's licences.txt")
add_custom_target(page_licences ALL DEPENDS ${TOWER_PAGE_DIR}/licences.txt)

# The icons are the desktop icon's art (src/tools), run under node at build time.
add_executable(tower_icons ${PROJECT_SOURCE_DIR}/web/PageIcons.cpp ${PROJECT_SOURCE_DIR}/src/tools/IconArt.cpp
  ${PROJECT_SOURCE_DIR}/src/engine/sdl/Png.cpp)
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

# The service worker takes a build only whole: build.json lists every file of
# the page with its hash. Once every file is in the folder; it runs on every
# build, since any file of the page may have changed.
add_custom_target(page_set ALL
  COMMAND node ${PROJECT_SOURCE_DIR}/web/page-set.mjs ${TOWER_PAGE_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/page-set.mjs
  COMMENT "Listing the page's files for the service worker")
add_dependencies(page_set page page_icons page_licences)

# Brotli and gzip copies beside the page's files, for servers that send them
# as they are (web/serve.mjs does; the README says how other servers can).
# Last, so that build.json and licences.txt get their copies too.
add_custom_target(page_compressed ALL
  COMMAND node ${CMAKE_CURRENT_LIST_DIR}/compress.mjs ${TOWER_PAGE_DIR}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/compress.mjs
  COMMENT "Compressing the page's files")
add_dependencies(page_compressed page page_icons page_licences page_set tower)

# The figures' page (tests/web/bench.mjs): the same program plus a tower
# builder, in its own folder so that the shipped page never carries it.
set(TOWER_BENCH_PAGE_DIR ${CMAKE_BINARY_DIR}/bench-page)
add_executable(tower_bench_page ${PROJECT_SOURCE_DIR}/src/app/WebMain.cpp ${PROJECT_SOURCE_DIR}/src/app/WebHooks.cpp
  ${PROJECT_SOURCE_DIR}/bench/web/TowerBuilder.cpp
  ${PROJECT_SOURCE_DIR}/bench/TowerRig.cpp)
target_include_directories(tower_bench_page PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_link_libraries(tower_bench_page PRIVATE app engine_sdl)
add_dependencies(tower_bench_page font_subset)
get_target_property(tower_link_options tower LINK_OPTIONS)
string(REPLACE "'_tower_step_ms'" "'_tower_step_ms','_tower_bench_build'" tower_bench_link_options
  "${tower_link_options}")
target_link_options(tower_bench_page PRIVATE ${tower_bench_link_options})
set_target_properties(tower_bench_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOWER_BENCH_PAGE_DIR}
  OUTPUT_NAME tower SUFFIX ".js")
add_custom_target(bench_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tower_page_files} ${TOWER_BENCH_PAGE_DIR}
  DEPENDS ${tower_page_files} tower_bench_page)
add_custom_target(bench_page_compressed ALL
  COMMAND node ${CMAKE_CURRENT_LIST_DIR}/compress.mjs ${TOWER_BENCH_PAGE_DIR}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/compress.mjs
  COMMENT "Compressing the figures' page")
add_dependencies(bench_page_compressed bench_page tower_bench_page)

# The bare WebGL2 page the figures compare the game's page with (bench/web).
set(TOWER_BARE_PAGE_DIR ${CMAKE_BINARY_DIR}/bare-page)
add_executable(bench_bare_page ${PROJECT_SOURCE_DIR}/bench/web/BarePage.cpp)
target_link_options(bench_bare_page PRIVATE -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 "-sEXPORTED_FUNCTIONS=['_main','_tower_steps','_tower_step_ms']")
set_target_properties(bench_bare_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOWER_BARE_PAGE_DIR}
  OUTPUT_NAME bare SUFFIX ".js")
add_custom_target(bare_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/bench/web/bare.html ${TOWER_BARE_PAGE_DIR}/index.html
  COMMAND node ${CMAKE_CURRENT_LIST_DIR}/compress.mjs ${TOWER_BARE_PAGE_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/bench/web/bare.html bench_bare_page
  COMMENT "The bare page beside the game's")
