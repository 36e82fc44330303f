/*
 * Gives the renderer's scene components and class-wide settings their text names, and works out
 * the camera's shape. Each Describe ties names to the members of one component, and
 * RegisterRenderTypes enters the component types and the settings in the registry. The names are
 * strings apart from the C++ identifiers, so renaming a member leaves them as they were. The
 * camera's two calculations stand apart from this and change no state.
 */
#include "platform/render/RenderTypes.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Quality.h"
#include "platform/render/StaticBatch.h"

namespace motovia {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& b) {
  b.Field("mesh", &MeshRenderer::mesh)
      .Field("material", &MeshRenderer::material)
      .Field("color", &MeshRenderer::color)
      .Field("enabled", &MeshRenderer::enabled);
}

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& b) {
  b.Field("picture", &SpriteRenderer::picture)
      .Field("color", &SpriteRenderer::color)
      .Field("enabled", &SpriteRenderer::enabled);
}

void RearView::Describe(TypeBuilder<RearView>& b) {
  b.Field("glassMin", &RearView::glassMin)
      .Field("glassMax", &RearView::glassMax)
      .Field("side", &RearView::side)
      .Field("enabled", &RearView::enabled);
}

void Light::Describe(TypeBuilder<Light>& b) {
  b.Field("intensity", &Light::intensity).Field("color", &Light::color);
}

// viewOffset is not listed: it is a passing jolt of the picture, not part of the scene.
void Camera::Describe(TypeBuilder<Camera>& b) {
  b.Field("backgroundColor", &Camera::backgroundColor)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("fitAspect", &Camera::fitAspect)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip);
}

// A screen height of 0 or less gives 1, which avoids a division by zero.
float Camera::aspect() const {
  const EngineOptions& o = gameObject().engine().options();
  return o.screenHeight > 0 ? static_cast<float>(o.screenWidth) / o.screenHeight : 1.0f;
}

// Keeps tan(half the vertical angle) times the aspect constant, which fixes the horizontal field.
// With fieldOfView 60, fitAspect 1.6 and a view of 0.8, tan 30° doubles to about 1.155 and the
// result is about 98 degrees. The clamp keeps the tangent positive and finite; the early return
// hands fieldOfView back unclamped.
float Camera::VerticalFieldOfView(float viewAspect) const {
  if (fitAspect <= 0 || viewAspect <= 0 || viewAspect >= fitAspect) return fieldOfView;
  const float half = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f;
  return glm::degrees(2 * std::atan(std::tan(half) * fitAspect / viewAspect));
}

void RegisterRenderTypes(TypeRegistry& r) {
  r.Add<MeshRenderer>("MeshRenderer");
  r.Add<SpriteRenderer>("SpriteRenderer");
  r.Add<RearView>("RearView");
  r.Add<Light>("Light");
  r.Add<Camera>("Camera");
  r.Add<StaticBatch>("StaticBatch");
  r.AddClass("RenderSettings")
      .SceneStatic("fog", &RenderSettings::fog)
      .SceneStatic("fogColor", &RenderSettings::fogColor)
      .SceneStatic("fogStartDistance", &RenderSettings::fogStartDistance)
      .SceneStatic("fogEndDistance", &RenderSettings::fogEndDistance)
      .SceneStatic("ambientLight", &RenderSettings::ambientLight)
      .Static("liveMirrors", &RenderSettings::liveMirrors)
      .Static("rearViewEvery", &RenderSettings::rearViewEvery)
      .Static("occlusion", &RenderSettings::occlusion)
      .Static("facingSets", &RenderSettings::facingSets)
      .Static("coverBehindPictures", &RenderSettings::coverBehindPictures);
  // The preset goes back to High because that row of the presets, 1, 0, 0, 1, matches the values
  // the four knobs start with, so the two agree.
  r.AddClass("Quality")
      .Static("renderScale", &Quality::renderScale)
      .Static("sceneryDistance", &Quality::sceneryDistance)
      .Static("smallestPixels", &Quality::smallestPixels)
      .Static("detailScale", &Quality::detailScale)
      .Static("frameCap", &Quality::frameCap)
      .OnReset([] { Quality::preset = QualityPreset::High; });
}

}  // namespace motovia
