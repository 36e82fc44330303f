// A frame planner with the game's materials and targets that always exist, for timing the
// setting out of a frame with no GL context at all.
#pragma once

#include <filesystem>

#include "platform/render/FramePlan.h"
#include "platform/render/MaterialLibrary.h"

namespace motovia {

struct PlannerAlone {
  struct AnyTarget : PlanTargets {
    bool ReducedWorld(int, int) override { return true; }
    bool RearPicture() override { return true; }
  };

  void Build(Engine& engine, int width, int height) {
    planner.Build(engine, width, height, targets, plan);
  }

  AnyTarget targets;
  MaterialLibrary materials = MaterialLibrary::Load(std::filesystem::path(MOTOVIA_SCENES_DIR) /
                                                    "resources" / "materials.json");
  FramePlanner planner{materials};
  FramePlan plan;
};

}  // namespace motovia
