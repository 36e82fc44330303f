#include "platform/app/WindowParts.h"

#include "platform/audio/OpenAlAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/PngFile.h"
#include "platform/render/RenderTypes.h"

namespace motovia {

std::unique_ptr<GlRenderer> AttachSoundAndRenderer(Engine& engine) {
  std::string why;
  if (auto device = OpenAlAudioDevice::Open(&why))
    engine.SetService<AudioDevice>(std::move(device));
  else
    engine.Log("Sound: " + why + "; playing on without sound");
  auto renderer = GlRenderer::Create(engine.options().scenesDir / "resources" / "materials.json");
  if (!renderer) engine.Log("Renderer: nothing will be drawn");
  // "painted" is the cheaper choice for slow machines: mirrors show their painted glass.
  RenderSettings::liveMirrors = GameConfig::Get("mirrors", "live") != "painted";
  return renderer;
}

bool WriteLastFrame(Engine& engine, GlRenderer* renderer, bool drewFrame, int width, int height,
                    const std::filesystem::path& file, std::string* error) {
  if (!drewFrame || !renderer) {
    if (error) *error = "--screenshot: no frame was drawn";
    return false;
  }
  // Nothing has changed since the last frame was shown: drawing it once more into the
  // back buffer gives its picture without reading pixels back on every frame.
  RgbaImage lastFrame;
  lastFrame.width = width;
  lastFrame.height = height;
  renderer->Draw(engine, lastFrame.width, lastFrame.height);
  lastFrame.rgba = renderer->ReadPixels(lastFrame.width, lastFrame.height);
  std::string why;
  if (!WritePng(file, lastFrame, &why)) {
    if (error) *error = "--screenshot: " + why;
    return false;
  }
  return true;
}

}  // namespace motovia
