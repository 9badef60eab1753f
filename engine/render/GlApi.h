// The OpenGL entry points used by the renderer (core 3.3 / ES 3.0 subset).
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
