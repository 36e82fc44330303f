// Scenery that never moves, drawn in fewer pieces. On a root whose meshes stay where they
// were laid (a road tile's posts, lamps and trees), the copies of each mesh in one material
// and colour become a single merged mesh on a child "staticBatch" object, and the copies'
// own renderers are switched off. A software renderer pays for every object it is handed
// as much as for dozens of triangles, so a row of twelve posts costs it a twelfth.
//
// Each row's merged mesh is made once for the program and shared by every root laid out
// alike (every tile of a template), so laying a tile makes no new mesh. A row keeps the
// copies' stand-ins (see RegisterFarMesh), chosen by how large its nearest copy looks.
//
// Left as they are: a mesh that appears only once, a mesh textured in world units (its
// texture follows where it lies), and objects that carry behaviours of their own, which
// may move or change them.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class StaticBatch : public Behaviour {
 public:
  static void Describe(TypeBuilder<StaticBatch>& b);
  void Awake() override;

  // The rows merged by the last Awake.
  int rows() const { return rows_; }

 private:
  int rows_ = 0;
};

}  // namespace motovia
