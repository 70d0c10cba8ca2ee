#pragma once
// OpenGL 3.3 core entry points. The system's libGL (GLVND) exports every core function, so the
// prototypes are used directly; a context must be current on the calling thread.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
