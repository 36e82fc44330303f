// The user-interface model through the engine's frame loop: layout at several screen
// sizes, what pointers hit, how events are routed, the widgets' values and events, grids,
// scroll views, persistent calls from data, and the demo scene.
#include <gmock/gmock.h>

#include <cmath>

#include "platform/core/Collider.h"
#include "platform/input/Input.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiDrawOrder.h"
#include "tests/EngineFixture.h"
#include "tests/TestTypes.h"

namespace motovia {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Scene data writes a vector as a list, so (3, 4) becomes [3, 4].
Json Vec(Vector2 v) { return Json::array({v.x, v.y}); }

// An element placed by its lower left corner, in canvas units from its parent's.
Json Element(const std::string& name, Vector2 at, Vector2 size, std::vector<Json> components = {},
             std::vector<Json> children = {}) {
  // Both anchors and the pivot are at the lower left corner. That makes anchoredPosition the
  // corner's own place and sizeDelta the plain size, so the tests can read areas straight from the
  // numbers: at (300, 0) with size (200, 200) it covers 300 to 500 across.
  Json rect = {{"type", "Rect"},       {"anchorMin", Vec({0, 0})},    {"anchorMax", Vec({0, 0})},
               {"pivot", Vec({0, 0})}, {"anchoredPosition", Vec(at)}, {"sizeDelta", Vec(size)}};
  Json list = Json::array({rect});
  // The Rect stays first in the list, and the given components follow in their order. The vector
  // is a copy of the caller's, so its items can be moved out.
  for (Json& c : components) list.push_back(std::move(c));
  return {{"name", name}, {"components", list}, {"children", Json(children)}};
}

// The canvas gets no size of its own here; its area follows from the screen. Canvases with equal
// sortOrder lie in the order they were made, the later one on top.
Json CanvasOf(const std::string& name, std::vector<Json> children, int sortOrder = 0) {
  return {{"name", name},
          {"components", Json::array({{{"type", "Canvas"}, {"sortOrder", sortOrder}}})},
          {"children", Json(children)}};
}

const Json kImage = {{"type", "Image"}};

// Runs the engine on the game's scene folder, which the demo scene test needs. The other tests
// build small canvases from JSON and send pointers to them; at the fixture's usual screen size one
// canvas unit is one pixel, so the same numbers serve for both.
class UiTest : public EngineTest {
 protected:
  UiTest() : EngineTest(MOTOVIA_SCENES_DIR) {}

