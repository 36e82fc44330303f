// The two-float vector of the button positions, under the type and library names a Unity
// build gives it, so that our save files name the same type as the game's own files would.
using System;

namespace UnityEngine {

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
