// Forced in front of Box2D's own files and of every file that includes its
// headers (cmake/Box2D.cmake): its calls of the C library's float sine,
// cosine, arc tangent and exponential become the game's, which give the same
// bits on every build. The C library's declarations are read first, so the
// names are only taken over after them; square roots and floors need no
// change, being exact everywhere.
#pragma once
#ifdef __cplusplus
#include <math.h>

#include <cmath>

#include "engine/core/Transcendental.h"

#define sinf(x) ::engine::Sin(x)
#define cosf(x) ::engine::Cos(x)
#define atan2f(y, x) ::engine::Atan2(y, x)
#define expf(x) ::engine::Exp(x)
#endif
