// The two forms of GL the renderer speaks: desktop OpenGL 3.3 core with GLSL 3.30, and
// OpenGL ES 3 (phones, and WebGL 2 in a browser) with GLSL ES 3.00. Every shader is written
// once in the part the two share; only the lines it starts with differ.
#pragma once

#include <string>
#include <string_view>

namespace motovia {

enum class GlDialect {
  kCore33,  // desktop OpenGL 3.3 core or newer
  kEs3,     // OpenGL ES 3.x or WebGL 2
};

// The dialect of a context from its GL_VERSION string. ES contexts say so at the start
// ("OpenGL ES 3.2 Mesa ...", "OpenGL ES 3.0 (WebGL 2.0 ...)"; a browser's own string
// starts "WebGL 2.0"); a desktop context starts with its number ("4.5 (Core Profile) ...").
// Anything else, an empty or missing string included, is taken for the desktop's.
GlDialect DialectOfVersion(std::string_view version);

// The dialect of the current context (needs one).
GlDialect CurrentGlDialect();

// The lines every shader of the dialect starts with: the language's version and, for ES,
// the precision of floats and ints, which a fragment shader has no default for.
std::string_view ShaderHeader(GlDialect dialect);

// A linked program of a vertex and a fragment shader, each of them the dialect's header,
// then `defines` (#define lines that choose a variant of the shader), then its body: the
// program's id, or 0 with the compiler's or the linker's words in error. Needs a current
// context of the dialect.
unsigned BuildProgram(GlDialect dialect, std::string_view defines, const char* vertex,
                      const char* fragment, std::string* error);

// Lets the driver drop what it keeps for compiling shaders once any program was built since
// the last call: Mesa holds its GLSL built-in functions, some MB, from a context's first
// build until told, and makes them again (a few ms) for the next build. Builds come in
// bursts (start-up, a frame that meets a new variant), so the renderer calls this at the end
// of every frame. True when it let them go. Needs a current context.
bool ReleaseShaderCompilerAfterBuilds();

// A short name for logs and test names: "gl33" or "gles3".
std::string_view DialectName(GlDialect dialect);

}  // namespace motovia
