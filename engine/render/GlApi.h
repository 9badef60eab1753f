// The OpenGL entry points used by the renderer (core 3.3 / ES 3.0 subset).
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL2/SDL_video.h>

namespace eng {

// False once the window's context is gone (the window may be torn down
// before the renderer at shutdown): GL objects died with it, and releasing
// them again must be skipped.
inline bool glContextAlive() { return SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace eng
