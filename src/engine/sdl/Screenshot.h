// The window's picture as a PNG file.
#pragma once

#include <string>

#include "engine/sdl/GlApi.h"

namespace engine::sdl {

// Reads back the w x h pixels last drawn and writes them to `path`.
bool Screenshot(const GlApi& gl, int w, int h, const std::string& path, std::string& error);

}  // namespace engine::sdl
