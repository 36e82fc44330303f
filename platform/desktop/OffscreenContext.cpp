/*
 * Opens a GL context with no surface behind it and makes it current on the calling thread. Open
 * initialises EGL's surfaceless display, binds the API the dialect asks for, then creates the
 * context. The object takes over the display right after initialisation and the context right
 * after creation, so a failure at a later step is undone by the destructor. The two string getters
 * ask whichever context is current, so they need this one still bound.
 */
#include "platform/desktop/OffscreenContext.h"

#include <epoxy/egl.h>

#include "platform/render/GlApi.h"

namespace motovia {

namespace {

// A config for a context of the API bound, or null when there is none. The surfaceless
// display may offer configs without pbuffers; any that renders the API will do, as the
// context only ever draws into framebuffers of its own.
bool ChooseConfig(EGLDisplay display, EGLint renderable, EGLConfig* config) {
  EGLint count = 0;
  const EGLint withPbuffer[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                EGL_NONE};
  // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, so both
  // results have to be checked.
  if (eglChooseConfig(display, withPbuffer, config, 1, &count) && count > 0) return true;
  const EGLint any[] = {EGL_RENDERABLE_TYPE, renderable, EGL_NONE};
  return eglChooseConfig(display, any, config, 1, &count) && count > 0;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Open(std::string* error, GlDialect dialect) {
  auto fail = [&](const char* why) -> std::unique_ptr<OffscreenContext> {
    if (error) *error = why;
    return nullptr;
  };
  // This is a client extension, so it is asked of EGL_NO_DISPLAY, before there is a display to
  // ask.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
    return fail("EGL has no surfaceless platform");
  EGLDisplay display =
      eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("EGL did not initialise");
  // Owns the display from here on: each return through fail below destroys c, which terminates the
  // display.
  std::unique_ptr<OffscreenContext> c(new OffscreenContext());
  c->display_ = display;
  EGLContext context = EGL_NO_CONTEXT;
  if (dialect == GlDialect::kEs3) {
    // eglCreateContext makes a context of the API bound at that moment, so each branch binds its
    // own first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("EGL has no OpenGL ES");
    // Without a config where the display allows it: nothing is drawn to a surface.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    // A display extension, so it can only be asked once eglInitialize has succeeded. Where it is
    // present ChooseConfig is not called and config stays EGL_NO_CONFIG_KHR.
    if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") &&
        !ChooseConfig(display, EGL_OPENGL_ES3_BIT_KHR, &config))
      return fail("no EGL config for OpenGL ES 3");
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                 EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return fail("no OpenGL ES 3 context from EGL");
  } else {
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL has no desktop OpenGL");
    EGLConfig config = nullptr;
    if (!ChooseConfig(display, EGL_OPENGL_BIT, &config)) return fail("no EGL config for OpenGL");
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return fail("no OpenGL 3.3 core context from EGL");
  }
  // Stored before eglMakeCurrent, so that a failure there still destroys the context.
  c->context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    return fail("the EGL context could not be made current");
  return c;
}

OffscreenContext::~OffscreenContext() {
  auto display = static_cast<EGLDisplay>(display_);
  if (!display) return;
  // A context that is still current is only marked for destruction, so it is let go first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
  eglTerminate(display);
}

std::string OffscreenContext::rendererName() const {
  // glGetString gives null when it fails, and a std::string must not be built from null.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

std::string OffscreenContext::version() const {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version ? version : "";
}

}  // namespace motovia
