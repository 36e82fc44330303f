// A save record with a value of its own in every member, made from the record's list of
// members, so that a member left out by the writer, the reader or the game's copying of the
// record shows as a difference.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/storage/NrbfSaveRecord.h"

namespace motovia {

inline SaveRecord EveryMemberSet() {
  SaveRecord r;
  int n = 0;
  for (const SaveMember& member : kSaveMembers) {
    ++n;
    const std::string name(member.name);
    std::visit(
        [&](auto field) {
          using Value = std::remove_reference_t<decltype(r.*field)>;
          if constexpr (std::is_same_v<Value, int>) {
            r.*field = 1000 * n + 7;
          } else if constexpr (std::is_same_v<Value, float>) {
            r.*field = static_cast<float>(n) + 0.25f;
          } else if constexpr (std::is_same_v<Value, std::optional<std::vector<std::string>>>) {
            r.*field = std::vector<std::string>{name, "", name};  // an empty text, a repeat
          } else {
            using Entry = typename Value::value_type::mapped_type;
            Entry entry{};
            if constexpr (std::is_same_v<Entry, std::string>) entry = "of " + name;
            if constexpr (std::is_same_v<Entry, int>) entry = -n;
            if constexpr (std::is_same_v<Entry, Vector2>) entry = {static_cast<float>(n), -0.5f};
            r.*field = typename Value::value_type{{name, entry}, {"shared key", entry}};
          }
        },
        member.field);
  }
  return r;
}

}  // namespace motovia
