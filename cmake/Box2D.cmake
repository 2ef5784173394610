# Box2D, compiled here from Debian's source package for the desktop and the
# browser alike, so that both builds do the same floating-point work: the
# project's own flags (no fused multiply-adds, no fast maths), and its sine,
# cosine, arc tangent and exponential routed to the game's (src/engine/core/
# Transcendental.h) by a header forced in front of every file that sees
# Box2D's headers (src/engine/physics/Box2DMaths.h), since its inline
# rotations are compiled into the game's files too. Asserts stay on, as in
# Debian's own build. Gives box2d::box2d.
set(TOWER_BOX2D_SOURCE "" CACHE PATH "Box2D's unpacked Debian source; empty: fetched with apt-get source")

if(NOT TOWER_BOX2D_SOURCE)
  # One download for every preset of this checkout.
  set(tower_deb_src ${PROJECT_SOURCE_DIR}/build/deb-src)
  file(GLOB tower_box2d_found LIST_DIRECTORIES true ${tower_deb_src}/box2d-2.4.*)
  if(NOT tower_box2d_found)
    message(STATUS "Fetching Box2D's Debian source into ${tower_deb_src}")
    file(MAKE_DIRECTORY ${tower_deb_src})
    execute_process(COMMAND apt-get source -qq box2d WORKING_DIRECTORY ${tower_deb_src}
                    RESULT_VARIABLE tower_rc OUTPUT_QUIET ERROR_VARIABLE tower_err)
    file(GLOB tower_box2d_found LIST_DIRECTORIES true ${tower_deb_src}/box2d-2.4.*)
    if(NOT tower_rc EQUAL 0 OR NOT tower_box2d_found)
      message(FATAL_ERROR "cannot fetch Box2D's source (apt-get source box2d): ${tower_err}\n"
                          "scripts/install-deps adds Debian's source lists; or set TOWER_BOX2D_SOURCE.")
    endif()
  endif()
  list(GET tower_box2d_found 0 tower_box2d_dir)
  set(TOWER_BOX2D_SOURCE ${tower_box2d_dir} CACHE PATH "Box2D's unpacked Debian source" FORCE)
endif()
if(NOT EXISTS ${TOWER_BOX2D_SOURCE}/include/box2d/box2d.h)
  message(FATAL_ERROR "TOWER_BOX2D_SOURCE=${TOWER_BOX2D_SOURCE} holds no Box2D source")
endif()

file(GLOB_RECURSE tower_box2d_sources ${TOWER_BOX2D_SOURCE}/src/*.cpp)
add_library(box2d STATIC ${tower_box2d_sources})
add_library(box2d::box2d ALIAS box2d)
# Its own code is not held to the game's warnings.
get_directory_property(tower_box2d_options COMPILE_OPTIONS)
list(FILTER tower_box2d_options EXCLUDE REGEX "^-W")
set_property(TARGET box2d PROPERTY COMPILE_OPTIONS ${tower_box2d_options} -w -UNDEBUG)
target_include_directories(box2d SYSTEM PUBLIC ${TOWER_BOX2D_SOURCE}/include)
target_include_directories(box2d PRIVATE ${TOWER_BOX2D_SOURCE}/src ${PROJECT_SOURCE_DIR}/src)
target_compile_options(box2d PUBLIC "SHELL:-include ${PROJECT_SOURCE_DIR}/src/engine/physics/Box2DMaths.h")
set_target_properties(box2d PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(box2d PUBLIC engine_core)
