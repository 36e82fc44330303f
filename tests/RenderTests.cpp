// The renderer and its content: every mesh, picture and texture the scenes name exists;
// rich text and text layout; the GL dialects; and real frames drawn offscreen through Mesa
// (a GL context without a display) in each dialect, looked at pixel by pixel: the demo's
// widgets where the layout puts them, fog, switched-off renderers, the race road of two
// landscapes, the world stretched from fewer pixels, and the same pictures in both
// dialects. The last test runs the game binary in a virtual X display and checks its
// --screenshot.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "EngineFixture.h"
#include "OffscreenFixture.h"
#include "Scripts/DataManager.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PopupManager.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/OffscreenContext.h"
#include "platform/input/Input.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlDialect.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/Occlusion.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/PngFile.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Shaders.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kScenes = MOTOVIA_SCENES_DIR;

// Every string value under `key` anywhere in the scene and template files.
std::set<std::string> NamesUnder(const std::string& key) {
  std::set<std::string> names;
  std::function<void(const Json&)> walk = [&](const Json& j) {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == key && it->is_string()) names.insert(it->get<std::string>());
        walk(*it);
      }
    } else if (j.is_array()) {
      for (const Json& e : j) walk(e);
    }
  };
  for (const fs::path& dir : {kScenes, kScenes / "templates"})
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".json") {
        std::ifstream in(entry.path());
        walk(Json::parse(in, nullptr, false));
      }
  return names;
}

TEST(RenderContent, EveryMeshPictureAndTextureTheScenesNameIsMade) {
  for (const std::string& mesh : NamesUnder("mesh"))
    EXPECT_TRUE(IsBuiltInMeshName(mesh)) << "mesh " << mesh;
  for (const std::string& picture : NamesUnder("picture"))
    EXPECT_TRUE(IsBuiltInPictureName(picture)) << "picture " << picture;
  std::ifstream in(kScenes / "resources" / "materials.json");
  for (const Json& m : Json::parse(in))
    if (m.contains("texture") && m["texture"].is_string()) {
      EXPECT_TRUE(IsBuiltInPictureName(m["texture"].get<std::string>()))
          << "texture of " << m["name"];
    }
}

TEST(RenderContent, MeshesAreWellFormedAndBounded) {
  for (const std::string& name : NamesUnder("mesh")) {
    const MeshData& m = BuiltInMesh(name);
    ASSERT_FALSE(m.indices.empty()) << name;
    EXPECT_EQ(m.indices.size() % 3, 0u) << name;
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << name;
    for (const MeshVertex& v : m.vertices) {
      ASSERT_TRUE(glm::all(glm::greaterThanEqual(v.position, m.boundsMin - 1e-4f))) << name;
      ASSERT_TRUE(glm::all(glm::lessThanEqual(v.position, m.boundsMax + 1e-4f))) << name;
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
    }
  }
  // Standing things start at the ground.
  for (const char* name : {"tree", "house", "pine", "lampPost", "cactus"})
    EXPECT_NEAR(BuiltInMesh(name).boundsMin.y, 0.0f, 1e-4f) << name;
}

// Copies merged into one mesh keep their places and stay a closed solid facing out, a
// mirrored copy included, and the row remembers how large its largest copy is.
TEST(RenderContent, MergedCopiesStayClosedSolidsFacingOut) {
  const MeshData& post = BuiltInMesh("roadPost");
  ASSERT_NE(SolidWinding(post), 0);
  const std::vector<glm::mat4> placements = {
      glm::translate(glm::mat4(1), Vector3(0, 0, -20)),
      glm::scale(glm::translate(glm::mat4(1), Vector3(10, 0, 0)), Vector3(-2, 1, 1)),
      glm::rotate(glm::translate(glm::mat4(1), Vector3(0, 0, 20)), 1.2f, Vector3(0, 1, 0))};
  const MeshData row = MergeCopies(post, placements);
  EXPECT_EQ(row.vertices.size(), post.vertices.size() * 3);
  EXPECT_EQ(row.indices.size(), post.indices.size() * 3);
  EXPECT_EQ(SolidWinding(row), SolidWinding(post));
  EXPECT_NEAR(row.boundsMin.z, -20 + post.boundsMin.z, 1e-4f);
  EXPECT_GT(row.boundsMax.z, 19);
  EXPECT_NEAR(row.boundsMax.x, 10 - 2 * post.boundsMin.x, 1e-4f);
  float largest = 0;
  for (const glm::mat4& m : placements) largest = std::max(largest, BoundingRadius(post, m));
  EXPECT_FLOAT_EQ(row.partRadius, largest);
  EXPECT_GT(row.partRadius, BoundingRadius(post, glm::mat4(1)));
  for (const MeshVertex& v : row.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
}

// A solid's faces go in sets by the way they look, each with the nearest plane they are
// seen past; the triangles are all still there, and an open shape is one set.
TEST(RenderContent, SolidsSortTheirFacesBySideWithTheNearestPlane) {
  MeshBuilder b;
  b.Box({0, 0, 0}, {2, 1, 4});
  b.Box({5, 0, 0}, {6, 3, 1});
  MeshData m = b.Finish();
  const int winding = SolidWinding(m);
  ASSERT_NE(winding, 0);
  std::vector<uint32_t> before = m.indices;
  const std::vector<FacingSet> sets = SortByFacing(m, winding);
  std::vector<uint32_t> after = m.indices;
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  // Undersides, far sides, looking left, tops, near sides, looking right; no rest here.
  struct Want {
    int axis;
    float side, plane;
    uint32_t triangles;
  };
  const std::vector<Want> want = {{1, -1, 0, 4}, {2, 1, 1, 4},  {0, -1, -5, 4},
                                  {1, 1, 1, 4},  {2, -1, 0, 4}, {0, 1, 2, 4}};
  ASSERT_EQ(sets.size(), want.size());
  uint32_t next = 0;
  for (size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(sets[i].axis, want[i].axis) << i;
    EXPECT_EQ(sets[i].side, want[i].side) << i;
    if (sets[i].axis >= 0) {
      EXPECT_FLOAT_EQ(sets[i].plane, want[i].plane) << i;
    }
    EXPECT_EQ(sets[i].first, next) << i;
    EXPECT_EQ(sets[i].count, want[i].triangles * 3) << i;
    next += sets[i].count;
    // Each face of a set lies across its axis and looks its way.
    for (uint32_t k = sets[i].first; sets[i].axis >= 0 && k < sets[i].first + sets[i].count;
         k += 3) {
      const Vector3 p = m.vertices[m.indices[k]].position;
      const Vector3 n = m.vertices[m.indices[k]].normal;
      EXPECT_EQ(n[sets[i].axis], sets[i].side) << i;
      EXPECT_GE(sets[i].side * p[sets[i].axis], sets[i].plane) << i;
    }
  }
  MeshData open = BuiltInMesh("tunnel");
  ASSERT_EQ(SolidWinding(open), 0);
  const std::vector<FacingSet> one = SortByFacing(open, 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].axis, -1);
  EXPECT_EQ(one[0].count, open.indices.size());
}

// How many times more a ray from the point leaves the mesh's faces than enters them: above
// 0 inside a closed solid facing out, or a union of overlapping ones, 0 outside.
int TimesInside(const MeshData& m, glm::vec3 from) {
  const glm::vec3 ray = glm::normalize(glm::vec3(0.1234f, 0.3917f, 0.9109f));
  int count = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &c = m.vertices[m.indices[i + 2]];
    // Moller and Trumbore's crossing of a ray and a triangle.
    const glm::vec3 e1 = b.position - a.position, e2 = c.position - a.position;
    const glm::vec3 p = glm::cross(ray, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) continue;
    const glm::vec3 t = from - a.position;
    const float u = glm::dot(t, p) / det;
    if (u < 0 || u > 1) continue;
    const glm::vec3 q = glm::cross(t, e1);
    const float v = glm::dot(ray, q) / det;
    if (v < 0 || u + v > 1 || glm::dot(e2, q) / det <= 0) continue;
    count += glm::dot(a.normal + b.normal + c.normal, ray) > 0 ? 1 : -1;
  }
  return count;
}

