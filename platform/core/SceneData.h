// Scene and template data: scenes/NAME.json and scenes/templates/*.json.
//
//   { "name": "race", "objects": [ OBJECT, ... ] }
//   OBJECT: { "name": "Game", "active": true, "position": [x,y,z], "rotation": [x,y,z],
//             "scale": [x,y,z], "components": [ { "type": "Game", FIELD: VALUE, ... } ],
//             "children": [ OBJECT, ... ] }
//        or { "template": "hud", "name": "Canvas", ... } for a copy of a template, whose
//             listed values replace the template's own.
//   A template file holds one OBJECT (named after the file unless it says otherwise) or
//   { "templates": [ OBJECT, ... ] }.
// "@path" values refer to objects: inside a template from the template's root
// ("@content/btX", "@." for the root itself), in a scene from the scene's roots
// ("@Canvas/txtTime"). Unknown types, fields and references are logged with the file and
// the object, and loading goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/FieldCodec.h"

namespace motovia {

class Engine;

class SceneLibrary {
 public:
  // Brackets a scene or template file may nest; a deeper file is refused before it is parsed.
  static constexpr int kMaxJsonDepth = 128;
  // Objects one build may make: a scene, or one copy of a template with all it includes. The
  // whole race holds about 200; a template that includes itself a few times over would make
  // millions within the nesting limit.
  static constexpr int kMaxObjectsPerBuild = 25000;
  // Bytes a scene or template file may hold: room for a build's whole budget of plain
  // objects (our largest file holds some 20 kB). A larger file is refused unread.
  static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

  explicit SceneLibrary(std::filesystem::path dir) : dir_(std::move(dir)) {}

  const std::filesystem::path& dir() const { return dir_; }
  // True while a tree is being built; its behaviours wait to be awoken together.
  bool building() const { return buildDepth_ > 0; }
  bool HasTemplate(const std::string& name);
  // Builds a copy of the template (not yet awoken) under parent; null if unknown.
  GameObject* BuildTemplate(Engine& engine, const std::string& name, Transform* parent);
  // Builds every object of scenes/NAME.json as roots (not yet awoken); false if the scene
  // cannot be read, with the logged reason (naming the file) in *why when asked for.
  bool BuildScene(Engine& engine, const std::string& name, std::vector<GameObject*>& built,
                  std::string* why = nullptr);
  // Builds one object description; used by tests and tools that make objects from data.
  GameObject* BuildFromJson(Engine& engine, const Json& description, Transform* parent,
                            const std::string& sourceName);

 private:
  struct TemplateEntry {
    Json description;
    std::string file;
  };
  void LoadTemplates();
  void BeginBuild();
  // Counts one more object against this build's budget; false (logged once) when spent.
  bool TakeFromBudget(const LoadContext& ctx);
  GameObject* Build(Engine& engine, const Json& desc, Transform* parent, LoadContext& ctx,
                    int depth);
  GameObject* BuildCopy(Engine& engine, const std::string& name, Transform* parent, int depth);
  void ApplyObjectFields(Engine& engine, GameObject& object, const Json& desc, LoadContext& ctx,
                         bool fromTemplate, int depth);

  std::filesystem::path dir_;
  bool templatesLoaded_ = false;
  int buildDepth_ = 0;
  int objectsLeft_ = 0;
  bool budgetReported_ = false;
  std::map<std::string, TemplateEntry> templates_;
};

// Reads a JSON file, or says why it cannot (logged, and in *why when asked for) and gives null.
// Read as the save is: a FIFO or a device in a file's place is refused without an open that
// could wait, nothing larger than maxBytes is taken in, and brackets nesting deeper than
// SceneLibrary::kMaxJsonDepth are refused before the parse.
std::optional<Json> ReadJsonFile(const std::filesystem::path& path, std::string* why = nullptr,
                                 std::uintmax_t maxBytes = SceneLibrary::kMaxFileBytes);

}  // namespace motovia
