// Real frames drawn offscreen through Mesa (a GL context without a display), for tests
// that look at what the renderer draws pixel by pixel, in each GL dialect the renderer
// speaks (desktop GL 3.3 core, and OpenGL ES 3 as phones and browsers have), so neither
// falls behind. With MOTOVIA_RENDER_SHOTS set to a folder, the frames the tests look at are
// kept there as PNGs, for a person to look at too.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/desktop/OffscreenContext.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlDialect.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/PngFile.h"
#include "tests/EngineFixture.h"

namespace motovia {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows bottom up
  glm::ivec3 At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // How many distinct colours, counting each channel's top five bits.
  size_t DistinctColours() const {
    std::set<int> seen;
    for (size_t i = 0; i < rgba.size(); i += 4)
      seen.insert((rgba[i] >> 3) << 10 | (rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3));
    return seen.size();
  }
  double MeanDifference(const Frame& other) const {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); ++i) sum += std::abs(rgba[i] - other.rgba[i]);
    return sum / static_cast<double>(rgba.size());
  }
  // How many pixels pass a test of their red, green and blue.
  template <class Test>
  size_t Count(Test test) const {
    size_t n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += test(rgba[i], rgba[i + 1], rgba[i + 2]);
    return n;
  }
};

inline void Keep(const Frame& f, const std::string& name) {
  const char* dir = std::getenv("MOTOVIA_RENDER_SHOTS");
  if (!dir || !*dir) return;
  std::string error;
  EXPECT_TRUE(WritePng(std::filesystem::path(dir) / (name + ".png"),
                       RgbaImage{f.width, f.height, f.rgba}, &error))
      << error;
}

inline int ColourDistance(glm::ivec3 a, glm::ivec3 b) {
  const glm::ivec3 d = glm::abs(a - b);
  return std::max({d.x, d.y, d.z});
}

// How many pixels of two frames of one size differ by more than so many levels.
inline size_t PixelsApart(const Frame& a, const Frame& b, int levels) {
  size_t n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += ColourDistance(a.At(x, y), b.At(x, y)) > levels;
  return n;
}

// Mesa's drivers keep a few allocations until the process ends and are unloaded before
// the leak check runs, which then cannot say whose they were. Keeping the drivers loaded
// lets the check name them, and the suppressions leave them out.
inline void KeepGlDriversLoaded() {
  static const bool kept = [] {
    for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so"}) {
      const std::string path = std::string("/usr/lib/x86_64-linux-gnu/dri/") + name;
      dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE);
    }
    return true;
  }();
  (void)kept;
}

inline constexpr GlDialect kGlDialects[] = {GlDialect::kCore33, GlDialect::kEs3};

// An engine on a scenes folder and a GL renderer drawing its frames into an offscreen
// target of the given size, in the dialect that is the test's parameter; the test is
// skipped where this machine cannot draw offscreen in that dialect. A fixture made from it
// runs its tests in every dialect with MOTOVIA_IN_EVERY_GL_DIALECT(Fixture), its tests
// written with TEST_P and named Fixture.Test/gl33 and Fixture.Test/gles3.
class OffscreenRenderTest : public EngineTest, public testing::WithParamInterface<GlDialect> {
 protected:
  OffscreenRenderTest(std::string scenes, int width, int height)
      : EngineTest(std::move(scenes)), width_(width), height_(height) {
    KeepGlDriversLoaded();
    skipReason_ = Open(GetParam());
  }
  ~OffscreenRenderTest() override { Close(); }
  void SetUp() override {
    if (broken_) FAIL() << skipReason_;
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
  }
  // The renderer logs only what goes wrong: a shader that does not build, a framebuffer it
  // cannot have, an error the driver reports.
  void TearDown() override {
    if (!engine) return;
    for (const std::string& line : engine->logLines())
      EXPECT_NE(line.rfind("Renderer: ", 0), 0u) << line;
  }
  // Draws from now on in a fresh context of that dialect, with a fresh renderer; false,
  // with skipReason_ saying why, where this machine has none (and a failure where the
  // renderer does not build in it).
  bool Reopen(GlDialect dialect) {
    Close();
    skipReason_ = Open(dialect);
    if (broken_) ADD_FAILURE() << skipReason_;
    return skipReason_.empty();
  }
  // The engine's frame as the renderer draws it now, at the target's size or a smaller one
  // (read from the bottom left of the target).
  Frame Draw() { return Draw(width_, height_); }
  Frame Draw(int width, int height) {
    target_->Bind();
    renderer_->Draw(*engine, width, height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the frame broke a GL rule";
    return Frame{width_, height_, renderer_->ReadPixels(width_, height_)};
  }
  const RenderStats& stats() const { return renderer_->lastFrame(); }

  // Opens a context, a target and a renderer; why not, if it cannot.
  std::string Open(GlDialect dialect) {
    broken_ = false;
    std::string why;
    context_ = OffscreenContext::Open(&why, dialect);
    if (!context_)
      return "no offscreen GL context (" + std::string(DialectName(dialect)) + "): " + why;
    target_ = GlOffscreenTarget::Create(width_, height_);
    renderer_ = GlRenderer::Create(std::filesystem::path(MOTOVIA_SCENES_DIR) / "resources" /
                                   "materials.json");
    if (!target_) return "the GL context cannot render offscreen";
    // A context that opened must take the renderer's shaders: one that does not is a fault
    // in the shaders, not the machine.
    if (!renderer_) {
      broken_ = true;
      std::string fault = "no renderer in " + context_->version() + ":";
      for (const std::string& line : engine->logLines()) fault += "\n" + line;
      return fault;
    }
    return "";
  }
  void Close() {
    renderer_.reset();
    target_.reset();
    context_.reset();
  }

  int width_, height_;
  std::unique_ptr<OffscreenContext> context_;
  std::unique_ptr<GlOffscreenTarget> target_;
  std::unique_ptr<GlRenderer> renderer_;
  std::string skipReason_;
  bool broken_ = false;  // the context opened but the renderer did not build in it
};

inline void PrintTo(GlDialect dialect, std::ostream* out) { *out << DialectName(dialect); }

inline std::string GlDialectTestName(const testing::TestParamInfo<GlDialect>& info) {
  return std::string(DialectName(info.param));
}

#define MOTOVIA_IN_EVERY_GL_DIALECT(Fixture)                                     \
  INSTANTIATE_TEST_SUITE_P(, Fixture, testing::ValuesIn(::motovia::kGlDialects), \
                           ::motovia::GlDialectTestName)

}  // namespace motovia