// A box said to lie inside a mesh's solid, which lets the renderer leave out what is seen
// through it, does lie inside it: its corners, edges and middle, for every stand-in too.
TEST(RenderContent, HidingBoxesLieInsideTheirSolids) {
  std::set<std::string> names = NamesUnder("mesh");
  for (std::set<std::string> more = names; const std::string& n : more)
    for (FarMesh f = FarMeshOf(n); !f.name.empty() && names.insert(f.name).second;)
      f = FarMeshOf(f.name);
  for (const std::string& name : names) {
    const MeshData& m = BuiltInMesh(name);
    if (!m.HasOccluder()) continue;
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(m.occluderMin, m.boundsMin)) &&
                glm::all(glm::lessThanEqual(m.occluderMax, m.boundsMax)))
        << name;
    for (int i = 0; i < 27; ++i) {
      const glm::vec3 at(i % 3, i / 3 % 3, i / 9);
      const glm::vec3 p = m.occluderMin + (m.occluderMax - m.occluderMin) * at * 0.5f;
      EXPECT_GT(TimesInside(m, p), 0) << name << " at " << p.x << ", " << p.y << ", " << p.z;
    }
  }
  // The cars' bodies and glass houses, the vans, buses and lorries, near and far.
  for (const char* name : {"car_sedan_body", "car_sedan_cabin", "car_bus_body", "car_bus_bodySpeck",
                           "car_lorry_cab", "car_van_body"})
    EXPECT_TRUE(BuiltInMesh(name).HasOccluder()) << name;
}

// A solid's inner box hides what lies wholly behind one of its faces on the screen, all of
// it farther off: not what is nearer, reaches past the face's edges or is its own, and
// nothing while the eye is inside the solid or the face is too small to matter.
TEST(Occlusion, ABoxHidesOnlyWhatIsWhollyBehindItsFaces) {
  // A 1280 x 720 view along +z from the eye.
  auto viewFrom = [](glm::vec3 eye) {
    return Occluders(glm::perspective(glm::radians(60.0f), 16 / 9.0f, 0.1f, 2000.0f) *
                         glm::lookAt(eye, eye + glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)),
                     eye, {1280, 720});
  };
  const MeshBox inside{{-5, -5, 50}, {5, 5, 60}}, bounds{{-6, -6, 49}, {6, 6, 61}};
  const int solid = 0, other = 0;
  Occluders occluders = viewFrom(glm::vec3(0));
  occluders.Add(&solid, glm::mat4(1), bounds, inside);
  occluders.Ready();
  EXPECT_EQ(occluders.faces(), 1u);  // only the face towards the eye
  struct Case {
    const char* what;
    glm::vec3 at;
    float half;
    const void* owner;
    bool hidden;
  };
  const Case cases[] = {
      {"a small box far behind", {0, 0, 100}, 0.5f, &other, true},
      {"the same box in front", {0, 0, 30}, 0.5f, &other, false},
      {"the same box off to the side", {40, 0, 100}, 0.5f, &other, false},
      {"a box reaching past the edge", {0, 0, 100}, 11, &other, false},
      {"a box through the face", {0, 0, 50}, 2, &other, false},
      {"the solid's own parts", {0, 0, 100}, 0.5f, &solid, false},
  };
  for (const Case& c : cases) {
    const glm::mat4 model = glm::translate(glm::mat4(1), c.at);
    EXPECT_EQ(occluders.Hide(c.owner, model, {glm::vec3(-c.half), glm::vec3(c.half)}), c.hidden)
        << c.what;
  }
  // A crowd of solids keeps only its largest faces, the near one among them.
  Occluders crowd = viewFrom(glm::vec3(0));
  std::vector<int> owners(60);
  for (int i = 0; i < 60; ++i)
    crowd.Add(&owners[static_cast<size_t>(i)],
              glm::translate(glm::mat4(1), glm::vec3(static_cast<float>(i % 10 - 5) * 30,
                                                     static_cast<float>(i / 10) * 20, 200)),
              bounds, inside);
  crowd.Add(&solid, glm::mat4(1), bounds, inside);
  crowd.Ready();
  EXPECT_EQ(crowd.faces(), Occluders::kMostFaces);
  EXPECT_TRUE(crowd.Hide(&other, glm::translate(glm::mat4(1), glm::vec3(0, 0, 100)),
                         {glm::vec3(-0.5f), glm::vec3(0.5f)}));
  Occluders eyeInside = viewFrom({0, 0, 55});
  eyeInside.Add(&solid, glm::mat4(1), bounds, inside);
  EXPECT_EQ(eyeInside.faces(), 0u);
  Occluders farOff = viewFrom({0, 0, -1500});
  farOff.Add(&solid, glm::mat4(1), bounds, inside);
  EXPECT_EQ(farOff.faces(), 0u) << "under a dozen pixels across";
}

// The largest rectangle of wholly opaque texels: a half-clear texel breaks it, the inset
// draws it in, and a clear picture has none.
TEST(RenderContent, APicturesOpaqueCoreIsItsLargestWhollyOpaqueRectangle) {
  // 12 x 8, clear but for an opaque block 2..10 across, 1..7 up, with a notch at (9, 6)
  // and a taller strip 3..5 across, 0..8 up.
  Picture p{12, 8, std::vector<uint8_t>(12 * 8 * 4, 0), false};
  auto set = [&](int x, int y, uint8_t alpha) { p.rgba[(y * 12 + x) * 4 + 3] = alpha; };
  for (int y = 1; y < 7; ++y)
    for (int x = 2; x < 10; ++x) set(x, y, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 3; x < 5; ++x) set(x, y, 255);
  set(9, 6, 254);
  const TexelRect core = OpaqueCore(p, 0);
  EXPECT_EQ(std::tie(core.x0, core.y0, core.x1, core.y1), std::make_tuple(2, 1, 9, 7));
  const TexelRect drawnIn = OpaqueCore(p, 2);
  EXPECT_EQ(std::tie(drawnIn.x0, drawnIn.y0, drawnIn.x1, drawnIn.y1), std::make_tuple(4, 3, 7, 5));
  EXPECT_TRUE(OpaqueCore(p, 3).empty());
  Picture clear{4, 4, std::vector<uint8_t>(4 * 4 * 4, 0), false};
  EXPECT_TRUE(OpaqueCore(clear, 0).empty());
  EXPECT_TRUE(OpaqueCore(Picture{}, 0).empty());
  // The cockpit's panel is opaque over most of it.
  const Picture& panel = BuiltInPicture("cockpitPanel");
  const TexelRect middle = OpaqueCore(panel, 0);
  EXPECT_GT((middle.x1 - middle.x0) * (middle.y1 - middle.y0), panel.width * panel.height / 2);
}

// 64 x 64 and clear but for four opaque red squares of 4 x 4 texels, 8 in from each corner.
Picture FourCorners() {
  Picture p{64, 64, std::vector<uint8_t>(64 * 64 * 4, 0), false};
  for (int cy : {8, 52})
    for (int cx : {8, 52})
      for (int y = cy; y < cy + 4; ++y)
        for (int x = cx; x < cx + 4; ++x) {
          uint8_t* texel = &p.rgba[static_cast<size_t>(y * 64 + x) * 4];
          texel[0] = 255;
          texel[3] = 255;
        }
  return p;
}

// What is not wholly clear, grown by what filtering may blend out of it, within the picture.
TEST(RenderContent, APicturesVisibleBoxHoldsAllThatIsNotClear) {
  const Picture p = FourCorners();
  auto box = [](const TexelRect& r) { return std::make_tuple(r.x0, r.y0, r.x1, r.y1); };
  EXPECT_EQ(box(VisibleBox(p, 0)), std::make_tuple(8, 8, 56, 56));
  EXPECT_EQ(box(VisibleBox(p, 3)), std::make_tuple(5, 5, 59, 59));
  EXPECT_EQ(box(VisibleBox(p, 9)), std::make_tuple(0, 0, 64, 64));
  Picture faint{4, 4, std::vector<uint8_t>(4 * 4 * 4, 0), false};
  faint.rgba[(2 * 4 + 3) * 4 + 3] = 1;  // one all but clear texel still counts
  EXPECT_EQ(box(VisibleBox(faint, 0)), std::make_tuple(3, 2, 4, 3));
  faint.rgba[(2 * 4 + 3) * 4 + 3] = 0;
  EXPECT_TRUE(VisibleBox(faint, 0).empty());
  EXPECT_TRUE(VisibleBox(Picture{}, 2).empty());
}

