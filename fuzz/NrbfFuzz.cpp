// libFuzzer target for the save file's reader: any bytes must give a record or a reason,
// never a crash, a hang or a huge allocation. Whatever reads is written again and must read
// back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/storage/NrbfReader.h"
#include "platform/storage/NrbfSaveRecord.h"
#include "platform/storage/NrbfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace motovia;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto graph = ReadNrbf(bytes, &error)) {
    // The generic graph survives our writer, and the record's walk never trusts it.
    if (!ReadNrbf(WriteNrbf(*graph), nullptr)) std::abort();
    if (const auto record = SaveRecordFromGraph(*graph, &error)) {
      const std::string again = WriteSaveRecord(*record);
      const auto back = ReadSaveRecord(again, nullptr);
      if (!back || WriteSaveRecord(*back) != again) std::abort();
    }
  }
  return 0;
}