  GameObject& Build(const Json& description) {
    // The last argument names the source of the data and comes back at the start of log lines
    // about it, as in "test: object ui/broken: ...".
    GameObject* built = engine->library().BuildFromJson(*engine, description, nullptr, "test");
    EXPECT_NE(built, nullptr);
    return *built;
  }
  // For active objects only: FindObject gives null for a hidden one. Tests that need a hidden
  // object go through its parent's transform instead.
  GameObject& Find(const std::string& path) {
    GameObject* found = engine->FindObject(path);
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  // Each event gets a frame of its own, so a press, its moves and its release are handled one
  // after the other and not as one batch.
  void Pointer(int id, PointerAction action, Vector2 at) {
    engine->service<InputState>().PushPointer({id, action, at});
    Frames(1);
  }
  void Tap(Vector2 at, int id = 0) { TapAt(at, id); }
  // Gives the bare name and not the path, so elements in a test that hits are checked on need
  // different names.
  std::string HitAt(Vector2 at) const {
    const GameObject* hit = engine->service<UiSystem>().TopmostAt(at);
    return hit ? hit->name() : "nothing";
  }
};

void ExpectArea(const std::optional<ScreenRect>& actual, RectArea expected,
                const std::string& what) {
  // ASSERT leaves this function before the empty optional is read, but only this function; the
  // calling test goes on with its next check.
  ASSERT_TRUE(actual.has_value()) << what;
  EXPECT_NEAR(actual->min.x, expected.min.x, 1e-3f) << what;
  EXPECT_NEAR(actual->min.y, expected.min.y, 1e-3f) << what;
  EXPECT_NEAR(actual->max.x, expected.max.x, 1e-3f) << what;
  EXPECT_NEAR(actual->max.y, expected.max.y, 1e-3f) << what;
}

// ------------------------------------------------------------------ layout

TEST(CanvasScale, BlendsWidthAndHeightOnALogScale) {
  // With match 0.5 the factor is the geometric mean of the two ratios: 2560 x 720 gives 2 and 1,
  // so the square root of 2, where a plain average would give 1.5. An empty screen counts as 1 x
  // 1: 1 / sqrt(1280 * 720) = 1 / 960.
  struct Case {
    int width, height;
    float match, factor;
  } cases[] = {{1280, 720, 0.5f, 1},
               {2560, 1440, 0.5f, 2},
               {2560, 720, 0, 2},
               {2560, 720, 1, 1},
               {2560, 720, 0.5f, std::sqrt(2.0f)},
               {0, 0, 0.5f, 1 / 960.0f}};  // no screen yet: one pixel, never a division by 0
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::ScaleFactorFor({1280, 720}, c.match, c.width, c.height), c.factor, 1e-5f)
        << c.width << "x" << c.height << " match " << c.match;
}

TEST_F(UiTest, RectsFollowAnchorsPivotAndScaleAtEveryScreenSize) {
  Json canvas = CanvasOf("ui", {});
  canvas["components"][0]["match"] = 1;  // follow the height, so wider screens show more
  canvas["children"] = Json::array(
      {{{"name", "centred"}, {"components", {{{"type", "Rect"}, {"sizeDelta", {200, 100}}}}}},
       {{"name", "corner"},
        {"components",
         {{{"type", "Rect"},
           {"anchorMin", {1, 1}},
           {"anchorMax", {1, 1}},
           {"pivot", {1, 1}},
           {"anchoredPosition", {-10, -20}},
           {"sizeDelta", {100, 50}}}}}},
       {{"name", "band"},
        {"components",
         {{{"type", "Rect"},
           {"anchorMin", {0, 0}},
           {"anchorMax", {1, 0.5}},
           {"sizeDelta", {-40, -20}}}}}},
       Element("scaled", {100, 100}, {200, 100}, {},
               {{{"name", "child"},
                 {"components",
                  {{{"type", "Rect"},
                    {"anchorMin", {1, 1}},
                    {"anchorMax", {1, 1}},
                    {"pivot", {1, 1}},
                    {"sizeDelta", {50, 50}}}}}}})});
  // Set by index because Element has no parameter for scale. Index 3 is "scaled", so the order of
  // the children above matters.
  canvas["children"][3]["scale"] = {2, 0.5, 1};
  Build(canvas);

  // The areas are canvas units at scale 1. For "corner" at 1280 x 720: the anchor (1280, 720) plus
  // (-10, -20) gives the upper right corner (1270, 700), and the size (100, 50) leads back to
  // (1170, 650). For "band" the negative size is a margin: 1280 - 40 = 1240 wide, centred, so 20
  // to 1260.
  struct Case {
    const char* path;
    RectArea at1280x720;
    RectArea at1920x720;
  } cases[] = {
      {"ui/centred", {{540, 310}, {740, 410}}, {{860, 310}, {1060, 410}}},
      {"ui/corner", {{1170, 650}, {1270, 700}}, {{1810, 650}, {1910, 700}}},
      {"ui/band", {{20, 10}, {1260, 350}}, {{20, 10}, {1900, 350}}},
      // Scaled about its lower left pivot; its child keeps to the scaled top right corner.
      {"ui/scaled", {{100, 100}, {500, 150}}, {{100, 100}, {500, 150}}},
      {"ui/scaled/child", {{400, 125}, {500, 150}}, {{400, 125}, {500, 150}}},
  };
  // No frame is run between a change of screen size and the query, so the rectangles have to
  // follow the new size at once.
  for (const Case& c : cases) {
    engine->SetScreenSize(1280, 720);
    ExpectArea(engine->service<UiSystem>().ScreenRectOf(Find(c.path)), c.at1280x720, c.path);
    engine->SetScreenSize(2560, 1440);  // the same layout in twice the pixels
    ExpectArea(engine->service<UiSystem>().ScreenRectOf(Find(c.path)), c.at1280x720.Scaled(2),
               c.path);
    // The height is unchanged, so the scale stays 1 and the canvas grows to 1920 units. The centre
    // moves from 640 to 960 and "corner" moves with the right edge, while "scaled" stays at its
    // lower left anchor.
    engine->SetScreenSize(1920, 720);
    ExpectArea(engine->service<UiSystem>().ScreenRectOf(Find(c.path)), c.at1920x720, c.path);
  }

  // Setting a screen rectangle under a scaled parent reads back the same.
  engine->SetScreenSize(2560, 1440);
  Rect* child = Find("ui/scaled/child").GetComponent<Rect>();
  // Here one unit of the child is 2 * 2 = 4 pixels wide and 2 * 0.5 = 1 pixel high, so these 120 x
  // 40 pixels are 30 x 40 units. Leaving out the canvas scale or the parent's scale would give
  // another rectangle on reading back.
  const ScreenRect wanted{{300, 250}, {420, 290}};
  child->SetScreenRect(wanted);
  ExpectArea(child->screenRect(), wanted, "set screen rect");
  // SetSize and size speak the rect's own units, not pixels, so the scales above leave these
  // numbers alone.
  child->SetSize({30, 20});
  EXPECT_NEAR(child->size().x, 30, 1e-4f);
  EXPECT_NEAR(child->size().y, 20, 1e-4f);
  // An object with no canvas above it has no screen rectangle at all: the result is empty, not an
  // area of zero.
  EXPECT_FALSE(engine->service<UiSystem>()
                   .ScreenRectOf(engine->CreateObject("not on a canvas"))
                   .has_value());
}

// ------------------------------------------------------------------ hits

TEST_F(UiTest, TopmostElementTakesThePointerAndHiddenOnesNever) {
  // ui (sort 1): panel over child, ghost label; "later" overlaps the panel's corner.
  // under (sort 0): a full-screen image. over (sort 1, made after ui): above ui.
  Build(CanvasOf("ui",
                 {Element("panel", {0, 0}, {400, 400}, {kImage},
                          {Element("child", {50, 50}, {100, 100}, {kImage}),
                           Element("ghost", {200, 200}, {100, 100}, {{{"type", "Label"}}})}),
                  Element("later", {300, 300}, {200, 200}, {kImage}),
                  Element("button", {600, 100}, {100, 100}, {{{"type", "Button"}}})},
                 1));
  // Made after "ui" but with the lower sort order, so it lies beneath it: sort order counts before
  // the order of making.
  Build(CanvasOf("under", {Element("back", {0, 0}, {1280, 720}, {kImage})}, 0));
  Build(CanvasOf("over", {Element("third", {450, 450}, {150, 150}, {kImage})}, 1));

  // The changes add up: each step starts from what the steps before it left. At (100, 100) the
  // child is hidden first, which uncovers the panel, and then the panel's image goes off, which
  // uncovers "back". Moving a step changes what the later ones should hit.
  struct Step {
    const char* change;
    std::function<void()> apply;
    std::vector<std::pair<Vector2, std::string>> hits;
  } steps[] = {
      {"as built",
       [] {},
       {{{100, 100}, "child"},   // a child lies over its parent
        {{250, 250}, "panel"},   // labels take no pointers unless asked
        {{350, 350}, "later"},   // a later sibling lies over an earlier one
        {{475, 475}, "third"},   // same sort order: the later canvas is on top
        {{650, 150}, "button"},  // a handler needs no image
        {{800, 650}, "back"}}},  // a lower canvas shows through where nothing is above
      {"child inactive", [&] { Find("ui/panel/child").SetActive(false); }, {{{100, 100}, "panel"}}},
      {"panel's image off",
       [&] { Find("ui/panel").GetComponent<Image>()->enabled = false; },
       {{{100, 100}, "back"}, {{350, 350}, "later"}}},
      {"later not a target",
       [&] { Find("ui/later").GetComponent<Image>()->raycastTarget = false; },
       {{{350, 350}, "back"}}},
      {"button off",
       [&] { Find("ui/button").GetComponent<Button>()->SetEnabled(false); },
       {{{650, 150}, "back"}}},
      {"ghost asked",
       [&] { Find("ui/panel/ghost").GetComponent<Label>()->raycastTarget = true; },
       {{{250, 250}, "ghost"}}},
      {"ui under the lower canvas",
       [&] { Find("ui").GetComponent<Canvas>()->sortOrder = -1; },
       {{{250, 250}, "back"}, {{475, 475}, "third"}}},
      {"over inactive", [&] { Find("over").SetActive(false); }, {{{475, 475}, "back"}}},
  };
  // The hits are asked for right after the change, without a frame between, so the hit test has to
  // read the present state of the elements.
  for (const Step& step : steps) {
    step.apply();
    for (const auto& [at, expected] : step.hits)
      EXPECT_EQ(HitAt(at), expected) << step.change << " at " << at.x << "," << at.y;
  }
}

// ------------------------------------------------------------------ routing

class PointerJournal : public Behaviour,
                       public PointerDownHandler,
                       public PointerUpHandler,
                       public PointerEnterHandler,
                       public PointerExitHandler,
                       public PointerClickHandler {
 public:
  // One list shared by all journals, DragJournal included, so it shows the order of events across
  // elements and not only within one. It isn't owned: point it at a living vector before any event
  // can arrive, and set it back to null before that vector goes.
  static inline std::vector<std::string>* journal = nullptr;
  // Writes entries such as "a:Down", the object's name first.
  void Note(const char* what) { journal->push_back(name() + ":" + what); }
  void OnPointerDown(const PointerEventData&) override { Note("Down"); }
  void OnPointerUp(const PointerEventData&) override { Note("Up"); }
  void OnPointerEnter(const PointerEventData&) override { Note("Enter"); }
  void OnPointerExit(const PointerEventData&) override { Note("Exit"); }
  void OnPointerClick(const PointerEventData&) override { Note("Click"); }
};

// A class apart from PointerJournal so that an element can take drags and no presses. That lets a
// test see a press and a drag go to two different elements.
class DragJournal : public Behaviour, public DragHandler {
 public:
  void Note(const char* what) { PointerJournal::journal->push_back(name() + ":" + what); }
  void OnBeginDrag(const PointerEventData&) override { Note("BeginDrag"); }
  void OnDrag(const PointerEventData& e) override {
    Note("Drag");
    // Measured from where the pointer went down, not from the previous event, so after several
    // moves it holds the whole way and not the last piece.
    lastDelta = e.position - e.pressPosition;
  }
  void OnEndDrag(const PointerEventData&) override { Note("EndDrag"); }
  Vector2 lastDelta{0, 0};
};

// A popup under the scene's canvas is a layer of its own: it lies over what its canvas
// makes after it and over a higher root canvas (the banner), and as a modal layer it
// takes every pointer that reaches it, nothing under it being hit.
TEST_F(UiTest, AModalLayerInsideACanvasCoversEverythingUnderIt) {
  // Makes a full-screen element with a Canvas of its own. It has no image, so when it takes a
  // pointer beside its frame, that is the modal flag's doing alone.
  auto layer = [](const std::string& name, std::vector<Json> children, bool modal) {
    Json popup = Element(
        name, {0, 0}, {1280, 720},
        {{{"type", "Canvas"}, {"overrideSorting", true}, {"sortOrder", 100}, {"modal", modal}}},
        std::move(children));
    return popup;
  };
  Build(CanvasOf(
      "ui",
      {layer("popup",
             {Element("frame", {400, 200}, {400, 300}, {kImage}),
              Element("caption", {450, 250}, {100, 50}, {{{"type", "Label"}, {"text", "x"}}})},
             true),
       Element("later", {0, 0}, {1280, 720}, {kImage})}));
  // Its order of 50 lies between the root canvas at 0 and the popups at 100, which tells sorting
  // among all canvases apart from sorting inside one.
  Build(CanvasOf("banner", {Element("strip", {0, 0}, {1280, 100}, {kImage})}, 50));
  // Stands on the root canvas as a trap: an event that walked up from the popup through its
  // parents would be noted here.
  Find("ui").AddComponent<PointerJournal>();
  std::vector<std::string> journal;
  PointerJournal::journal = &journal;
  UiSystem& ui = engine->service<UiSystem>();
  GameObject& popup = Find("ui/popup");

  EXPECT_EQ(HitAt({500, 300}), "frame") << "over the canvas's later child";
  EXPECT_EQ(HitAt({470, 270}), "frame") << "a label takes no pointer";
  EXPECT_EQ(HitAt({100, 50}), "popup") << "the banner under the popup is out of reach";
  EXPECT_EQ(HitAt({100, 600}), "popup");
  EXPECT_EQ(ui.TopModal(), popup.GetComponent<Canvas>());
  EXPECT_TRUE(ui.IsUnderModal(Find("ui/later")));
  EXPECT_TRUE(ui.IsUnderModal(Find("banner/strip")));
  // What lies inside the top modal layer isn't under it, so its own buttons stay in reach.
  EXPECT_FALSE(ui.IsUnderModal(Find("ui/popup/frame")));
  // Nothing a popup is tapped on walks out of it to the canvas it lies in.
  Tap({500, 300});
  Tap({100, 600});
  EXPECT_TRUE(journal.empty());
  // By sort order: 0, 50, 100. The popup is a child of the first canvas and still comes last,
  // above the banner.
  const std::vector<Canvas*> order = ui.LayersBottomFirst();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], Find("ui").GetComponent<Canvas>());
  EXPECT_EQ(order[1], Find("banner").GetComponent<Canvas>());
  EXPECT_EQ(order[2], popup.GetComponent<Canvas>());
  std::vector<std::string> drawn;
  for (const GameObject* element : ElementsInDrawOrder(*engine)) drawn.push_back(element->name());
  // Drawing and hitting differ. The caption is drawn though it takes no pointer, and the popup
  // itself is missing because it has nothing to draw.
  EXPECT_THAT(drawn, ElementsAre("later", "strip", "frame", "caption"));

  // A second popup covers the first, which is then under it like the rest.
  GameObject& second =
      Build(layer("second", {Element("frame2", {900, 500}, {100, 100}, {kImage})}, true));
  // Built as a root and then moved under "ui", where it becomes the last child. Both popups have
  // order 100, and the later one is on top.
  second.transform().SetParent(&Find("ui").transform());
  EXPECT_EQ(ui.TopModal(), second.GetComponent<Canvas>());
  EXPECT_TRUE(ui.IsUnderModal(Find("ui/popup/frame")));
  // Its frame lies elsewhere, so at this point the second popup itself takes the pointer, though
  // the first popup's frame is visible below.
  EXPECT_EQ(HitAt({500, 300}), "second");
  Destroy(second);
  Frames(1);

  // Not modal: what it does not cover is reached again.
  popup.GetComponent<Canvas>()->modal = false;
  // With no modal layer left the answer is null. The popup still sorts above the rest, so its
  // frame is hit first, but its empty parts now let the pointer through.
  EXPECT_EQ(ui.TopModal(), nullptr);
  EXPECT_EQ(HitAt({500, 300}), "frame");
  EXPECT_EQ(HitAt({100, 50}), "strip");
  EXPECT_EQ(HitAt({100, 600}), "later");
  popup.SetActive(false);
  EXPECT_EQ(HitAt({500, 300}), "later");
  // The journal vector is local to this test, so the shared pointer must not outlive it.
  PointerJournal::journal = nullptr;
}