TEST(RenderContent, PicturesArePaintedTheSameEachTimeAndUnknownNamesAreWhite) {
  const Picture& road = BuiltInPicture("roadTwoWay");
  ASSERT_EQ(road.rgba.size(), static_cast<size_t>(road.width * road.height * 4));
  // The two-way road has a yellow centre line; the one-way road has none.
  auto hasYellow = [](const Picture& p) {
    for (size_t i = 0; i < p.rgba.size(); i += 4)
      if (p.rgba[i] > 200 && p.rgba[i + 1] > 160 && p.rgba[i + 2] < 100) return true;
    return false;
  };
  EXPECT_TRUE(hasYellow(road));
  EXPECT_FALSE(hasYellow(BuiltInPicture("roadOneWay")));
  EXPECT_NE(BuiltInPicture("roadTwoWay").rgba, BuiltInPicture("roadTwoWayBlur").rgba);
  const Picture& unknown = BuiltInPicture("no such picture");
  for (uint8_t b : unknown.rgba) EXPECT_EQ(b, 255);
}

// A renderer that has made a picture its texture lets go of the library's pixels; whoever
// asks for the picture after that, a second renderer or a painter starting from it, gets it
// painted again, whole and the same, where it was.
TEST(RenderContent, APictureLetGoOfIsPaintedAgainTheSame) {
  RenderAssets assets;
  const TextureId id = assets.Texture("roadTwoWay");
  const Picture& kept = assets.picture(id);
  const std::vector<uint8_t> pixels = kept.rgba;
  const int width = kept.width;
  ASSERT_FALSE(pixels.empty());
  assets.ReleasePicture(id);
  EXPECT_TRUE(kept.rgba.empty()) << "the pixels are let go of";
  EXPECT_EQ(kept.width, width) << "its size stays";
  assets.ReleasePicture(id);  // twice is once
  const Picture& again = BuiltInPicture("roadTwoWay");
  EXPECT_EQ(&again, &kept);
  EXPECT_EQ(again.rgba, pixels);
  RenderAssets second;
  EXPECT_EQ(second.picture(second.Texture("roadTwoWay")).rgba, pixels);
  ReleasePicturePixels("no such picture");  // nothing painted: nothing to let go of
  for (uint8_t b : BuiltInPicture("no such picture").rgba) EXPECT_EQ(b, 255);
}

