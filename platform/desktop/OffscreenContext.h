// A GL context with no window and no display, through EGL on Mesa's surfaceless platform
// (llvmpipe where there is no GPU): for tests, benchmarks and tools that draw into a
// GlOffscreenTarget. Desktop GL 3.3 core unless asked for OpenGL ES 3, the dialect phones
// and browsers speak. Made current when opened; released when destroyed.
#pragma once

#include <memory>
#include <string>

#include "platform/render/GlDialect.h"

namespace motovia {

class OffscreenContext {
 public:
  // Null with the reason when this machine's EGL cannot give such a context.
  static std::unique_ptr<OffscreenContext> Open(std::string* error,
                                                GlDialect dialect = GlDialect::kCore33);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  std::string rendererName() const;
  // What the context reports as its GL_VERSION.
  std::string version() const;

 private:
  OffscreenContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace motovia