// Sets out who handles what: "a" has handlers but no image and is reached only through its child
// "icon", "b" has both, and "list" takes drags while its "item" takes presses. The tests compare
// the shared journal with the order of events they expect.
class RoutingTest : public UiTest {
 protected:
  RoutingTest() {
    // The vector is a member, so it lives until after the destructor below has cleared the pointer
    // to it.
    PointerJournal::journal = &journal;
    Build(CanvasOf("ui", {Element("a", {0, 0}, {200, 200}, {},
                                  {Element("icon", {50, 50}, {100, 100}, {kImage})}),
                          Element("b", {300, 0}, {200, 200}, {kImage}),
                          Element("list", {0, 300}, {500, 200}, {kImage},
                                  {Element("item", {0, 0}, {200, 100}, {kImage})})}));
    // "icon" is left out on purpose: its presses have to find their handler by walking up to "a".
    for (const char* path : {"ui/a", "ui/b", "ui/list/item"})
      Find(path).AddComponent<PointerJournal>();
    // The list gets the drag journal only. A drag that starts on the item must therefore pass it
    // by and reach the parent.
    Find("ui/list").AddComponent<DragJournal>();
  }
  ~RoutingTest() override { PointerJournal::journal = nullptr; }
  std::vector<std::string> journal;
};