TEST(RenderContent, MaterialsFileGivesColoursAndSkiesAreUnlit) {
  ResetProgramState();
  Engine engine(EngineOptions{kScenes});
  const MaterialLibrary lib = MaterialLibrary::Load(kScenes / "resources" / "materials.json");
  EXPECT_GT(lib.size(), 10u);
  const MaterialLook& grass = lib.Find("grass");
  EXPECT_NEAR(grass.color.r, 0x6f / 255.0f, 1e-6f);
  EXPECT_EQ(grass.texture, "grass");
  EXPECT_EQ(&lib.Find("grass (Instance)"), &grass);
  EXPECT_TRUE(lib.Find("sky3").unlit);
  EXPECT_FALSE(lib.Find("grass").unlit);
  EXPECT_EQ(lib.Find("no such material").color, Color{});

  const fs::path bad = fs::path(testing::TempDir()) / ("bad_materials_" + std::to_string(getpid()));
  std::ofstream(bad) << "[{\"name\": \"x\", \"color\": \"green\"}, 7, {\"name\": ";
  EXPECT_EQ(MaterialLibrary::Load(bad).size(), 0u);
  std::ofstream(bad) << "[{\"name\": \"x\", \"color\": \"green\"}, 7]";
  const MaterialLibrary partly = MaterialLibrary::Load(bad);
  EXPECT_EQ(partly.Find("x").color, Color{});
  fs::remove(bad);
  bool logged = false;
  for (const std::string& line : engine.logLines())
    logged = logged || line.find("not #rrggbb") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(RichText, TagsStyleRunsAndAnythingElseStaysText) {
  const Color base{0.2f, 0.2f, 0.2f, 1};
  struct Row {
    std::string text;
    bool rich;
    std::vector<std::string> runs;
  };
  const std::vector<Row> rows = {
      {"plain", true, {"plain"}},
      {"a<b>b</b>c", true, {"a", "b", "c"}},
      {"a<b>b</b>c", false, {"a<b>b</b>c"}},
      {"<color=#ff0000>red</color> and <size=40>big</size>", true, {"red", " and ", "big"}},
      {"1 < 2 and <q> stays", true, {"1 < 2 and <q> stays"}},
      {"<color=nothing>x</color>", true, {"<color=nothing>x</color>"}},
      {"</b>closing first", true, {"</b>closing first"}},
  };
  for (const Row& row : rows) {
    const auto runs = ParseRichText(row.text, row.rich, base, 14);
    std::vector<std::string> texts;
    for (const TextRun& r : runs) texts.push_back(r.text);
    EXPECT_EQ(texts, row.runs) << row.text;
  }
  const auto styled =
      ParseRichText("<b><color=#00ff00>g<size=30>G</size></color></b><i>i</i>", true, base, 14);
  ASSERT_EQ(styled.size(), 3u);
  EXPECT_TRUE(styled[0].bold);
  EXPECT_EQ(styled[0].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(styled[1].size, 30);
  EXPECT_TRUE(styled[2].italic);
  EXPECT_FALSE(styled[2].bold);
  EXPECT_EQ(styled[2].color, base);
}

class TextLayoutTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { font = FontAtlas::Load().release(); }
  static void TearDownTestSuite() {
    delete font;
    font = nullptr;
  }
  void SetUp() override {
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  static RectArea Extent(const std::vector<GlyphQuad>& glyphs) {
    RectArea r{glyphs.front().box.min, glyphs.front().box.max};
    for (const GlyphQuad& g : glyphs) {
      r.min = glm::min(r.min, g.box.min);
      r.max = glm::max(r.max, g.box.max);
    }
    return r;
  }
  static FontAtlas* font;
};
FontAtlas* TextLayoutTest::font = nullptr;

TEST_F(TextLayoutTest, AlignmentPlacesTextInItsRectangle) {
  const RectArea area{{100, 100}, {500, 300}};
  const auto runs = ParseRichText("Level 1", true, Color{}, 40);
  struct Row {
    TextAlignment alignment;
    int column, row;  // 0 left/top, 1 centre, 2 right/bottom
  };
  for (const Row& r : std::vector<Row>{{TextAlignment::UpperLeft, 0, 0},
                                       {TextAlignment::MiddleCenter, 1, 1},
                                       {TextAlignment::LowerRight, 2, 2}}) {
    std::vector<GlyphQuad> glyphs;
    font->Layout(runs, area, r.alignment, true, glyphs);
    ASSERT_EQ(glyphs.size(), 6u);  // the space draws nothing
    const RectArea e = Extent(glyphs);
    EXPECT_GE(e.min.x, area.min.x - 4);
    EXPECT_LE(e.max.x, area.max.x + 4);
    if (r.column == 0) {
      EXPECT_NEAR(e.min.x, area.min.x, 6);
    }
    if (r.column == 1) {
      EXPECT_NEAR(e.center().x, area.center().x, 6);
    }
    if (r.column == 2) {
      EXPECT_NEAR(e.max.x, area.max.x, 6);
    }
    if (r.row == 0) {
      EXPECT_NEAR(e.max.y, area.max.y, 14);
    }
    if (r.row == 1) {
      EXPECT_NEAR(e.center().y, area.center().y, 10);
    }
    if (r.row == 2) {
      EXPECT_NEAR(e.min.y, area.min.y, 14);
    }
  }
}

TEST_F(TextLayoutTest, LongTextWrapsAtWordsAndNewlinesBreak) {
  const auto runs = ParseRichText("one two three four five six seven eight", true, Color{}, 20);
  const float width = font->LineWidth("one two three", 20) + 1;
  std::vector<GlyphQuad> glyphs;
  font->Layout(runs, RectArea{{0, 0}, {width, 400}}, TextAlignment::UpperLeft, true, glyphs);
  const RectArea e = Extent(glyphs);
  EXPECT_LE(e.max.x, width + 1);
  EXPECT_GT(e.max.y - e.min.y, 3 * 20);  // at least three lines

  std::vector<GlyphQuad> two;
  font->Layout(ParseRichText("a\nb", true, Color{}, 20), RectArea{{0, 0}, {400, 400}},
               TextAlignment::UpperLeft, true, two);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NEAR(two[0].box.min.x, two[1].box.min.x, 2);
  EXPECT_GT(two[0].box.min.y - two[1].box.min.y, 18);
}

TEST_F(TextLayoutTest, PortugueseLettersHaveTheirOwnGlyphs) {
  std::vector<GlyphQuad> a, accented;
  font->Layout(ParseRichText("a", true, Color{}, 20), RectArea{}, TextAlignment::UpperLeft, false,
               a);
  font->Layout(ParseRichText("ã", true, Color{}, 20), RectArea{}, TextAlignment::UpperLeft, false,
               accented);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(accented.size(), 1u);
  EXPECT_NE(a[0].uvMin, accented[0].uvMin);
}

// The atlas is cut to the rows its glyphs fill: every glyph of both faces still lies in it,
// and the glyph that reaches lowest lies in its lower half.
TEST_F(TextLayoutTest, TheAtlasHoldsEveryGlyphInNoMoreRowsThanItNeeds) {
  std::string all;
  for (char32_t cp = 33; cp < 127; ++cp) all += static_cast<char>(cp);
  for (char32_t cp = 161; cp < 256; ++cp) {
    all += static_cast<char>(0xC0 | (cp >> 6));
    all += static_cast<char>(0x80 | (cp & 0x3F));
  }
  ASSERT_EQ(font->coverage().size(),
            static_cast<size_t>(font->width()) * static_cast<size_t>(font->height()));
  EXPECT_EQ(font->height() & (font->height() - 1), 0) << "a power of two high";
  float lowest = 0;
  for (bool bold : {false, true}) {
    std::vector<GlyphQuad> glyphs;
    font->Layout({TextRun{all, Color{}, 20, bold, false}}, RectArea{}, TextAlignment::UpperLeft,
                 false, glyphs);
    ASSERT_GT(glyphs.size(), 180u);
    for (const GlyphQuad& g : glyphs) {
      for (const Vector2 uv : {g.uvMin, g.uvMax}) {
        EXPECT_GE(uv.x, 0);
        EXPECT_LE(uv.x, 1);
        EXPECT_GE(uv.y, 0);
        EXPECT_LE(uv.y, 1);
      }
      lowest = std::max(lowest, std::max(g.uvMin.y, g.uvMax.y));
    }
  }
  EXPECT_GT(lowest, 0.5f);
}

// ---------------------------------------------------------------- GL dialects

TEST(GlDialect, TheVersionStringSaysWhichDialectAContextSpeaks) {
  const struct {
    const char* version;
    GlDialect dialect;
  } cases[] = {
      {"OpenGL ES 3.2 Mesa 22.3.6", GlDialect::kEs3},
      {"OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))", GlDialect::kEs3},
      {"WebGL 2.0 (OpenGL ES 3.0 Chromium)", GlDialect::kEs3},
      {"OpenGL ES 3.2 V@0502.0 (GIT@5f5b5fe, Ia0d6aa4fe1) (Date:04/09/21)", GlDialect::kEs3},
      {"  OpenGL ES 3.1", GlDialect::kEs3},
      {"4.5 (Core Profile) Mesa 22.3.6", GlDialect::kCore33},
      {"3.3.0 NVIDIA 535.129.03", GlDialect::kCore33},
      {"4.6.0 - Build 31.0.101.2111", GlDialect::kCore33},
      // A desktop driver's own words after its number do not make it ES.
      {"4.6 (Compatibility Profile) Mesa 23.1 OpenGL ES", GlDialect::kCore33},
      {"", GlDialect::kCore33},
  };
  for (const auto& c : cases) EXPECT_EQ(DialectOfVersion(c.version), c.dialect) << c.version;
}

TEST(GlDialect, EachDialectsShadersStartWithItsVersionAndEsSetsPrecision) {
  const std::string_view desktop = ShaderHeader(GlDialect::kCore33);
  const std::string_view es = ShaderHeader(GlDialect::kEs3);
  EXPECT_EQ(desktop, "#version 330 core\n");
  EXPECT_TRUE(es.starts_with("#version 300 es\n")) << es;
  EXPECT_NE(es.find("precision highp float;"), std::string_view::npos) << es;
  EXPECT_NE(es.find("precision highp int;"), std::string_view::npos) << es;
}

// Each offscreen context speaks the dialect it was asked for, and says so in its version.
TEST(GlDialect, AnOffscreenContextOfEachDialectReportsIt) {
  KeepGlDriversLoaded();
  for (const GlDialect dialect : kGlDialects) {
    std::string why;
    const auto context = OffscreenContext::Open(&why, dialect);
    if (!context) GTEST_SKIP() << "no offscreen GL context: " << why;
    EXPECT_EQ(DialectOfVersion(context->version()), dialect) << context->version();
    EXPECT_EQ(CurrentGlDialect(), dialect) << context->version();
  }
}

// The compiler is let go of once after each burst of builds, and comes back for the next:
// a variant first met late in a race must still build, in either dialect.
TEST(GlDialect, ShadersBuildAgainAfterTheCompilerIsLetGoOf) {
  KeepGlDriversLoaded();
  for (const GlDialect dialect : kGlDialects) {
    std::string why;
    const auto context = OffscreenContext::Open(&why, dialect);
    if (!context) GTEST_SKIP() << "no offscreen GL context: " << why;
    ReleaseShaderCompilerAfterBuilds();
    EXPECT_FALSE(ReleaseShaderCompilerAfterBuilds()) << "nothing was built since";
    for (int round = 0; round < 3; ++round) {
      std::string error;
      const unsigned first = BuildProgram(dialect, "", kFlatVertex, kFlatFragment, &error);
      const unsigned second = BuildProgram(dialect, "", kFlatVertex, kFlatFragment, &error);
      EXPECT_NE(first, 0u) << DialectName(dialect) << " round " << round << ": " << error;
      EXPECT_NE(second, 0u) << DialectName(dialect) << " round " << round << ": " << error;
      EXPECT_TRUE(ReleaseShaderCompilerAfterBuilds()) << "round " << round;
      EXPECT_FALSE(ReleaseShaderCompilerAfterBuilds()) << "round " << round;
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      glDeleteProgram(first);
      glDeleteProgram(second);
    }
  }
}

// ---------------------------------------------------------------- real frames

class RenderFrameTest : public OffscreenRenderTest {
 protected:
  explicit RenderFrameTest(std::string scenes = kScenes.string())
      : OffscreenRenderTest(std::move(scenes), kWidth, kHeight) {}

  static constexpr int kWidth = 1280, kHeight = 720;
};
MOTOVIA_IN_EVERY_GL_DIALECT(RenderFrameTest);

TEST_P(RenderFrameTest, DemoWidgetsAreDrawnWhereTheLayoutPutsThem) {
  ASSERT_TRUE(engine->LoadSceneNow("demo"));
  Frames(1);
  const Frame f = Draw();
  Keep(f, "demo");
  // The Count button: 260 x 70 at 60, 140 from the top left, #e8a33c; to its left the
  // background shows the camera's colour under the canvas's dark veil.
  EXPECT_LE(ColourDistance(f.At(75, kHeight - 150), {0xe8, 0xa3, 0x3c}), 3);
  EXPECT_GT(ColourDistance(f.At(30, kHeight - 150), {0xe8, 0xa3, 0x3c}), 100);
  EXPECT_GT(stats().glyphs, 50);
  EXPECT_GT(f.DistinctColours(), 20u);

  // Pressing the button tints it.
  GameObject* button = engine->FindObject("Canvas/btnCount");
  ASSERT_NE(button, nullptr);
  engine->service<InputState>().PushPointer({1, PointerAction::Down, {75, kHeight - 150.0f}});
  Frames(1);
  const glm::ivec3 pressed = Draw().At(75, kHeight - 150);
  EXPECT_LT(pressed.r, 0xe8 - 20);
}

// The demo's canvas over its cube, text and outlines included, drawn in a fresh context of
// each dialect: the same picture to a level of rounding.
TEST_P(RenderFrameTest, EveryDialectDrawsTheSameWidgets) {
  ASSERT_TRUE(engine->LoadSceneNow("demo"));
  Frames(1);
  const Frame own = Draw();
  for (const GlDialect dialect : kGlDialects) {
    SCOPED_TRACE(DialectName(dialect));
    if (!Reopen(dialect)) GTEST_SKIP() << skipReason_;
    EXPECT_EQ(PixelsApart(Draw(), own, 1), 0u);
  }
}

TEST_P(RenderFrameTest, SwitchedOffRenderersAreNotDrawnAndFogCoversFarThings) {
  ASSERT_TRUE(engine->LoadSceneNow("demo"));
  Frames(1);
  GameObject* cube = engine->FindObject("Cube");
  ASSERT_NE(cube, nullptr);
  MeshRenderer* mesh = cube->GetComponent<MeshRenderer>();
  ASSERT_NE(mesh, nullptr);
  // Hide the canvas so only the 3D view is left.
  engine->FindObject("Canvas")->SetActive(false);
  RenderSettings::fog = false;
  const Frame shown = Draw();
  Keep(shown, "demo_cube");
  EXPECT_EQ(stats().meshesDrawn, 1);
  mesh->enabled = false;
  const Frame hidden = Draw();
  EXPECT_EQ(stats().meshesDrawn, 0);
  // The cube sits in the middle of the view; without it the camera's colour shows there.
  const glm::ivec3 background{0x1c, 0x24, 0x30};
  EXPECT_GT(ColourDistance(shown.At(kWidth / 2, kHeight / 2), background), 40);
  EXPECT_LE(ColourDistance(hidden.At(kWidth / 2, kHeight / 2), background), 2);

  mesh->enabled = true;
  RenderSettings::fog = true;
  RenderSettings::fogColor = Color{1, 0, 0, 1};
  RenderSettings::fogStartDistance = 0;
  RenderSettings::fogEndDistance = 0.5f;
  const Frame fogged = Draw();
  size_t red = 0;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4) red += fogged.At(x, y) == glm::ivec3(255, 0, 0);
  EXPECT_GT(red, 100u);
}

// A car's wheels step down through plainer stand-ins as they shrink on the screen (to a
// dark box at last), and a lower car detail takes each step nearer.
TEST_P(RenderFrameTest, StandInsTakeOverStepByStepAndSoonerAtLowerDetail) {
  ASSERT_TRUE(engine->LoadSceneNow("demo"));
  Frames(1);
  engine->FindObject("Canvas")->SetActive(false);
  GameObject* cube = engine->FindObject("Cube");
  ASSERT_NE(cube, nullptr);
  MeshRenderer* mesh = cube->GetComponent<MeshRenderer>();
  ASSERT_NE(mesh, nullptr);
  mesh->mesh = "carWheels";
  cube->transform().SetLocalScale({3.6f, 3.6f, 8.3f});
  // Each stand-in known by its triangles: all of them sent, those facing away too.
  RenderSettings::facingSets = false;
  auto trianglesAt = [&](float distance, float detail) {
    Quality::detailScale = detail;
    cube->transform().SetLocalPosition({0, 1.5f, distance});
    Draw();
    return stats().triangles;
  };
  std::vector<int> seen;
  for (float distance = 8; distance < 1200; distance *= 1.25f) {
    const int full = trianglesAt(distance, 1), low = trianglesAt(distance, 3);
    EXPECT_LE(low, full) << distance;
    if (seen.empty() || seen.back() != full) seen.push_back(full);
  }
  Quality::detailScale = 1;
  const std::vector<int> steps{296, 136, 88, 48, 12};
  EXPECT_EQ(seen, steps);
  // Where the full wheels are last drawn, a third of the detail draws a plainer step.
  float lastFull = 8;
  while (trianglesAt(lastFull * 1.05f, 1) == 296) lastFull *= 1.05f;
  EXPECT_LT(trianglesAt(lastFull, 3), 296);
  Quality::detailScale = 1;
  RenderSettings::facingSets = true;
}

// A picture seen large is drawn only over the part of it that is not clear: what it shows
// stays where it was, to its outermost texels, and the clear rest leaves the world as it is.
TEST_P(RenderFrameTest, APictureShowsAllItsVisiblePartWhereItLies) {
  RegisterPicture("testFourCorners", FourCorners);
  ASSERT_TRUE(engine->LoadSceneNow("demo"));
  Frames(1);
  engine->FindObject("Canvas")->SetActive(false);
  const Frame world = Draw();
  const Camera* camera = engine->FindComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  // 256 pixels square in the middle of the view, facing the eye, 10 units off.
  const Transform& eye = camera->transform();
  constexpr float kAway = 10, kPixels = 256;
  const float side =
      kPixels * kAway * std::tan(glm::radians(camera->fieldOfView) * 0.5f) / (kHeight * 0.5f);
  GameObject& picture = engine->CreateObject("picture");
  picture.transform().SetLocalPosition(eye.position() + eye.forward() * kAway);
  picture.transform().SetLocalRotation(eye.rotation());
  picture.transform().SetLocalScale({side, side, 1});
  SpriteRenderer* sprite = picture.AddComponent<SpriteRenderer>();
  sprite->picture = "testFourCorners";
  sprite->color = Color{1, 1, 1, 1};
  const Frame f = Draw();
  // A texel spans four pixels; each red square is red to its outermost texels (sampled
  // between texels, where filtering blends in nothing clear).
  auto pixelOf = [&](float texel, int size) {
    return static_cast<int>(std::floor(size * 0.5f + (texel / 64 - 0.5f) * kPixels));
  };
  for (int cy : {8, 52})
    for (int cx : {8, 52}) {
      for (float tx : {cx + 1.0f, cx + 2.0f, cx + 3.0f})
        for (float ty : {cy + 1.0f, cy + 2.0f, cy + 3.0f}) {
          const glm::ivec3 c = f.At(pixelOf(tx, kWidth), pixelOf(ty, kHeight));
          EXPECT_GT(c.r, 200) << tx << ", " << ty;
          EXPECT_LT(c.g, 60) << tx << ", " << ty;
        }
    }
  // Between the squares and round them the world shows as it was.
  for (float t : {4.0f, 20.0f, 32.0f, 44.0f, 60.0f})
    for (float u : {4.0f, 32.0f, 60.0f}) {
      const int x = pixelOf(t, kWidth), y = pixelOf(u, kHeight);
      EXPECT_EQ(f.At(x, y), world.At(x, y)) << t << ", " << u;
    }
}

TEST_P(RenderFrameTest, CanvasTextFollowsTheScreenSizeSizeTagsIncluded) {
  ASSERT_TRUE(engine->LoadSceneNow("demo"));
  Frames(1);
  engine->FindComponent<Camera>()->enabled = false;  // the canvas alone
  GameObject* canvas = engine->FindObject("Canvas");
  ASSERT_NE(canvas, nullptr);
  for (Transform* child : canvas->transform().children())
    child->gameObject().SetActive(child->gameObject().name() == "txtClicks");
  Label* label = engine->FindObject("Canvas/txtClicks")->GetComponent<Label>();
  auto litPixels = [&](int w, int h) {
    engine->SetScreenSize(w, h);
    target_->Bind();
    renderer_->Draw(*engine, w, h);
    const Frame f{kWidth, kHeight, renderer_->ReadPixels(kWidth, kHeight)};
    size_t lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) lit += f.At(x, y).r > 128;
    return static_cast<double>(lit);
  };
  for (const std::string text : {"Clicks: 0", "<size=50>W</size>w"}) {
    label->text = text;
    const double full = litPixels(1280, 720), half = litPixels(640, 360);
    ASSERT_GT(full, 100) << text;
    // Half the size each way: a quarter of the ink.
    EXPECT_NEAR(half / full, 0.25, 0.06) << text;
  }
}

