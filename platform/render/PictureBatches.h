// Blended pictures in as few batches as their overlaps allow. A blended picture needs its
// place in the order only against the pictures that share pixels with it: two that cover
// no pixel in common give the same picture drawn either way round. So a picture may join an
// earlier batch of its own texture as long as nothing drawn after that batch, and before
// the picture, touches the pixels it touches; thousands of copies of a cockpit, each a
// handful of textures, then come in a handful of batches a place on the screen rather than
// in a batch a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/FramePlan.h"

namespace motovia {

class PictureBatcher {
 public:
  // Pixels a side of the squares the screen is cut into to tell what may overlap: two
  // pictures in no common square cover no common pixel.
  static constexpr int kCellPixels = 16;

  // Regroups the batches of the plan's last pass (whose flat vertices are the last in the
  // plan), drawn with its transform into a picture of target pixels, into the fewest
  // batches that keep every pair of quads that may share a pixel in its order. Batches
  // keep their texture, coverage and scissor; within a batch the quads keep their order.
  // Quads that draw no pixel (wholly off the screen, behind the eye or past the far
  // plane) are left out, so their vertices are neither sent nor transformed.
  void Regroup(FramePlan& plan, glm::vec2 target);

 private:
  struct Key {
    TextureId texture;
    bool coverage;
    Scissor scissor;
  };
  // The batches of one key, by their place in the new order (rising).
  struct Lane {
    Key key;
    std::vector<uint32_t> batches;
  };
  // The squares a quad's pixels may fall in, columns [x0, x1) by rows [y0, y1).
  struct Cells {
    int x0, y0, x1, y1;
  };
  Cells CellsOf(const FlatVertex* quad, const glm::mat4& transform, glm::vec2 target) const;
  uint32_t LaneOf(const FlatBatch& batch);

  static constexpr uint32_t kLeftOut = ~0u;
  int columns_ = 0, rows_ = 0;
  // For each square, one past the last new batch that draws there (0: none yet).
  std::vector<uint32_t> drawnUpTo_;
  std::vector<Lane> lanes_;
  size_t lanesUsed_ = 0;
  std::vector<FlatBatch> merged_;
  std::vector<uint32_t> quadBatch_;  // each quad's new batch, in the old order
  std::vector<uint32_t> fill_;
  std::vector<FlatVertex> vertices_;
  std::vector<ObjectId> owners_;
};

}  // namespace motovia