TEST_F(RoutingTest, EventsReachTheRightHandlers) {
  // kA lies on "icon", kB on "b", kItem on "item" inside "list", and kEmpty on nothing, so a move
  // there leaves whatever was hovered.
  constexpr Vector2 kA{100, 100}, kB{400, 100}, kItem{100, 350}, kEmpty{800, 100};
  constexpr auto kDown = PointerAction::Down, kMove = PointerAction::Move, kUp = PointerAction::Up;
  struct Event {
    int id;
    PointerAction action;
    Vector2 at;
  };
  // The expected journals keep a few rules. A finger enters as it goes down and leaves as it is
  // lifted; the mouse stays where it is after a click. Up goes to the element that was pressed,
  // wherever the release happens, and Click only if the release is over that element and no drag
  // began. Moves of 5 and 6 pixels don't start a drag, one of 20 does, and the item's Up then
  // comes before the list's BeginDrag.
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> journal;
  } cases[] = {
      {"a tap on a child reaches its parent's handlers",
       {{0, kDown, kA}, {0, kUp, kA}},
       {"a:Enter", "a:Down", "a:Up", "a:Click", "a:Exit"}},
      {"pressed, slid off and released elsewhere: Up to the pressed one, no click",
       {{0, kDown, kA}, {0, kMove, kB}, {0, kUp, kB}},
       {"a:Enter", "a:Down", "a:Exit", "b:Enter", "a:Up", "b:Exit"}},
      {"a move below the drag threshold still clicks",
       {{0, kDown, kA}, {0, kMove, kA + Vector2(6, 0)}, {0, kUp, kA + Vector2(6, 0)}},
       {"a:Enter", "a:Down", "a:Up", "a:Click", "a:Exit"}},
      {"dragging a list from its item lifts the item's press and clicks nothing",
       {{0, kDown, kItem},
        {0, kMove, kItem + Vector2(0, 5)},
        {0, kMove, kItem + Vector2(0, 20)},
        {0, kUp, kItem + Vector2(0, 20)}},
       {"item:Enter", "item:Down", "item:Up", "list:BeginDrag", "list:Drag", "list:EndDrag",
        "item:Exit"}},
      {"two fingers keep their own presses",
       {{0, kDown, kA}, {1, kDown, kB}, {0, kUp, kA}, {1, kMove, kEmpty}, {1, kUp, kEmpty}},
       {"a:Enter", "a:Down", "b:Enter", "b:Down", "a:Up", "a:Click", "a:Exit", "b:Exit", "b:Up"}},
      {"the mouse hovers, and stays over what it clicked",
       {{kMousePointerId, kMove, kA},
        {kMousePointerId, kMove, kB},
        {kMousePointerId, kDown, kB},
        {kMousePointerId, kUp, kB}},
       {"a:Enter", "a:Exit", "b:Enter", "b:Down", "b:Up", "b:Click"}},
  };
  for (const Case& c : cases) {
    // Cleared at the start of each case, which also drops the Exit that the mouse move at the end
    // of the case before may have noted.
    journal.clear();
    // One frame for each event, so the two fingers' events are handled in just the order written.
    for (const Event& e : c.events) Pointer(e.id, e.action, e.at);
    EXPECT_THAT(journal, ElementsAreArray(c.journal)) << c.what;
    Pointer(kMousePointerId, kMove, kEmpty);  // the mouse leaves whatever it hovered
  }
  // Drag positions are screen pixels from where the pointer went down.
  EXPECT_EQ(Find("ui/list").GetComponent<DragJournal>()->lastDelta, Vector2(0, 20));
}