// White text over white, as the race's distance over the road's white line: plain, it
// cannot be seen; with an outline a dark edge rings the glyphs, which stay white on top,
// and the edge costs no draw call of its own.
TEST_P(RenderFrameTest, AnOutlinedLabelReadsOverABackgroundOfItsOwnColour) {
  ASSERT_TRUE(engine->LoadSceneNow("demo"));
  Frames(1);
  engine->FindComponent<Camera>()->enabled = false;  // the canvas alone
  GameObject* canvas = engine->FindObject("Canvas");
  ASSERT_NE(canvas, nullptr);
  for (Transform* child : canvas->transform().children()) {
    const std::string& name = child->gameObject().name();
    child->gameObject().SetActive(name == "txtClicks" || name == "background");
  }
  engine->FindObject("Canvas/background")->GetComponent<Image>()->color = {1, 1, 1, 1};
  GameObject* text = engine->FindObject("Canvas/txtClicks");
  Label& label = *text->GetComponent<Label>();
  label.text = "133/600 m";
  const ScreenRect area = *engine->service<UiSystem>().ScreenRectOf(*text);
  auto draw = [&](Color colour, float outline) {
    label.color = colour;
    label.outlineWidth = outline;
    Frames(1);
    return Draw();
  };
  const auto dark = [](glm::ivec3 c) { return c.r < 100 && c.g < 100 && c.b < 100; };
  // Pixels in the label's rectangle grown by `margin` that pass `test`.
  auto count = [&](const Frame& f, int margin, auto test) {
    size_t n = 0;
    for (int y = static_cast<int>(area.min.y) - margin; y < static_cast<int>(area.max.y) + margin;
         ++y)
      for (int x = static_cast<int>(area.min.x) - margin; x < static_cast<int>(area.max.x) + margin;
           ++x)
        n += test(x, y, f.At(x, y));
    return n;
  };

  const Frame ink = draw({0, 0, 0, 1}, 0);  // where the glyphs are, drawn black
  const Frame plain = draw({1, 1, 1, 1}, 0);
  const int plainCalls = stats().drawCalls;
  const Frame outlined = draw({1, 1, 1, 1}, 2);
  Keep(outlined, "outlined_label");
  EXPECT_EQ(stats().drawCalls, plainCalls) << "the outline shares the glyphs' batch";

  const size_t inkPixels = count(ink, 0, [&](int, int, glm::ivec3 c) { return dark(c); });
  ASSERT_GT(inkPixels, 200u);
  EXPECT_EQ(count(plain, 4, [&](int, int, glm::ivec3 c) { return dark(c); }), 0u)
      << "white on white shows nothing";
  const size_t edge = count(outlined, 4, [&](int, int, glm::ivec3 c) { return dark(c); });
  EXPECT_GT(edge, inkPixels / 2) << "a dark edge rings the glyphs";
  // The edge hugs the glyphs: no dark pixel lies farther than the outline's 2 pixels (and
  // a pixel of blending) from a glyph.
  auto nearInk = [&](int x, int y) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (dark(ink.At(x + dx, y + dy))) return true;
    return false;
  };
  EXPECT_EQ(
      count(outlined, 4, [&](int x, int y, glm::ivec3 c) { return dark(c) && !nearInk(x, y); }),
      0u);
  // The glyphs are drawn over their edge: most of their ink stays white.
  const size_t whiteInk = count(outlined, 0, [&](int x, int y, glm::ivec3 c) {
    return dark(ink.At(x, y)) && c.r > 200 && c.g > 200 && c.b > 200;
  });
  EXPECT_GT(whiteInk, inkPixels / 2);
}

