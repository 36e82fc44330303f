// The one way our code reaches OpenGL. On the desktop the calls go through epoxy, which
// loads whatever the driver offers (a 3.3 core or an OpenGL ES 3 context); a build for
// the browser or a phone defines MOTOVIA_GLES and gets the GLES 3 / WebGL 2 headers.
// Nothing else under platform/ or in the tests includes a GL header of its own.
#pragma once

#if defined(MOTOVIA_GLES)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
