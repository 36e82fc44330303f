// A GL 3.3 core context with no window and no display, through EGL on Mesa's surfaceless
// platform (llvmpipe where there is no GPU): for tests, benchmarks and tools that draw
// into a GlOffscreenTarget. Made current when opened; released when destroyed.
#pragma once

#include <memory>
#include <string>

namespace motovia {

class OffscreenContext {
 public:
  // Null with the reason when this machine's EGL cannot give such a context.
  static std::unique_ptr<OffscreenContext> Open(std::string* error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  std::string rendererName() const;

 private:
  OffscreenContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace motovia
