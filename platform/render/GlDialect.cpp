#include "platform/render/GlDialect.h"

#include "platform/render/GlApi.h"

namespace motovia {

GlDialect DialectOfVersion(std::string_view version) {
  while (!version.empty() && (version.front() == ' ' || version.front() == '\t'))
    version.remove_prefix(1);
  if (version.starts_with("OpenGL ES") || version.starts_with("WebGL")) return GlDialect::kEs3;
  return GlDialect::kCore33;
}

GlDialect CurrentGlDialect() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return DialectOfVersion(version ? version : "");
}

std::string_view ShaderHeader(GlDialect dialect) {
  switch (dialect) {
    case GlDialect::kEs3:
      return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    case GlDialect::kCore33:
      break;
  }
  return "#version 330 core\n";
}

std::string_view DialectName(GlDialect dialect) {
  return dialect == GlDialect::kEs3 ? "gles3" : "gl33";
}

}  // namespace motovia
