// The bytes as a dBase table: open it, then read every field of every record
// as text and as an integer. Any failure must be a QxError, never a read past
// a buffer. The initial inputs in corpus/dbf_fuzz are tables written by
// tests/fixtures/dbf/make_dbf_fixtures.py (python3-dbf and shapelib).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/dbf_table.h"
#include "platform/qx_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const qx::DbfTable table =
        qx::DbfTable::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    for (std::int32_t i = 0; i < table.RecordCount(); ++i) {
      const qx::DbfRecord record = table.ReadRecord(i);
      (void)record.deleted();
      for (const auto& field : table.fields()) {
        (void)record.Text(field);
        (void)record.Raw(field);
        try {
          (void)record.AsInteger(field);
        } catch (const qx::QxError&) {
        }
      }
    }
  } catch (const qx::QxError&) {
  }
  return 0;
}