// The house advertisements over the garage: the banner strip at the bottom in its painted
// picture, and a full-screen card that covers the garage's buttons and the banner alike.
TEST_P(RenderFrameTest, HouseAdvertisementsAreDrawnOverTheGame) {
  HouseAdProvider ads;
  ASSERT_TRUE(engine->LoadSceneNow("bikes"));
  const auto frames = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      engine->Step(1.0f / 60.0f);
      ads.Advance(1.0f / 60.0f);
    }
  };
  const AdHandle banner = ads.Create(AdKind::Banner, "b", {});
  const AdHandle card = ads.Create(AdKind::Rewarded, "r", {});
  ads.Load(banner);
  ads.Load(card);
  frames(1);
  const Frame withBanner = Draw();
  Keep(withBanner, "house_banner");
  // A corner of the garage's amber back button, away from its text.
  const ScreenRect back = *engine->service<UiSystem>().ScreenRectOf(*engine->FindObject("btBack"));
  const int backX = static_cast<int>(back.min.x) + 4, backY = static_cast<int>(back.min.y) + 4;
  const glm::ivec3 go = withBanner.At(backX, backY);
  EXPECT_GT(go.r, 200);
  const glm::ivec3 strip = withBanner.At(640 - 200, 20);
  EXPECT_FALSE(strip.r > 240 && strip.g > 240 && strip.b > 240) << "the painted strip, not white";
  EXPECT_GT(withBanner.At(640, 20).r + withBanner.At(640, 20).g, 0);

  ads.Show(card);
  frames(0.5);
  const Frame covered = Draw();
  Keep(covered, "house_rewarded");
  const glm::ivec3 under = covered.At(backX, backY);
  EXPECT_LT(under.r, go.r - 60) << "the card covers the garage";
  EXPECT_GT(covered.MeanDifference(withBanner), 10.0);
  EXPECT_FALSE(LogHas("No picture called"));
}

// A popup over the garage: its frame is opaque over the upgrade icons behind it, and the
// rest of the window, the banner included, is darkened once to about 40 %, however many
// popups are open.
TEST_P(RenderFrameTest, APopupIsDrawnOpaqueOverTheScreenDimmedOnce) {
  HouseAdProvider ads;
  DataManager::SetBikes();
  DataManager::dicBikes["bike4_unlocked"] = "1";  // a bike of one's own shows its upgrades
  DataManager::gameLoaded = true;
  LaunchOptions::date = LocalDate{2024, 5, 10};
  DataManager::lastDailyReward = 20240510;  // rewarded today already: opened below
  ASSERT_TRUE(engine->LoadSceneNow("bikes"));
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      engine->Step(1.0f / 60.0f);
      ads.Advance(1.0f / 60.0f);
    }
  };
  const AdHandle banner = ads.Create(AdKind::Banner, "b", {});
  ads.Load(banner);
  frames(60);
  ASSERT_TRUE(engine->FindObject("adBanner"));
  UiSystem& ui = engine->service<UiSystem>();
  const auto rectOf = [&](const std::string& path) {
    GameObject* object = engine->FindObject(path);
    EXPECT_TRUE(object) << path;
    return object ? *ui.ScreenRectOf(*object) : ScreenRect{};
  };
  const Frame garage = Draw();
  Keep(garage, "popup_garage");

  PopupManager* popups = engine->FindObject("PopupManager")->GetComponent<PopupManager>();
  popups->CreatePopupDailyReward();
  frames(1);
  const Frame reward = Draw();
  Keep(reward, "popup_daily_reward");
  const ScreenRect frame = rectOf("Canvas/popupDailyReward/frame");
  const Color paint =
      engine->FindObject("Canvas/popupDailyReward/frame")->GetComponent<Image>()->color;
  ASSERT_EQ(paint.a, 1);
  const glm::ivec3 framePixel{static_cast<int>(std::lround(paint.r * 255)),
                              static_cast<int>(std::lround(paint.g * 255)),
                              static_cast<int>(std::lround(paint.b * 255))};
  // Every pixel of an upgrade icon that lies behind the frame shows the frame's paint.
  int behind = 0;
  for (const char* icon : {"btSpeedUp", "btAccelUp", "btBrakesUp", "btHandUp"}) {
    Transform* found = engine->FindObject("btBike1")->transform().Find(icon);
    ASSERT_TRUE(found) << icon;
    const ScreenRect r = *ui.ScreenRectOf(found->gameObject());
    for (int y = static_cast<int>(r.min.y) + 2; y < static_cast<int>(r.max.y) - 2; y += 3)
      for (int x = static_cast<int>(r.min.x) + 2; x < static_cast<int>(r.max.x) - 2; x += 3) {
        if (!frame.Contains({x, y}) || ColourDistance(garage.At(x, y), framePixel) < 40) continue;
        ++behind;
        EXPECT_LE(ColourDistance(reward.At(x, y), framePixel), 2)
            << icon << " at " << x << "," << y;
      }
  }
  EXPECT_GT(behind, 100) << "the icons lie behind the frame";
  // Outside the frame: the back button, the money panel and the banner, at 40 %.
  const ScreenRect back = rectOf("btBack");
  const ScreenRect strip = rectOf("adBanner/imgAdBanner");
  const std::vector<glm::ivec2> outside = {
      {static_cast<int>(back.min.x) + 4, static_cast<int>(back.min.y) + 4},
      {static_cast<int>(strip.min.x) + 80, static_cast<int>(strip.center().y)},
      {static_cast<int>(strip.center().x), static_cast<int>(strip.min.y) + 6},
      {20, 20},
      {640, static_cast<int>(frame.min.y) - 6}};
  const auto expectDimmedOnce = [&](const Frame& shown, const char* what) {
    for (const glm::ivec2& p : outside) {
      ASSERT_FALSE(frame.Contains(Vector2(p))) << what;
      const glm::ivec3 was = garage.At(p.x, p.y), now = shown.At(p.x, p.y);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(now[c], was[c] * 0.4, 3) << what << " at " << p.x << "," << p.y;
    }
  };
  ASSERT_GT(garage.At(outside[0].x, outside[0].y).r, 200) << "the amber back button";
  expectDimmedOnce(reward, "one popup");

  // A second popup opened over the first covers it; the screen is still darkened once.
  popups->CreatePopupLink("youtube");
  frames(1);
  const Frame two = Draw();
  Keep(two, "popup_two_open");
  expectDimmedOnce(two, "two popups");
}

