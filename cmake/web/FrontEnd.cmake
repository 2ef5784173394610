# The browser's front end: the same sources over the libraries web-deps built
# (SDL2, SDL2_ttf + FreeType), with WebGL2 as the GL ES 3 context.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)

file(GLOB engine_sdl_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/engine/sdl/*.cpp)
add_library(engine_sdl STATIC ${engine_sdl_sources})
target_include_directories(engine_sdl PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(engine_sdl PUBLIC engine SDL2::SDL2 SDL2_ttf::SDL2_ttf-static)
target_link_options(engine_sdl PUBLIC -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
