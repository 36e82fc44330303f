/*
 * Turns JSON scene and template descriptions into trees of objects with their components. The
 * public builders open a build with BeginBuild, then Build and ApplyObjectFields call each other
 * down the description, with BuildCopy stepping in wherever a template is named. References wait
 * in the LoadContext and are resolved once the tree they point into stands. Bad input is logged
 * and left out while the rest is still built, and a shared object budget and a nesting limit end
 * builds that would otherwise run away.
 */
#include "platform/core/SceneData.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/storage/AtomicFile.h"

namespace motovia {

namespace {
// Counts templates within templates, not children within children: depth grows only where a
// description names a template.
constexpr int kMaxTemplateNesting = 16;

// True when brackets in the JSON text nest deeper than limit (strings skipped). Checked before
// the parse: the parsed tree is copied, built and written by code that recurses, so nothing
// deeper than this ever reaches it. Our deepest file nests 12 levels.
bool NestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // expose brackets that are only text.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Logs why a file is not used, and hands the same reason to a caller that asked for it.
void Refuse(std::string reason, std::string* why) {
  // The log comes first because the next line moves the text away.
  Debug::Log(reason);
  if (why) *why = std::move(reason);
}

// The text under key, or fallback when there is none or it is not text (the caller that reads
// the field itself logs the wrong kind).
std::string TextOr(const Json& desc, const char* key, std::string fallback) {
  const auto it = desc.find(key);
  return it != desc.end() && it->is_string() ? it->get<std::string>() : std::move(fallback);
}

// "@a/b" relative to root: "." is the root itself, otherwise a path below it.
GameObject* FindUnder(GameObject& root, const std::string& path) {
  if (path == "." || path.empty()) return &root;
  Transform* t = root.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

// "@Name/child" from the scene's roots, active or not.
GameObject* FindFromRoots(const std::vector<GameObject*>& roots, const std::string& path) {
  // "Car/Wheel/Rim" splits into the root name "Car" and the path "Wheel/Rim" below it. When
  // several roots share the name, each is tried in turn until one has the path.
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (GameObject* root : roots) {
    if (root->name() != first) continue;
    if (slash == std::string::npos) return root;
    if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// Runs the reference lookups saved up during a build. They must wait until Build has returned: a
// reference may name an object described later, and the resolvers that start from a single root
// find nothing until that root is assigned.
void RunDeferred(LoadContext& ctx) {
  // Deferred resolutions never add more, but index anyway to stay safe if they do.
  for (size_t i = 0; i < ctx.deferred.size(); ++i) ctx.deferred[i]();
  ctx.deferred.clear();
}
}  // namespace

std::optional<Json> ReadJsonFile(const std::filesystem::path& path, std::string* why,
                                 std::uintmax_t maxBytes) {
  std::string error;
  const std::optional<std::string> text = ReadWholeFile(path, &error, maxBytes);
  if (!text) {
    // A file that exists reports the reader's own reason, such as its size; one that does not gets
    // a plain "cannot be opened".
    std::error_code ec;
    Refuse(std::filesystem::exists(path, ec) ? error : path.string() + ": cannot be opened", why);
    return std::nullopt;
  }
  if (NestsDeeperThan(*text, SceneLibrary::kMaxJsonDepth)) {
    Refuse(path.string() + ": nests deeper than " + std::to_string(SceneLibrary::kMaxJsonDepth) +
               " levels; not read",
           why);
    return std::nullopt;
  }
  try {
    return Json::parse(*text);
  } catch (const Json::exception& e) {
    Refuse(path.string() + ": not valid JSON: " + e.what(), why);
    return std::nullopt;
  }
}

void SceneLibrary::LoadTemplates() {
  if (templatesLoaded_) return;
  // Set before any reading, so the folder is gone through once per library, even when it is
  // missing or some files fail.
  templatesLoaded_ = true;
  const std::filesystem::path folder = dir_ / "templates";
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified, and the first definition of a name wins. Sorting makes the
  // winner the same everywhere: with "Wheel" in both a.json and b.json, the one in a.json is kept.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::optional<Json> data = ReadJsonFile(path);
    if (!data) continue;
    const std::string file = "templates/" + path.filename().string();
    auto add = [&](const Json& desc, std::string name) {
      if (!desc.is_object()) {
        Debug::Log(file + ": a template must be an object");
        return;
      }
      if (templates_.count(name)) {
        Debug::Log(file + ": template \"" + name + "\" is defined twice; the first one is kept");
        return;
      }
      templates_[name] = {desc, file};
    };
    // A file holds either a list under "templates", where each entry must carry a name, or one
    // template, which may go without and is then named after the file: wheel.json gives "wheel".
    if (data->is_object() && data->contains("templates")) {
      const Json& list = (*data)["templates"];
      if (!list.is_array()) {
        Debug::Log(file + ": \"templates\" must be a list");
        continue;
      }
      for (const Json& desc : list) {
        if (!desc.is_object() || !desc.contains("name") || !desc["name"].is_string()) {
          Debug::Log(file + ": every template in a list needs a name");
          continue;
        }
        add(desc, desc["name"].get<std::string>());
      }
    } else if (data->is_object()) {
      if (data->contains("name") && !(*data)["name"].is_string())
        Debug::Log(file + ": \"name\" must be text; the template is named after its file");
      add(*data, TextOr(*data, "name", path.stem().string()));
    } else {
      Debug::Log(file + ": a template file holds an object");
    }
  }
}

bool SceneLibrary::HasTemplate(const std::string& name) {
  LoadTemplates();
  return templates_.count(name) > 0;
}

GameObject* SceneLibrary::BuildTemplate(Engine& engine, const std::string& name,
                                        Transform* parent) {
  // The check also loads the templates on first use, which BuildCopy relies on when it looks the
  // name up.
  if (!HasTemplate(name)) return nullptr;
  BeginBuild();
  GameObject* object = BuildCopy(engine, name, parent, 0);
  --buildDepth_;
  return object;
}

GameObject* SceneLibrary::BuildFromJson(Engine& engine, const Json& description, Transform* parent,
                                        const std::string& sourceName) {
  BeginBuild();
  LoadContext ctx;
  ctx.file = sourceName;
  GameObject* object = nullptr;
  // Holds object by reference, so it answers null during Build and finds paths under the root once
  // that is assigned.
  ctx.resolve = [&object](const std::string& path) {
    return object ? FindUnder(*object, path) : nullptr;
  };
  ctx.templateExists = [this](const std::string& n) { return HasTemplate(n); };
  object = Build(engine, description, parent, ctx, 0);
  RunDeferred(ctx);
  // The build is closed before awakening, so an outermost build leaves the count at zero and
  // anything that awakening code builds gets a budget of its own. The references are already
  // resolved by then, so behaviours awaken with them in place.
  --buildDepth_;
  if (object) engine.AwakenTree(*object);
  return object;
}

bool SceneLibrary::BuildScene(Engine& engine, const std::string& name,
                              std::vector<GameObject*>& built, std::string* why) {
  // With slashes, backslashes and dots refused, the name can only mean a file directly in dir_:
  // "Harbour" reads Harbour.json.
  if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
    Refuse("Scene name \"" + name + "\" is not a plain name", why);
    return false;
  }
  const std::filesystem::path file = dir_ / (name + ".json");
  std::optional<Json> data = ReadJsonFile(file, why);
  if (!data) return false;
  // A missing "objects" reads as null here, which is no array, so it is refused like one of the
  // wrong kind.
  if (!data->is_object() || !(*data)["objects"].is_array()) {
    Refuse(file.string() + ": a scene is an object with a list of \"objects\"", why);
    return false;
  }
  BeginBuild();
  LoadContext ctx;
  ctx.file = name + ".json";
  // Searches all the engine's roots, not just those built here, so a scene can refer to objects
  // that were there before it.
  ctx.resolve = [&engine](const std::string& path) { return FindFromRoots(engine.roots(), path); };
  ctx.templateExists = [this](const std::string& n) { return HasTemplate(n); };
  // A description that cannot be built is skipped and the others go on, so a true result means the
  // file was usable, not that each object was made. Awakening the roots in built is left to the
  // caller.
  for (const Json& desc : (*data)["objects"])
    if (GameObject* o = Build(engine, desc, nullptr, ctx, 0)) built.push_back(o);
  RunDeferred(ctx);
  --buildDepth_;
  return true;
}

// Opens a build; each call needs a matching decrement of buildDepth_ when the build ends. Only the
// outermost call refills the budget, so builds started inside another one draw on the same count.
void SceneLibrary::BeginBuild() {
  if (buildDepth_ == 0) {
    objectsLeft_ = kMaxObjectsPerBuild;
    budgetReported_ = false;
  }
  ++buildDepth_;
}

bool SceneLibrary::TakeFromBudget(const LoadContext& ctx) {
  if (objectsLeft_ > 0) {
    --objectsLeft_;
    return true;
  }
  // Reported once per outermost build; otherwise each further object would log the same line.
  if (!budgetReported_) {
    budgetReported_ = true;
    ctx.Problem("stops after " + std::to_string(kMaxObjectsPerBuild) +
                " objects in one build (a template that includes itself?); the rest is left out");
  }
  return false;
}

GameObject* SceneLibrary::Build(Engine& engine, const Json& desc, Transform* parent,
                                LoadContext& ctx, int depth) {
  if (!desc.is_object()) {
    ctx.Problem("an object description must be a JSON object");
    return nullptr;
  }
  // A description that names a template becomes a copy of it with the description's other fields
  // laid on top. No budget is taken here, since the copy comes back through Build and pays for its
  // root there.
  if (desc.contains("template")) {
    const Json& t = desc["template"];
    const std::string where = "object " + TextOr(desc, "name", "?") + ": ";
    if (!t.is_string()) {
      ctx.Problem(where + "\"template\" must be a template's name");
      return nullptr;
    }
    const std::string tname = t.get<std::string>();
    if (!HasTemplate(tname)) {
      ctx.Problem(where + "no template named \"" + tname + "\"");
      return nullptr;
    }
    // From a scene, a template holding itself is copied at depths 1 to 16, then refused. The
    // object budget is still needed: a template holding itself twice doubles at each level, long
    // before the depth limit stops it.
    if (depth >= kMaxTemplateNesting) {
      ctx.Problem("template \"" + tname + "\" nests too deeply (a template that holds itself?)");
      return nullptr;
    }
    GameObject* root = BuildCopy(engine, tname, parent, depth + 1);
    if (!root) return nullptr;
    ApplyObjectFields(engine, *root, desc, ctx, true, depth + 1);
    return root;
  }
  if (!TakeFromBudget(ctx)) return nullptr;
  GameObject& object = engine.CreateObject(TextOr(desc, "name", "object"), parent);
  ApplyObjectFields(engine, object, desc, ctx, false, depth);
  return &object;
}

GameObject* SceneLibrary::BuildCopy(Engine& engine, const std::string& name, Transform* parent,
                                    int depth) {
  // The template's own references are relative to its copy's root.
  const TemplateEntry& entry = templates_.at(name);
  // A fresh context keeps the template's references and file name apart from the caller's, so "@."
  // means this copy's root and problems name the template's file.
  LoadContext inner;
  inner.file = entry.file;
  GameObject* root = nullptr;
  inner.resolve = [&root](const std::string& path) {
    return root ? FindUnder(*root, path) : nullptr;
  };
  inner.templateExists = [this](const std::string& n) { return HasTemplate(n); };
  root = Build(engine, entry.description, parent, inner, depth);
  // Resolved before the caller applies its own fields, so the template's references still find its
  // objects under the names the template gave them, even if the caller renames some.
  RunDeferred(inner);
  return root;
}

// Lays a description's fields over an object, whether new or copied from a template; absent keys
// leave the object as it is. The name goes first so that later messages show the new path, and
// "active" goes last, when components and children are in place.
void SceneLibrary::ApplyObjectFields(Engine& engine, GameObject& object, const Json& desc,
                                     LoadContext& ctx, bool fromTemplate, int depth) {
  const std::string savedPath = ctx.objectPath;
  auto problem = [&](const std::string& what) {
    ctx.Problem("object " + object.transform().Path() + ": " + what);
  };
  if (desc.contains("name")) {
    if (desc["name"].is_string())
      object.SetName(desc["name"].get<std::string>());
    else
      problem("\"name\" must be text");
  }
  ctx.objectPath = object.transform().Path();
  Transform& t = object.transform();
  LoadContext quiet;
  Vector3 v;
  for (const char* key : {"position", "rotation", "scale"}) {
    if (!desc.contains(key)) continue;
    if (!FieldCodec<Vector3>::Read(v, desc[key], quiet)) {
      problem(std::string("\"") + key + "\" must be [x, y, z]");
      // Moving on here keeps a value that failed to read away from the transform.
      continue;
    }
    if (key[0] == 'p') t.SetLocalPosition(v);
    if (key[0] == 'r') t.SetLocalEulerAngles(v);
    if (key[0] == 's') t.SetLocalScale(v);
  }

  if (desc.contains("components")) {
    const Json& list = desc["components"];
    if (!list.is_array()) problem("\"components\" must be a list");
    for (const Json& cdesc : list.is_array() ? list : Json::array()) {
      const std::string type =
          cdesc.is_object() && cdesc.contains("type") && cdesc["type"].is_string()
              ? cdesc["type"].get<std::string>()
              : std::string();
      const TypeDesc* desc_ = TypeRegistry::Global().Find(type);
      if (!desc_) {
        problem("unknown component type \"" + type + "\"");
        continue;
      }
      Component* component = nullptr;
      // On a copy, an entry changes the component of its type that the template already gave, the
      // last one if there are several. On a new object each entry adds a component, so listing a
      // type twice gives two.
      if (fromTemplate)
        for (const auto& c : object.components())
          if (c->type() == desc_) component = c.get();
      if (!component) component = object.AddDescribedComponent(*desc_);
      for (auto it = cdesc.begin(); it != cdesc.end(); ++it) {
        if (it.key() == "type") continue;
        const FieldDesc* field = desc_->FindField(it.key());
        if (!field) {
          problem(type + " has no field \"" + it.key() + "\"");
          continue;
        }
        // Takes the caller's ctx, so references in the value resolve against the tree being
        // described. A failed read is logged and the next field still goes on; the replace handler
        // lets dump print text that is not valid UTF-8 instead of throwing.
        if (!field->read(*component, it.value(), ctx))
          problem(type + "." + it.key() + ": value " +
                  it.value().dump(-1, ' ', false, Json::error_handler_t::replace) +
                  " is not of its kind");
      }
    }
  }

  if (desc.contains("children")) {
    const Json& list = desc["children"];
    if (!list.is_array()) problem("\"children\" must be a list");
    for (const Json& child : list.is_array() ? list : Json::array()) {
      Transform* existing = nullptr;
      // If the template has a child "Wheel", an override child named "Wheel" with only a scale
      // resizes that one, while "Basket", not found, is built as a new child. A child that names a
      // template is built anew even if its name matches.
      if (fromTemplate && child.is_object() && !child.contains("template") &&
          child.contains("name") && child["name"].is_string())
        existing = t.Find(child["name"].get<std::string>());
      if (existing)
        ApplyObjectFields(engine, existing->gameObject(), child, ctx, true, depth);
      else
        Build(engine, child, &t, ctx, depth);
    }
  }

  if (desc.contains("active")) {
    if (desc["active"].is_boolean())
      object.SetActive(desc["active"].get<bool>());
    else
      problem("\"active\" must be true or false");
  }
  // Children share ctx and overwrite its path, so each call puts back the one it found before its
  // parent continues.
  ctx.objectPath = savedPath;
}

}  // namespace motovia