// A scenes folder with the game's templates and a race road laid by the road manager, seen
// from the rider's height.
class RoadFrameTest : public RenderFrameTest {
 protected:
  RoadFrameTest() : RenderFrameTest(PrepareRoadScenes()) {}
  ~RoadFrameTest() override {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static std::string PrepareRoadScenes() {
    dir_ = PrepareScenes("render", {});
    Json scene = {
        {"name", "road"},
        {"objects",
         Json::array({{{"name", "light"},
                       {"rotation", {50, 330, 0}},
                       {"components", Json::array({{{"type", "Light"}, {"intensity", 1.1}}})}},
                      {{"name", "camera"},
                       {"position", {0, 2, 4}},
                       {"rotation", {6, 0, 0}},
                       {"components", Json::array({{{"type", "Camera"}}})}}})}};
    // Traffic: car-sized boxes on the four lanes, some behind the camera, so that culled
    // and drawn meshes of several kinds alternate.
    for (int i = 0; i < 40; ++i)
      scene["objects"].push_back(
          {{"name", "car" + std::to_string(i)},
           {"position", {static_cast<float>(i % 4) * 14 - 21, 0.8, i * 25.0f - 100}},
           {"scale", {2, 1.6, 4.5}},
           {"components",
            Json::array({{{"type", "MeshRenderer"}, {"mesh", i % 5 ? "cube" : "hut"}}})}});
    // The race's own road manager, as the race scene sets it up.
    std::ifstream in(kScenes / "race.json");
    const Json race = Json::parse(in);
    for (const Json& object : race["objects"])
      if (object.value("name", "") == "RoadManager") scene["objects"].push_back(object);
    std::ofstream(dir_ / "road.json") << scene.dump(2);
    return dir_.string();
  }
  Frame RaceAt(int level) {
    FreshRun();
    LevelManager::level = level;
    for (int n = 1; n <= 70; ++n) LevelManager::levelsWays.push_back(n % 2 == 1 ? 1 : 2);
    EXPECT_TRUE(engine->LoadSceneNow("road"));
    Frames(2);
    return Draw();
  }
  static inline fs::path dir_;
};
MOTOVIA_IN_EVERY_GL_DIALECT(RoadFrameTest);

TEST_P(RoadFrameTest, TheRoadIsDrawnAndTwoLandscapesLookDifferent) {
  const Frame lake = RaceAt(1);
  Keep(lake, "road_lake");
  EXPECT_GT(stats().meshesDrawn, 20);
  EXPECT_GT(stats().meshesCulled, 0);  // the tiles behind the camera
  EXPECT_GT(lake.DistinctColours(), 40u);
  // The road beside the camera is grey asphalt.
  const glm::ivec3 road = lake.At(kWidth / 2 - 160, 40);  // between the centre and lane lines
  EXPECT_LT(std::abs(road.r - road.g) + std::abs(road.g - road.b), 30);
  EXPECT_LT(road.r, 160);

  const Frame desert = RaceAt(21);
  Keep(desert, "road_desert");
  EXPECT_GT(lake.MeanDifference(desert), 8.0);
}

// A tile's repeated scenery (posts, lamps) is drawn as a few merged rows, each tile of a
// template sharing its rows' meshes, and the picture is what the copies drew one by one.
TEST_P(RoadFrameTest, RepeatedSceneryIsDrawnInRowsThatLookTheSame) {
  const Frame rows = RaceAt(20);
  const int rowsDrawn = stats().meshesDrawn;
  std::map<std::string, std::set<std::string>> rowMeshesByTemplate;
  std::vector<GameObject*> batches;
  std::vector<MeshRenderer*> merged;
  int tiles = 0;
  for (const GameObject* root : engine->roots()) {
    if (root->name().rfind("road_", 0) != 0) continue;
    ++tiles;
    std::set<std::string> rowMeshes;
    for (const Transform* child : root->transform().children()) {
      GameObject& object = child->gameObject();
      MeshRenderer* r = object.GetComponent<MeshRenderer>();
      if (!r) continue;
      if (object.name() == "staticBatch") {
        batches.push_back(&object);
        rowMeshes.insert(r->mesh);
        // No piece of a row runs much over 60 m: the far end keeps its own stand-ins.
        const MeshData& mesh = BuiltInMesh(r->mesh);
        EXPECT_LE(mesh.boundsMax.z - mesh.boundsMin.z, 62.0f) << r->mesh;
        EXPECT_GT(mesh.partRadius, 0.0f);
      } else if (!r->enabled) {
        merged.push_back(r);
        EXPECT_NE(object.name(), "track");  // the road surface changes look; it stays
      }
    }
    // Every tile of a template has the same rows: the meshes are the template's, made once.
    auto [seen, first] = rowMeshesByTemplate.try_emplace(root->name(), rowMeshes);
    if (!first) {
      EXPECT_EQ(seen->second, rowMeshes) << root->name();
    }
  }
  EXPECT_EQ(tiles, 12);
  EXPECT_LT(rowMeshesByTemplate.size(), 12u);  // some template is laid more than once
  ASSERT_FALSE(batches.empty());
  EXPECT_GE(merged.size(), batches.size() * 2);

  // The copies drawn one by one instead: the same road.
  for (GameObject* b : batches) b->SetActive(false);
  for (MeshRenderer* r : merged) r->enabled = true;
  const Frame copies = Draw();
  EXPECT_GT(stats().meshesDrawn, rowsDrawn + static_cast<int>(merged.size() / 2));
  // A stand-in chosen a little nearer changes a pixel here and there; a post out of place
  // would change hundreds.
  size_t changed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      changed += ColourDistance(rows.At(x, y), copies.At(x, y)) > 40 ? 1 : 0;
  EXPECT_LT(changed, 60u);
}

// The same road drawn in a fresh context of each dialect, this test's own first: the same
// picture to a level of rounding, and the same work.
TEST_P(RoadFrameTest, EveryDialectDrawsTheSameRoad) {
  const Frame own = RaceAt(20);
  const RenderStats ownStats = stats();
  for (const GlDialect dialect : kGlDialects) {
    SCOPED_TRACE(DialectName(dialect));
    if (!Reopen(dialect)) GTEST_SKIP() << skipReason_;
    const Frame f = Draw();
    EXPECT_EQ(PixelsApart(f, own, 1), 0u);
    EXPECT_EQ(stats().meshesDrawn, ownStats.meshesDrawn);
    EXPECT_EQ(stats().drawCalls, ownStats.drawCalls);
  }
}

// A framebuffer of the test's own: a colour and a depth buffer, with so many samples a
// pixel (0 for a plain one).
struct TestFramebuffer {
  GLuint fbo = 0, colour = 0, depth = 0;
  TestFramebuffer(int width, int height, int samples) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  ~TestFramebuffer() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
  }
  bool Complete() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  GLint Samples() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples;
  }
};