TEST_F(RoutingTest, DestroyedElementsLoseTheirPointersAndFocus) {
  // The press lands on "icon" and is held by its parent "a". Destroying "a" takes both away while
  // the finger is still down.
  Pointer(0, PointerAction::Down, {100, 100});
  Destroy(Find("ui/a"));
  Frames(1);
  // Drops what was noted up to the destruction, so only the release is judged.
  journal.clear();
  // The release comes where "a" used to be. Nothing may be sent to the destroyed handlers.
  Pointer(0, PointerAction::Up, {100, 100});
  EXPECT_TRUE(journal.empty());

  GameObject& fieldObject = Find("ui/b");
  // The field is added to an element already on the canvas, whose image catches the tap that
  // focuses it.
  fieldObject.AddComponent<InputField>();
  Tap({400, 100});
  // Makes sure there was a focus to lose; without this the null check below could pass for the
  // wrong reason.
  ASSERT_NE(engine->service<UiSystem>().focusedField(), nullptr);
  Destroy(fieldObject);
  Frames(1);
  EXPECT_EQ(engine->service<UiSystem>().focusedField(), nullptr);
  engine->service<InputState>().PushText("after");
  Frames(1);  // typed text with no field has nowhere to go
}

// ------------------------------------------------------------------ widgets

TEST_F(UiTest, ButtonsPressWhileHeldOverThemAndClickWhenInteractable) {
  Build(CanvasOf("ui", {Element("button", {0, 0}, {200, 100}, {kImage, {{"type", "Button"}}})}));
  Button& button = *Find("ui/button").GetComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&clicks] { ++clicks; });

  // A button counts as pressed only while the pointer is both down and over it. Sliding off
  // releases it, sliding back presses it again, and the release over it gives the one click. The
  // 300 pixels travelled don't prevent it, as nothing here takes drags.
  Pointer(0, PointerAction::Down, {100, 50});
  EXPECT_TRUE(button.pressed());
  Pointer(0, PointerAction::Move, {400, 50});
  EXPECT_FALSE(button.pressed());
  Pointer(0, PointerAction::Move, {150, 50});
  EXPECT_TRUE(button.pressed());
  Pointer(0, PointerAction::Up, {150, 50});
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(clicks, 1);

  // A button that isn't interactable still takes the pointer, so the tap doesn't fall through to
  // what lies behind it; it only raises no click and shows the disabled tint.
  button.interactable = false;
  Tap({100, 50});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(HitAt({100, 50}), "button");  // still covers what lies under it
  EXPECT_EQ(button.tint(), button.disabledTint);
}

TEST_F(UiTest, TogglesFlipOnClickAndShowTheirCheckmark) {
  Build(CanvasOf(
      "ui",
      {{{"name", "toggle"},
        {"components",
         {{{"type", "Rect"}}, {{"type", "Toggle"}, {"isOn", true}, {"checkmark", "@toggle/mark"}}}},
        {"children", {{{"name", "mark"}, {"active", false}}}}}}));
  Toggle& toggle = *Find("ui/toggle").GetComponent<Toggle>();
  // Fetched through the parent's transform, which also finds hidden children. The data has the
  // mark hidden although isOn is true, so the check below fails properly, and the lookup doesn't,
  // if the toggle didn't match them.
  GameObject& mark = Find("ui/toggle").transform().Find("mark")->gameObject();
  EXPECT_TRUE(mark.activeSelf());  // matched to isOn when awake
  std::vector<bool> values;
  toggle.onValueChanged.AddListener([&values](bool on) { values.push_back(on); });
  const Vector2 centre = CentreOf("ui/toggle");
  Tap(centre);
  Tap(centre);
  toggle.SetIsOn(true);  // already on: no event
  // The first tap turns it off, the second on again. SetIsOn with the value it already has adds
  // nothing to the list.
  EXPECT_THAT(values, ElementsAre(false, true));
  toggle.interactable = false;
  // Ignored, so isOn stays true.
  Tap(centre);
  EXPECT_TRUE(toggle.isOn);
  // Writing the field goes round SetIsOn, so nothing happens at once; a frame is needed before the
  // checkmark can be checked.
  toggle.isOn = false;  // set by code; the checkmark follows within a frame
  Frames(1);
  EXPECT_FALSE(mark.activeSelf());
}

