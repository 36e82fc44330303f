#include "platform/render/PictureBatches.h"

#include <algorithm>
#include <cmath>

namespace motovia {

// A quad's corners through the pass's transform, as whole squares of the screen, with a
// pixel to spare each side for the rasteriser's rounding and the samples of a multisampled
// screen. A corner at or behind the eye's plane leaves its projection unbounded: the whole
// screen. None when the quad draws no pixel: all its corners beyond one side of the view
// volume (off the screen, behind the eye, past the far plane).
PictureBatcher::Cells PictureBatcher::CellsOf(const FlatVertex* quad, const glm::mat4& transform,
                                              glm::vec2 target) const {
  glm::vec4 clip[4];
  // The six vertices are two triangles, a b c and a c d.
  const int corners[4] = {0, 1, 2, 5};
  for (int i = 0; i < 4; ++i) clip[i] = transform * glm::vec4(quad[corners[i]].position, 1);
  auto allOutside = [&](auto&& outside) {
    for (const glm::vec4& c : clip)
      if (!outside(c)) return false;
    return true;
  };
  if (allOutside([](glm::vec4 c) { return c.w <= 0; }) ||
      allOutside([](glm::vec4 c) { return c.z > c.w; }) ||
      allOutside([](glm::vec4 c) { return c.z < -c.w; }))
    return {0, 0, 0, 0};
  glm::vec2 low(INFINITY), high(-INFINITY);
  for (const glm::vec4& c : clip) {
    if (!(c.w > 1e-6f)) return {0, 0, columns_, rows_};
    const glm::vec2 pixels = (glm::vec2(c) / c.w * 0.5f + 0.5f) * target;
    low = glm::min(low, pixels);
    high = glm::max(high, pixels);
  }
  if (!(high.x >= -1 && high.y >= -1 && low.x <= target.x + 1 && low.y <= target.y + 1))
    return {0, 0, 0, 0};
  auto cell = [](float pixels, int count) {
    return std::clamp(static_cast<int>(std::floor(pixels / kCellPixels)), 0, count - 1);
  };
  return {cell(low.x - 1, columns_), cell(low.y - 1, rows_), cell(high.x + 1, columns_) + 1,
          cell(high.y + 1, rows_) + 1};
}

uint32_t PictureBatcher::LaneOf(const FlatBatch& batch) {
  // A pass has a few pictures' textures: a walk beats a hash.
  for (size_t i = 0; i < lanesUsed_; ++i) {
    const Key& k = lanes_[i].key;
    if (k.texture == batch.texture && k.coverage == batch.coverage && k.scissor == batch.scissor)
      return static_cast<uint32_t>(i);
  }
  if (lanesUsed_ == lanes_.size()) lanes_.emplace_back();
  Lane& lane = lanes_[lanesUsed_];
  lane.key = {batch.texture, batch.coverage, batch.scissor};
  lane.batches.clear();
  return static_cast<uint32_t>(lanesUsed_++);
}

void PictureBatcher::Regroup(FramePlan& plan, glm::vec2 target) {
  Pass& pass = plan.passes.back();
  const uint32_t endBatch = pass.firstBatch + pass.batchCount;
  if (pass.batchCount == 0) return;
  const uint32_t firstVertex = plan.batches[pass.firstBatch].firstVertex;
  const auto vertexCount = static_cast<uint32_t>(plan.flatVertices.size()) - firstVertex;
  const uint32_t firstQuad = firstVertex / 6, quads = vertexCount / 6;

  columns_ = std::max(1, static_cast<int>(std::ceil(target.x / kCellPixels)));
  rows_ = std::max(1, static_cast<int>(std::ceil(target.y / kCellPixels)));
  drawnUpTo_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
  lanesUsed_ = 0;
  merged_.clear();
  quadBatch_.resize(quads);

  for (uint32_t b = pass.firstBatch; b < endBatch; ++b) {
    const FlatBatch& batch = plan.batches[b];
    if (batch.vertexCount == 0) continue;
    const uint32_t lane = LaneOf(batch);
    for (uint32_t v = batch.firstVertex; v < batch.firstVertex + batch.vertexCount; v += 6) {
      const Cells c = CellsOf(&plan.flatVertices[v], pass.transform, target);
      if (c.x0 == c.x1) {  // it draws nothing: left out
        quadBatch_[v / 6 - firstQuad] = kLeftOut;
        continue;
      }
      // It goes at the end of the last batch that draws in any of its squares, or of a later
      // one: after everything drawn there so far.
      uint32_t upTo = 0;
      for (int y = c.y0; y < c.y1; ++y) {
        const uint32_t* row = &drawnUpTo_[static_cast<size_t>(y) * static_cast<size_t>(columns_)];
        for (int x = c.x0; x < c.x1; ++x) upTo = std::max(upTo, row[x]);
      }
      // Into the first of its texture's batches from there, or a new one at the end.
      std::vector<uint32_t>& own = lanes_[lane].batches;
      const auto it = std::lower_bound(own.begin(), own.end(), upTo == 0 ? 0 : upTo - 1);
      uint32_t into = 0;
      if (it != own.end()) {
        into = *it;
      } else {
        into = static_cast<uint32_t>(merged_.size());
        FlatBatch& fresh = merged_.emplace_back();
        fresh.texture = batch.texture;
        fresh.coverage = batch.coverage;
        fresh.scissor = batch.scissor;
        own.push_back(into);
      }
      merged_[into].vertexCount += 6;
      quadBatch_[v / 6 - firstQuad] = into;
      for (int y = c.y0; y < c.y1; ++y) {
        uint32_t* row = &drawnUpTo_[static_cast<size_t>(y) * static_cast<size_t>(columns_)];
        for (int x = c.x0; x < c.x1; ++x) row[x] = std::max(row[x], into + 1);
      }
    }
  }

  // The quads laid out again batch by batch, each batch's in their old order.
  fill_.resize(merged_.size());
  uint32_t at = firstVertex;
  for (size_t i = 0; i < merged_.size(); ++i) {
    merged_[i].firstVertex = at;
    fill_[i] = at;
    at += merged_[i].vertexCount;
  }
  const uint32_t kept = at - firstVertex;
  vertices_.resize(kept);
  owners_.resize(kept / 6);
  for (uint32_t q = 0; q < quads; ++q) {
    if (quadBatch_[q] == kLeftOut) continue;
    const uint32_t to = fill_[quadBatch_[q]];
    fill_[quadBatch_[q]] += 6;
    std::copy_n(&plan.flatVertices[firstVertex + q * 6], 6, &vertices_[to - firstVertex]);
    owners_[(to - firstVertex) / 6] = plan.quadOwners[firstQuad + q];
  }
  plan.flatVertices.resize(firstVertex);
  plan.flatVertices.insert(plan.flatVertices.end(), vertices_.begin(), vertices_.end());
  plan.quadOwners.resize(firstQuad);
  plan.quadOwners.insert(plan.quadOwners.end(), owners_.begin(), owners_.end());
  plan.batches.resize(pass.firstBatch);
  plan.batches.insert(plan.batches.end(), merged_.begin(), merged_.end());
  pass.batchCount = static_cast<uint32_t>(merged_.size());
}

}  // namespace motovia
