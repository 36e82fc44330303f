// The player's text size: every canvas label drawn up to half as large again, as far as its
// rectangle holds, never smaller than its own size; chosen in the settings popup and kept.
// The settings popup and the controls page are laid out for the largest text: at 150 %
// at 16:9, 4:3 and 21:9, in both languages, every label there grows, its text stays inside
// its rectangle, and no two labels' texts cover each other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/ButtonsManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "platform/core/LaunchOptions.h"
#include "platform/render/TextFit.h"
#include "platform/render/TextLayout.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiDrawOrder.h"
#include "platform/ui/UiSystem.h"
#include "tests/EngineFixture.h"
#include "tests/FakePlatformActions.h"

namespace motovia {
namespace {

const FontAtlas* Font() {
  static const std::unique_ptr<FontAtlas> font = FontAtlas::Load();
  return font.get();
}

RectArea Box(const std::vector<GlyphQuad>& glyphs) {
  RectArea box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (const GlyphQuad& g : glyphs) {
    box.min = glm::min(box.min, g.box.min);
    box.max = glm::max(box.max, g.box.max);
  }
  return box;
}

TEST(TextFit, GrowsAsFarAsTheRectangleHoldsAndNeverShrinks) {
  const FontAtlas* font = Font();
  if (!font) GTEST_SKIP() << "no DejaVu fonts to lay text out with";
  const auto runs = [](const char* text) {
    return std::vector<TextRun>{{text, Color{1, 1, 1, 1}, 20}};
  };
  const float width = font->LineWidth("SOUND FX", 20);
  const struct {
    const char* what;
    const char* text;
    RectArea area;
    float wanted, low, high;
  } cases[] = {
      {"room for all", "SOUND FX", {{0, 0}, {width * 2, 36}}, 1.5f, 1.5f, 1.5f},
      {"room for a fifth more", "SOUND FX", {{0, 0}, {width * 1.2f + 2, 36}}, 1.5f, 1.15f, 1.22f},
      {"already too long", "SOUND FX", {{0, 0}, {width * 0.8f, 24}}, 1.5f, 1, 1},
      {"not asked", "SOUND FX", {{0, 0}, {width * 2, 36}}, 1, 1, 1},
      // Two lines wrap in a tall box; a third would not fit its height.
      {"wrapped in its height", "ONE TWO THREE FOUR", {{0, 0}, {width, 60}}, 1.5f, 1, 1.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float scale =
        FittedTextScale(*font, runs(c.text), c.area, TextAlignment::MiddleLeft, c.wanted);
    EXPECT_GE(scale, c.low);
    EXPECT_LE(scale, c.high);
    if (scale > 1) {
      std::vector<TextRun> grown = runs(c.text);
      grown[0].size *= scale;
      std::vector<GlyphQuad> glyphs;
      font->Layout(grown, c.area, TextAlignment::MiddleLeft, true, glyphs);
      const RectArea box = Box(glyphs);
      EXPECT_GE(box.min.x, c.area.min.x - 1);
      EXPECT_LE(box.max.x, c.area.max.x + 1);
      EXPECT_GE(box.min.y, c.area.min.y - 1);
      EXPECT_LE(box.max.y, c.area.max.y + 1);
    }
  }
}

struct Shape {
  int width, height;
};

class TextSizeTest : public EngineTest {
 protected:
  TextSizeTest() : EngineTest(MOTOVIA_SCENES_DIR) {}

  PopupManager& Popups() {
    return *engine->FindObject("PopupManager")->GetComponent<PopupManager>();
  }

  struct Drawn {
    std::string path;
    float scale;
    RectArea text, rect;
  };
  // Every label the screen draws now under `popup`, as the renderer lays it out.
  std::vector<Drawn> LabelsUnder(const std::string& popup) {
    std::vector<Drawn> drawn;
    const float wanted = engine->service<UiSystem>().textScale;
    for (const GameObject* object : ElementsInDrawOrder(*engine)) {
      const std::string path = object->transform().Path();
      if (path.find(popup) == std::string::npos || !LabelShows(*object)) continue;
      const Label* label = object->GetComponent<Label>();
      const Rect* rect = object->GetComponent<Rect>();
      const ScreenRect screen = rect->screenRect();
      const RectArea area{screen.min, screen.max};
      const float unitsToPixels = (area.max.x - area.min.x) / rect->size().x;
      std::vector<TextRun> runs = ParseRichText(label->text, label->richText, label->color,
                                                static_cast<float>(label->fontSize));
      for (TextRun& run : runs) run.size *= unitsToPixels;
      const float scale = FittedTextScale(*Font(), runs, area, label->alignment, wanted);
      for (TextRun& run : runs) run.size *= scale;
      std::vector<GlyphQuad> glyphs;
      Font()->Layout(runs, area, label->alignment, true, glyphs);
      drawn.push_back({path + " \"" + label->text + "\"", scale, Box(glyphs), area});
    }
    return drawn;
  }

  // The settings' device buttons all shown, for their texts to be laid out too.
  FakePlatformActions device{true, true};
};

TEST_F(TextSizeTest, TheSettingsAndControlsAreLaidOutForTheLargestTextAtEveryShape) {
  if (!Font()) GTEST_SKIP() << "no DejaVu fonts to lay text out with";
  for (const Shape shape : {Shape{1280, 720}, Shape{1024, 768}, Shape{2520, 1080}})
    for (int lang : {0, 1})
      for (const std::string popup : {"popupConfig", "popupControls"}) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                     (lang ? " pt " : " en ") + popup);
        FreshRun();
        LaunchOptions::language = lang;
        engine->SetScreenSize(shape.width, shape.height);
        Open("bikes", 30);
        Settings::Live()->textSize = 150;
        Settings::Live()->ApplyTextSize();
        if (popup == "popupConfig")
          Popups().CreatePopupConfig();
        else
          Popups().CreatePopupControls();
        Seconds(0.7);
        const std::vector<Drawn> labels = LabelsUnder(popup);
        EXPECT_GT(labels.size(), 10u);
        for (size_t i = 0; i < labels.size(); ++i) {
          const Drawn& a = labels[i];
          // Every label grows by at least a fifth; the text stays in its rectangle.
          EXPECT_GE(a.scale, 1.2f) << a.path;
          EXPECT_TRUE(a.text.min.x >= a.rect.min.x - 1 && a.text.max.x <= a.rect.max.x + 1 &&
                      a.text.min.y >= a.rect.min.y - 1 && a.text.max.y <= a.rect.max.y + 1)
              << a.path;
          for (size_t j = i + 1; j < labels.size(); ++j) {
            const Drawn& b = labels[j];
            const bool apart = a.text.max.x <= b.text.min.x || b.text.max.x <= a.text.min.x ||
                               a.text.max.y <= b.text.min.y || b.text.max.y <= a.text.min.y;
            EXPECT_TRUE(apart) << a.path << " covers " << b.path;
          }
        }
      }
}

// Chosen on the popup's button, heard of at once by the interface, kept as a preference,
// and a stored size the game does not offer is passed over with one line.
TEST_F(TextSizeTest, TheButtonStepsThroughTheSizesAndTheChoiceIsKept) {
  ScratchDataDir data;
  LaunchOptions::language = 0;
  Open("bikes", 30);
  Popups().CreatePopupConfig();
  Seconds(0.7);
  UiSystem& ui = engine->service<UiSystem>();
  const struct {
    int size;
    float scale;
    const char* shown;
  } steps[] = {{125, 1.25f, "TEXT SIZE: 125 %"},
               {150, 1.5f, "TEXT SIZE: 150 %"},
               {100, 1, "TEXT SIZE: 100 %"},
               {125, 1.25f, "TEXT SIZE: 125 %"}};
  for (const auto& step : steps) {
    Tap("popupConfig/content/btTextSize");
    EXPECT_EQ(Settings::Live()->textSize, step.size);
    EXPECT_FLOAT_EQ(ui.textScale, step.scale);
    EXPECT_EQ(At("popupConfig/content/btTextSize/txt")->GetComponent<Label>()->text, step.shown);
  }
  Tap("popupConfig/content/btOk");
  EXPECT_EQ(PreferenceStore(DataDirectory::Open(data.path)).GetInt("textSize"), 125);

  // The next run opens at that size.
  FreshRun();
  LaunchOptions::dataDir = data.path;
  Open("bikes", 2);
  EXPECT_EQ(Settings::Live()->textSize, 125);
  EXPECT_FLOAT_EQ(engine->service<UiSystem>().textScale, 1.25f);

  PreferenceStore prefs(DataDirectory::Open(data.path));
  prefs.SetInt("textSize", 175);
  ASSERT_TRUE(prefs.Save());
  FreshRun();
  LaunchOptions::dataDir = data.path;
  Open("bikes", 2);
  EXPECT_EQ(Settings::Live()->textSize, 100);
  EXPECT_FLOAT_EQ(engine->service<UiSystem>().textScale, 1);
  EXPECT_TRUE(LogHas("Preferences: the stored textSize is not 100, 125 or 150; keeping 100"));
}

}  // namespace
}  // namespace motovia
