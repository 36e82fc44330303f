// The two-float vector of the button positions, in the game's platform library, as our save
// files name it.
using System;

namespace Motovia.Platform {

[Serializable]
public struct Vector2 {
  public float x;
  public float y;

  public Vector2(float x, float y) {
    this.x = x;
    this.y = y;
  }
}

}