// A lower render scale draws the world into fewer pixels and stretches it over the screen:
// the picture is the smaller frame stretched with linear filtering, and it is the same
// when the screen is multisampled (as a browser's canvas is), where GL refuses to blit.
TEST_P(RoadFrameTest, AWorldDrawnSmallerIsStretchedOverPlainAndMultisampledScreens) {
  RaceAt(1);
  engine->SetScreenSize(kWidth, kHeight);
  constexpr int kSmallWidth = kWidth / 2, kSmallHeight = kHeight / 2;
  auto read = [&](GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    return Frame{kWidth, kHeight, renderer_->ReadPixels(kWidth, kHeight)};
  };

  // What a stretch should give: the world drawn at the smaller size into a framebuffer of
  // that size (so that filtering at its edges reads nothing beyond it), then blitted up.
  TestFramebuffer small(kSmallWidth, kSmallHeight, 0), blitted(kWidth, kHeight, 0);
  TestFramebuffer multisampled(kWidth, kHeight, 4), resolved(kWidth, kHeight, 0);
  for (const TestFramebuffer* f : {&small, &blitted, &multisampled, &resolved})
    ASSERT_TRUE(f->Complete());
  ASSERT_GT(multisampled.Samples(), 1);
  glBindFramebuffer(GL_FRAMEBUFFER, small.fbo);
  renderer_->Draw(*engine, kSmallWidth, kSmallHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, small.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitted.fbo);
  glBlitFramebuffer(0, 0, kSmallWidth, kSmallHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  const Frame expected = read(blitted.fbo);

  Quality::renderScale = 0.5f;
  const Frame stretched = Draw();
  Keep(stretched, "road_half_scale");
  EXPECT_GT(stretched.DistinctColours(), 40u);
  EXPECT_EQ(PixelsApart(stretched, expected, 1), 0u);

  // Into a multisampled screen, resolved to a plain one to be read.
  glBindFramebuffer(GL_FRAMEBUFFER, multisampled.fbo);
  renderer_->Draw(*engine, kWidth, kHeight);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the frame broke a GL rule";
  glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
  glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  const Frame shown = read(resolved.fbo);
  Keep(shown, "road_half_scale_multisampled");
  EXPECT_EQ(PixelsApart(shown, stretched, 1), 0u);

  // At three quarters, the medium preset's, the stretch is no whole number of pixels.
  const int w = static_cast<int>(std::lround(kWidth * 0.75)),
            h = static_cast<int>(std::lround(kHeight * 0.75));
  TestFramebuffer smaller(w, h, 0), up(kWidth, kHeight, 0);
  ASSERT_TRUE(smaller.Complete() && up.Complete());
  Quality::renderScale = 1;
  glBindFramebuffer(GL_FRAMEBUFFER, smaller.fbo);
  renderer_->Draw(*engine, w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, smaller.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, up.fbo);
  glBlitFramebuffer(0, 0, w, h, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  const Frame wanted = read(up.fbo);
  Quality::renderScale = 0.75f;
  const Frame threeQuarters = Draw();
  Keep(threeQuarters, "road_three_quarter_scale");
  EXPECT_GT(threeQuarters.DistinctColours(), 40u);
  EXPECT_EQ(PixelsApart(threeQuarters, wanted, 1), 0u);
  Quality::renderScale = 1;
}

// The window's events as the engine sees them, through SDL's offscreen video driver, so
// no display is needed: keys held and pressed, the mouse as a pointer with y turned
// upwards, typed text and a new window size.
TEST(DesktopWindow, EventsBecomeKeysPointersTextAndScreenSize) {
  KeepGlDriversLoaded();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ResetProgramState();
  Engine engine(EngineOptions{kScenes});
  std::string why;
  auto window =
      DesktopWindow::Open(WindowOptions{.width = 320, .height = 200, .hidden = true}, &why);
  unsetenv("SDL_VIDEODRIVER");
  if (!window) GTEST_SKIP() << "no offscreen SDL window: " << why;
  ASSERT_EQ(window->pixelWidth(), 320);

  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  push(key);
  key.key.keysym.sym = SDLK_LEFT;
  push(key);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 30;
  click.button.y = 50;
  push(click);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "39");
  push(text);
  ASSERT_TRUE(window->PollEvents(engine));

  const std::vector<PointerInput> pointers = engine.service<InputState>().TakePointerEvents();
  ASSERT_EQ(pointers.size(), 1u);
  EXPECT_EQ(pointers[0].action, PointerAction::Down);
  EXPECT_EQ(pointers[0].position, Vector2(30, 200 - 50));
  EXPECT_EQ(engine.service<InputState>().TakeTypedText(), "39");
  engine.Step(1.0f / 60);
  EXPECT_TRUE(Input::GetKeyDown(Key::W));
  EXPECT_TRUE(Input::GetKey(Key::Left));
  EXPECT_FALSE(Input::GetKey(Key::S));
  // No gamepad: no accelerometer.
  EXPECT_FALSE(Input::hasAccelerometer());

  key.type = SDL_KEYUP;
  key.key.keysym.sym = SDLK_w;
  push(key);
  ASSERT_TRUE(window->PollEvents(engine));
  engine.Step(1.0f / 60);
  EXPECT_TRUE(Input::GetKeyUp(Key::W));
  EXPECT_FALSE(Input::GetKey(Key::W));

  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  push(resize);
  ASSERT_TRUE(window->PollEvents(engine));
  EXPECT_EQ(engine.options().screenWidth, window->pixelWidth());
  EXPECT_EQ(engine.options().screenHeight, window->pixelHeight());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_FALSE(window->PollEvents(engine));
}

// The game binary in a virtual display: the window opens, the race scene runs and the
// last frame is written as a PNG that is not one flat colour.
TEST(DesktopWindow, GameRunsInAWindowAndWritesItsScreenshot) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path dir =
      fs::path(testing::TempDir()) / ("motovia_window_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path png = dir / "shot.png";
  // Mesa and the X libraries keep allocations for the life of the process.
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' "
      "'" MOTOVIA_RUNNER "' --scene demo --seconds 0.5 --size 640x360 --data-dir '" +
      (dir / "data").string() + "' --screenshot '" + png.string() + "' > '" +
      (dir / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream outText(dir / "out.txt");
  const std::string out((std::istreambuf_iterator<char>(outText)),
                        std::istreambuf_iterator<char>());
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(out.find("running headless"), std::string::npos) << out;
  // The window's frame times are told at the end, outside the report.
  EXPECT_NE(out.find("Frame times over "), std::string::npos) << out;
  const RgbaImage shot = ReadPng(png);
  ASSERT_EQ(shot.width, 640) << out;
  ASSERT_EQ(shot.height, 360);
  Frame f{shot.width, shot.height, shot.rgba};
  EXPECT_GT(f.DistinctColours(), 20u);

  // Headless there is no picture to take: the run says so and fails.
  const fs::path none = dir / "none.png";
  const int headless =
      std::system(("'" MOTOVIA_RUNNER "' --headless --scene demo --seconds 0.1 "
                   "--data-dir '" +
                   (dir / "data").string() + "' --screenshot '" + none.string() + "' 2>/dev/null")
                      .c_str());
  EXPECT_EQ(WEXITSTATUS(headless), 1);
  EXPECT_FALSE(fs::exists(none));
  fs::remove_all(dir);
}

// A scene change in a window: the frame in which the intro's language button is tapped is
// drawn with the loading overlay (its dark panel and the amber spinner in the middle) over
// the intro, and the frame after it shows the garage with no overlay left.
TEST(DesktopWindow, TheFrameThatAsksForAnotherSceneShowsTheLoadingOverlay) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path dir =
      fs::path(testing::TempDir()) / ("motovia_loading_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const auto shoot = [&](const std::string& name, const std::string& quitAt) {
    const fs::path script = dir / (name + ".txt");
    std::ofstream(script) << "0.5 tap btLangPt\n" << quitAt << " quit\n";
    const fs::path png = dir / (name + ".png");
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x720x24' "
        "'" MOTOVIA_RUNNER "' --scene intro --dt 0.0166666667 --size 640x360 --data-dir '" +
        (dir / "data").string() + "' --script '" + script.string() + "' --screenshot '" +
        png.string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    const RgbaImage shot = ReadPng(png);
    return Frame{shot.width, shot.height, shot.rgba};
  };
  const auto isSpinner = [](glm::ivec3 c) { return c.r > 200 && c.g > 150 && c.b < 80; };
  const auto text = [](glm::ivec3 c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
  };

  const Frame asking = shoot("asking", "0.5");
  ASSERT_EQ(asking.width, 640);
  Keep(asking, "loading_overlay");
  EXPECT_TRUE(isSpinner(asking.At(320, 180))) << text(asking.At(320, 180));
  // The panel darkens the whole intro: its amber language buttons too (rows are bottom up).
  for (const auto& [x, y] : {std::pair{240, 140}, {400, 140}}) {
    const glm::ivec3 c = asking.At(x, y);
    EXPECT_LT(c.r + c.g + c.b, 150) << x << "," << y << ": " << text(c);
  }

  const Frame after = shoot("after", "0.52");
  ASSERT_EQ(after.width, 640);
  Keep(after, "loading_overlay_after");
  EXPECT_FALSE(isSpinner(after.At(320, 180))) << "the overlay went with the intro";
  EXPECT_GT(asking.MeanDifference(after), 2.0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace motovia