TEST_F(UiTest, SlidersTakeThePointersPositionAlongTheirRect) {
  Build(CanvasOf("ui", {Element("slider", {100, 100}, {200, 20},
                                {{{"type", "Slider"},
                                  {"maxValue", 10},
                                  {"wholeNumbers", true},
                                  {"fill", "@slider/fill"}}},
                                {{{"name", "fill"}, {"components", {{{"type", "Rect"}}}}}})}));
  // The slider has no image and is still hit, being a handler itself. It spans 100 to 300 across,
  // so a pointer at x gives (x - 100) / 200 * 10, rounded to a whole number.
  Slider& slider = *Find("ui/slider").GetComponent<Slider>();
  std::vector<float> values;
  slider.onValueChanged.AddListener([&values](float v) { values.push_back(v); });
  Pointer(0, PointerAction::Down, {150, 110});  // 2.5, halves to even: 2
  Pointer(0, PointerAction::Move, {152, 110});  // follows at once, no drag threshold: 2.6 -> 3
  Pointer(0, PointerAction::Move, {290, 110});  // 9.5 -> 10
  Pointer(0, PointerAction::Move, {900, 110});  // beyond the end: still 10, no event
  Pointer(0, PointerAction::Up, {900, 110});
  // One event for each change of the rounded value. A handler that noted every move would have a
  // second 10 here.
  EXPECT_THAT(values, ElementsAre(2, 3, 10));
  EXPECT_EQ(slider.value, 10);
  // The fill shows the value as a share of the range through its right anchor: 10 of 10 is 1.
  EXPECT_EQ(slider.fill->anchorMax.x, 1);
  // Values set by code are held to the range as well: -4 becomes the lowest value, 0.
  slider.SetValue(-4);
  EXPECT_EQ(slider.value, 0);
  EXPECT_EQ(slider.fill->anchorMax.x, 0);
}

TEST_F(UiTest, InputFieldsFilterTypedTextAndEndEditsWhenLeft) {
  Build(CanvasOf("ui", {Element("field", {0, 0}, {300, 50}, {kImage, {{"type", "InputField"}}}),
                        Element("elsewhere", {500, 0}, {100, 50}, {kImage})}));
  InputField& field = *Find("ui/field").GetComponent<InputField>();
  // Two lists, because the events differ: changes come with the typing, an end only when the edit
  // is over.
  std::vector<std::string> changes, ends;
  field.onValueChanged.AddListener([&changes](std::string t) { changes.push_back(t); });
  field.onEndEdit.AddListener([&ends](std::string t) { ends.push_back(t); });

  // Must be dropped and not kept for later; otherwise it would turn up in the field after the tap.
  engine->service<InputState>().PushText("ignored");  // nothing is focused yet
  Frames(1);
  Tap({100, 25});
  ASSERT_TRUE(field.isFocused());
  struct Case {
    ContentType type;
    // The most characters the field takes; 0 means no limit.
    int limit;
    const char* typed;
    const char* text;
  } cases[] = {
      {ContentType::Integer, 4, "12a-34 5", "1234"},  // minus only in front, then the limit
      {ContentType::Integer, 0, "-5-5", "-55"},
      {ContentType::Plain, 3, "h\xc3\xa9llo", "h\xc3\xa9l"},  // the limit counts characters
      {ContentType::Plain, 0, "ab\bc\xc3\xa9\b", "ac"},       // backspace takes a character
  };
  for (const Case& c : cases) {
    field.contentType = c.type;
    field.characterLimit = c.limit;
    // Empties the field without an event, so changes holds only what the typing caused. The focus
    // from the tap lasts through all the cases.
    field.SetTextWithoutNotify("");
    engine->service<InputState>().PushText(c.typed);
    Frames(1);
    EXPECT_EQ(field.text, c.text) << c.typed;
  }
  // One event for each frame's text and not one for each character, so four cases give four
  // entries.
  EXPECT_THAT(changes, ElementsAre("1234", "-55", "h\xc3\xa9l", "ac"));

  // A key press from the keyboard, unlike the backspace characters within the typed text above. It
  // is released after one frame, having taken the "c" from "ac".
  engine->service<InputState>().SetKey(Key::Backspace, true);
  Frames(1);
  engine->service<InputState>().SetKey(Key::Backspace, false);
  EXPECT_EQ(field.text, "a");
  Tap({550, 25});  // a press elsewhere ends the edit
  EXPECT_FALSE(field.isFocused());
  // The end is told once, with the final text, although the text changed many times in between.
  EXPECT_THAT(ends, ElementsAre("a"));

  // The runner's typing: same filter, both events, no focus needed.
  changes.clear();
  ends.clear();
  field.contentType = ContentType::Integer;
  field.characterLimit = 4;
  // The minus counts toward the limit of 4: "-", "0", "0", "9" fit, the second 9 is too many and
  // the "x" is no digit. Leading zeros stay, since the field holds text and not a number.
  EXPECT_TRUE(field.SetTextAsTyped("-0099x"));
  EXPECT_EQ(field.text, "-009");
  EXPECT_THAT(changes, ElementsAre("-009"));
  EXPECT_THAT(ends, ElementsAre("-009"));
  field.interactable = false;
  // The result tells the caller whether the typing was taken; a field that isn't interactable
  // refuses it and keeps its text.
  EXPECT_FALSE(field.SetTextAsTyped("1"));
  EXPECT_EQ(field.text, "-009");
}

// ------------------------------------------------------------------ grids and scrolling

TEST_F(UiTest, GridsPlaceActiveChildrenInCellsFromTheUpperLeft) {
  // The cells have no size or place of their own, so any area found below can only come from the
  // grid.
  std::vector<Json> cells;
  for (int i = 0; i < 5; ++i)
    cells.push_back(Element("cell" + std::to_string(i), {}, {}, {kImage}));
  Json grid = Element("grid", {0, 0}, {400, 300},
                      {{{"type", "GridLayout"},
                        {"cellSize", {100, 50}},
                        {"spacing", {10, 5}},
                        {"constraintCount", 3},
                        {"padding", {{"left", 5}, {"top", 7}}}}},
                      cells);
  // Set inactive before the build. The grid skips it and leaves no gap: cell0, cell2 and cell3
  // fill the first row and cell4 begins the second.
  grid["children"][1]["active"] = false;
  Build(CanvasOf("ui", {grid}));
  // A step is the cell plus its spacing: 100 + 10 across, 50 + 5 down. The first row's top is 300
  // - 7 = 293, and y grows upward, so lower rows subtract. Column 1 of row 0 covers 115 to 215
  // across and 243 to 293 up.
  const auto cellArea = [](int column, int row) {
    const float left = 5 + column * 110.0f, top = 293 - row * 55.0f;
    return RectArea{{left, top - 50}, {left + 100, top}};
  };
  ExpectArea(engine->service<UiSystem>().ScreenRectOf(Find("ui/grid/cell0")), cellArea(0, 0),
             "cell0");
  ExpectArea(engine->service<UiSystem>().ScreenRectOf(Find("ui/grid/cell2")), cellArea(1, 0),
             "cell2");
  ExpectArea(engine->service<UiSystem>().ScreenRectOf(Find("ui/grid/cell4")), cellArea(0, 1),
             "cell4");
  EXPECT_EQ(HitAt(cellArea(0, 1).center()), "cell4");  // hits follow the same layout

  // A hidden object can't be found by path, hence the way through the grid's transform. Once
  // active, cell1 takes its place in child order and pushes cell4 from column 0 to column 1, with
  // no frame run between.
  engine->FindObject("ui/grid")->transform().Find("cell1")->gameObject().SetActive(true);
  ExpectArea(engine->service<UiSystem>().ScreenRectOf(Find("ui/grid/cell4")), cellArea(1, 1),
             "cell4 moved on");

  GridLayout& layout = *Find("ui/grid").GetComponent<GridLayout>();
  layout.fitHeight = true;  // pivot at the bottom: the top comes down to two rows
  // Top padding, a row, the spacing, a row: 112 in place of the 300 given. Five cells in rows of
  // three need two rows.
  EXPECT_NEAR(Find("ui/grid").GetComponent<Rect>()->size().y, 7 + 50 + 5 + 50, 1e-4f);
}

