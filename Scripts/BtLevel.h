// A level button of the level selection screen: its number, best score, lock, landscape
// picture and road icon. Locked buttons show their number dimmed and do nothing.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Image;
class Label;

class BtLevel : public Behaviour {
 public:
  static void Describe(TypeBuilder<BtLevel>& b);

  int level = 0;  // set by the screen when it makes the button
  Ref<Label> txtLevel;
  Ref<Label> txtScore;
  Ref<Label> txtDistance;  // optional: the race's length, as "600 m"
  Ref<GameObject> ico1way;
  Ref<GameObject> ico2way;
  int savedScore = 0;
  bool unlocked = false;
  Ref<Image> imgLock;  // optional
  Ref<Image> levelSprite;
  // The landscape pictures by tens of levels, by their resource names.
  std::string theme1Sprite, theme2Sprite, theme3Sprite, theme4Sprite, theme5Sprite,
      theme6Sprite, theme7Sprite;

  void Start() override;
  void ChooseLevel();
  void UpdateLockedUnlocked();
  void SetLevelSprite();
  void SetLevelNumber();
  void SetIconWays();
  void SetDistance();

 private:
  const std::string& ThemeSprite(int theme) const;
};

}  // namespace motovia
