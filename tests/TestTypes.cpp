/*
 * Registers the test component under the name "Probe" and ties its fields, class-wide values and
 * methods to text names through member pointers, so a renamed member needs its pointer changed
 * here while its text name can stay.
 */
#include "tests/TestTypes.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void Probe::Describe(TypeBuilder<Probe>& b) {
  b.Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("label", &Probe::label)
      .Field("offset", &Probe::offset)
      .Field("tint", &Probe::tint)
      .Field("target", &Probe::target)
      .Field("peer", &Probe::peer)
      .Field("spawn", &Probe::spawn)
      .Field("values", &Probe::values)
      .Static("created", &Probe::created)
      .Static("lastCall", &Probe::lastCall)
      .Method("Poke", &Probe::Poke)
      .Method("PokeWith", &Probe::PokeWith);
}

void RegisterTestTypes(TypeRegistry& registry) { registry.Add<Probe>("Probe"); }

}  // namespace motovia