TEST_F(UiTest, ScrollViewsClipTheirContentAndDragItWithinBounds) {
  // A 300 x 200 viewport over ten rows of 50: 300 units hidden below.
  std::vector<Json> rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back(Element("row" + std::to_string(i), {}, {}, {kImage, {{"type", "Button"}}}));
  // Anchored along the viewport's top with its pivot there, so the height the grid adds grows
  // downward and the first row stays in view: 10 rows of 50 are 500 units in a viewport of 200.
  Json content = {{"name", "content"},
                  {"components",
                   {{{"type", "Rect"},
                     {"anchorMin", {0, 1}},
                     {"anchorMax", {1, 1}},
                     {"pivot", {0.5, 1}},
                     {"sizeDelta", {0, 0}}},
                    {{"type", "GridLayout"},
                     {"cellSize", {300, 50}},
                     {"constraintCount", 1},
                     {"fitHeight", true}}}},
                  {"children", rows}};
  // Stretched over the whole scroll view, so it clips to the same 300 x 200 area from (100, 100)
  // to (400, 300).
  Json viewport = {
      {"name", "viewport"},
      {"components",
       {{{"type", "Rect"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}},
      {"children", {content}}};
  Build(CanvasOf("ui", {Element("scroll", {100, 100}, {300, 200},
                                {{{"type", "ScrollView"},
                                  {"content", "@scroll/viewport/content"},
                                  {"viewport", "@scroll/viewport"},
                                  {"horizontal", false}}},
                                {viewport})}));
  ScrollView& scroll = *Find("ui/scroll").GetComponent<ScrollView>();
  // The content's top is at 300, so row0 covers 250 to 300.
  EXPECT_EQ(HitAt({250, 275}), "row0");
  EXPECT_EQ(HitAt({250, 25}), "nothing");  // row5 lies there, outside the viewport
  // Vertically 1 is the top of the content and 0 its end.
  EXPECT_FLOAT_EQ(scroll.normalizedPosition().y, 1);

  int clicks = 0;
  Find("ui/scroll/viewport/content/row0").GetComponent<Button>()->onClick.AddListener([&clicks] {
    ++clicks;
  });
  // The press lands on a button inside the content. The drag still has to reach the scroll view,
  // and it takes the press from the button.
  Pointer(0, PointerAction::Down, {250, 275});
  Pointer(0, PointerAction::Move, {260, 375});  // up by 100; sideways ignored
  // The content's top is now at 400, so the point at 275 lies 125 units down, in the third row of
  // 50.
  EXPECT_EQ(HitAt({250, 275}), "row2");
  EXPECT_EQ(HitAt({250, 375}), "nothing");       // row0, now above the viewport
  Pointer(0, PointerAction::Move, {250, 2000});  // far beyond: stops at the last row
  Pointer(0, PointerAction::Up, {250, 2000});
  // The pointer went down on row0, but since it became a drag no click may follow.
  EXPECT_EQ(clicks, 0);
  // The content stopped after 300 units, with its last row resting on the viewport's lower edge,
  // 100 to 150.
  EXPECT_EQ(HitAt({250, 125}), "row9");
  EXPECT_FLOAT_EQ(scroll.normalizedPosition().y, 0);
  EXPECT_FLOAT_EQ(scroll.content->anchoredPosition.x, 0);

  scroll.SetNormalizedPosition({0, 0.5f});
  // With 150 units scrolled the content's top is at 450. The point at 275 lies 175 below it, which
  // is row3.
  EXPECT_EQ(HitAt({250, 275}), "row3");  // 150 of 300 hidden units scrolled back
}

// ------------------------------------------------------------------ data

TEST_F(UiTest, PersistentCallsFromDataReachTheirTargetsAfterTheBuild) {
  Build(Json::parse(R"({
    "name": "ui", "components": [ { "type": "Canvas" } ],
    "children": [
      { "name": "master", "components": [ { "type": "Slider", "maxValue": 10,
          "onValueChanged": [ { "target": "@follower", "call": "Slider.SetValue" } ] } ] },
      { "name": "follower", "components": [ { "type": "Slider", "maxValue": 10 } ] },
      { "name": "broken", "components": [ { "type": "Button", "onClick": [
          { "target": "@nowhere", "call": "Animator.SetTrigger" },
          { "target": "@title", "call": "Nope.Go" },
          { "target": "@title", "call": "Animator.Fly" } ] } ] },
      { "name": "title", "components": [ { "type": "Animator" } ] },
      { "name": "probe", "components": [ { "type": "Probe" } ] },
      { "name": "button", "components": [ { "type": "Rect" }, { "type": "Button", "onClick": [
          { "target": "@title", "call": "Animator.SetTrigger", "arg": "Pop" },
          { "target": "@probe", "call": "Probe.PokeWith", "arg": 7 } ] } ] } ] })"));
  // The build has to wire the calls once every object exists: "master" names "follower", which
  // comes later in the data.
  Button& button = *Find("ui/button").GetComponent<Button>();
  std::vector<std::string> order;
  // Notes what the probe was last called with at the moment the listener runs. If listeners ran
  // first, the entry would not be the call made by this click.
  button.onClick.AddListener([&order] { order.push_back(Probe::lastCall); });

  Tap(CentreOf("ui/button"));
  const Animator& title = *Find("ui/title").GetComponent<Animator>();
  EXPECT_EQ(title.TriggerCount("Pop"), 1);
  EXPECT_EQ(title.lastTrigger, "Pop");
  EXPECT_THAT(order, ElementsAre("PokeWith 7"));  // persistent calls run before listeners

  // Without an "arg" the call receives the event's value.
  Find("ui/master").GetComponent<Slider>()->SetValue(4);
  // Slider.SetValue has no "arg" in the data, so the 4 passed on is the value of the event itself.
  EXPECT_EQ(Find("ui/follower").GetComponent<Slider>()->value, 4);

  // The data holds one call for each way to fail: no such target, no such type, no such method.
  // Each is logged with what it could not find, and the rest of the canvas is still built.
  EXPECT_TRUE(LogHas("test: object ui/broken: no object at reference @nowhere"));
  EXPECT_TRUE(LogHas("call \"Nope.Go\" names no component type"));
  EXPECT_TRUE(LogHas("call \"Animator.Fly\" names no method that Animator describes"));
  // Invoked directly, since "broken" has no Rect to tap. A call whose target was not found stays
  // in the list and is logged when its turn comes.
  Find("ui/broken").GetComponent<Button>()->onClick.Invoke();  // logs, and nothing breaks
  EXPECT_TRUE(LogHas("UI call Animator.SetTrigger: its target is gone"));

  // Reports write the calls back as data.
  const Json written = button.type()->FindField("onClick")->write(button);
  EXPECT_EQ(written[0], Json::parse(R"({"target": "@ui/title", "call": "Animator.SetTrigger",
                                       "arg": "Pop"})"));
}

TEST_F(UiTest, DemoSceneShowsEveryElementWorking) {
  engine->LoadSceneNow("demo");
  Frames(1);
  // Checked before any input, so a reference or call in the scene's data that can't be resolved
  // shows up here by its own message.
  EXPECT_THAT(engine->logLines(), testing::IsEmpty());

  Tap(CentreOf("Canvas/btnCount"));
  Tap(CentreOf("Canvas/btnCount"));
  EXPECT_EQ(Find("Canvas/txtClicks").GetComponent<Label>()->text, "Clicks: 2");
  EXPECT_EQ(Find("Canvas/txtTitle").GetComponent<Animator>()->TriggerCount("Pop"), 2);
  const Label& status = *Find("Canvas/txtStatus").GetComponent<Label>();

  Tap(CentreOf("Canvas/tglSound"));
  EXPECT_EQ(status.text, "Sound off");
  // The null means that the checkmark is inactive, not that it is gone, as FindObject passes over
  // hidden objects.
  EXPECT_EQ(engine->FindObject("Canvas/tglSound/box/checkmark"), nullptr);  // hidden

  const ScreenRect slider = *engine->service<UiSystem>().ScreenRectOf(Find("Canvas/sldVolume"));
  // The tap is placed from the slider's real rectangle, so the check doesn't depend on where the
  // scene puts it: 80 percent along gives 8.
  Tap({slider.min.x + slider.size().x * 0.8f, slider.center().y});
  EXPECT_EQ(status.text, "Volume 8");

  Tap(CentreOf("Canvas/inputName"));
  // The line break ends the edit and isn't part of the text, which is why the greeting appears
  // without a tap elsewhere.
  engine->service<InputState>().PushText("Ana\n");
  Frames(1);
  EXPECT_EQ(status.text, "Hello, Ana");
  EXPECT_EQ(Find("Canvas/inputName/text").GetComponent<Label>()->text, "Ana");
  // The placeholder is hidden as soon as the field has text.
  EXPECT_EQ(engine->FindObject("Canvas/inputName/placeholder"), nullptr);

  // 24 items in rows of three; the last rows start hidden below the viewport.
  EXPECT_EQ(Find("Canvas/scrollItems/viewport/content").transform().childCount(), 24u);
  const std::string lastItem = "Canvas/scrollItems/viewport/content/item24";
  // The item has a rectangle even while it is scrolled out of view, so its centre can be worked
  // out, but the viewport's clipping keeps pointers off it.
  EXPECT_NE(HitAt(CentreOf(lastItem)), "item24");
  const Vector2 start = CentreOf("Canvas/scrollItems/viewport/content/item2");
  Pointer(0, PointerAction::Down, start);
  // The scroll view stops at its end, so the distance only has to be long enough, not exact.
  Pointer(0, PointerAction::Move, start + Vector2(0, 400));
  Pointer(0, PointerAction::Up, start + Vector2(0, 400));
  // The centre is asked for again after the scroll; the place found before it would be out of
  // date.
  Tap(CentreOf(lastItem));
  EXPECT_EQ(status.text, "Item 24 chosen");

  GameObject& cube = Find("Cube");
  // ASSERT and not EXPECT: without the cube's parts the rest of the test says nothing.
  ASSERT_NE(cube.GetComponent<BoxCollider>(), nullptr);
  const float before = cube.transform().localEulerAngles().y;
  Frames(30);
  // 45 degrees in 30 frames is 1.5 a frame. The sum is normalized because the angle read back may
  // have passed a full turn.
  EXPECT_NEAR(cube.transform().localEulerAngles().y, NormalizeAngle(before + 45), 1e-3f);
}

}  // namespace
}  // namespace motovia
