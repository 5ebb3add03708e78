/*
 * Reads dBase tables from a file or from a byte buffer. Open and FromBytes both end in ReadHeader,
 * which checks the header and the 32-byte field descriptors and builds one shared DbfLayout of
 * fields. All later reads go through ReadAt, which bounds-checks against the size taken at
 * opening. Records sit at header length plus index times record length. DbfRecord keeps the layout
 * alive and decodes its bytes by field type. Failures raise QxError with a text that starts with
 * the table's name.
 */
#include "core/dbf_table.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/qx_error.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// Descriptor i starts at 32 + 32 * i, right after this fixed header.
constexpr std::size_t kFileHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kBacklinkSize = 263;  // Visual FoxPro's database container path
// Marks the end of the descriptors; it takes the place of the next descriptor's first byte.
constexpr unsigned char kTerminator = 0x0D;

// Reinterpreting the bytes as char8_t makes std::filesystem read the text as UTF-8 rather than in
// the narrow native encoding.
fs::path Utf8Path(const std::string& text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// Going through unsigned char keeps bytes of 0x80 and above from sign-extending before they are
// shifted.
unsigned Byte(std::string_view s, std::size_t at) { return static_cast<unsigned char>(s[at]); }

// Little-endian: bytes 0x34 0x12 give 0x1234.
std::uint16_t Le16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(Byte(s, at) | (Byte(s, at + 1) << 8));
}

// Each byte is widened to 32 bits before its shift, so a high byte of 0x80 or more cannot land in
// a signed int's sign bit.
std::uint32_t Le32(std::string_view s, std::size_t at) {
  return static_cast<std::uint32_t>(Byte(s, at)) | (static_cast<std::uint32_t>(Byte(s, at + 1)) << 8) |
         (static_cast<std::uint32_t>(Byte(s, at + 2)) << 16) |
         (static_cast<std::uint32_t>(Byte(s, at + 3)) << 24);
}

// These versions store each field's displacement in its descriptor and carry the 263-byte backlink
// after the terminator.
bool IsVisualFoxPro(std::uint8_t version) {
  return version == 0x30 || version == 0x31 || version == 0x32;
}

// First header bytes of the xBase families whose header and descriptors
// have the dBase III layout (dBase III/IV/V, FoxBASE, FoxPro, Clipper
// variants) or the Visual FoxPro one. dBase II (0x02) has another layout.
bool IsKnownVersion(std::uint8_t version) {
  switch (version) {
    case 0x03: case 0x04: case 0x05: case 0x07: case 0x43: case 0x63: case 0x83:
    case 0x87: case 0x8B: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
    case 0x30: case 0x31: case 0x32:
      return true;
    default:
      return false;
  }
}

// Fields are padded with spaces or with NULs, so both count as blank.
bool IsBlankByte(char c) { return c == ' ' || c == '\0'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlankByte(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && IsBlankByte(s.front())) s.remove_prefix(1);
  return s;
}

// Folds only ASCII A-Z; other bytes must match exactly, and names of different lengths never
// match.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

enum class NumberStatus { kOk, kNotANumber, kOutOfRange };

// Decimal text: optional sign, digits, optional '.' and digits. Rounded to
// the nearest whole number, halves away from zero, without going through
// floating point so that long fractions cannot round wrongly.
NumberStatus ParseRounded(std::string_view text, std::int32_t& out) {
  // Worked cases: "12.5" gives 13, "-2.5" gives -3, "-2.49" gives -2, ".5" gives 1 and "5." gives
  // 5. Only the first fractional digit matters, because it alone decides whether the fraction
  // reaches one half.
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;  // magnitude of INT32_MIN
  std::uint64_t magnitude = 0;
  bool too_big = false;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    // Accumulation stops once the value passes 2^31, so the 64-bit value cannot overflow; the
    // remaining digits are still consumed so the text is still checked.
    if (!too_big) {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
      too_big = magnitude > kLimit;
    }
  }
  bool round_up = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t first = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    }
    round_up = i > first && text[first] >= '5';
  }
  // digits counts both the whole and the fractional digits, so "", "-" and "." are not numbers,
  // and any byte left over makes the whole text not a number.
  if (digits == 0 || i != text.size()) return NumberStatus::kNotANumber;
  if (too_big) return NumberStatus::kOutOfRange;
  // Here magnitude is at most 2^31, so the increment cannot overflow.
  if (round_up) ++magnitude;
  if (negative) {
    // The negative side allows 2^31 itself: "-2147483648" and "-2147483647.5" both give INT32_MIN,
    // while the positive limit is 2147483647.
    if (magnitude > kLimit) return NumberStatus::kOutOfRange;
    // The negation is done in 64 bits because 2^31 does not fit in int32.
    out = static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  } else {
    if (magnitude > kLimit - 1) return NumberStatus::kOutOfRange;
    out = static_cast<std::int32_t>(magnitude);
  }
  return NumberStatus::kOk;
}

[[noreturn]] void TableError(const std::string& table, const std::string& what) {
  throw QxError("Table " + table + ": " + what);
}

}  // namespace

// ---------------------------------------------------------------- DbfRecord

DbfRecord::DbfRecord(std::shared_ptr<const DbfLayout> layout, std::string bytes)
    : layout_(std::move(layout)), bytes_(std::move(bytes)) {}

// An empty record counts as not deleted.
bool DbfRecord::deleted() const { return !bytes_.empty() && bytes_[0] == '*'; }

// A linear scan; if two names differ only in case, the first one wins.
const DbfField& DbfRecord::Field(std::string_view name) const {
  for (const auto& f : layout_->fields) {
    if (SameName(f.name, name)) return f;
  }
  throw QxError("Table " + layout_->table_name + " has no field " + std::string(name));
}

std::string_view DbfRecord::Raw(const DbfField& field) const {
  // The table checked every field against the record length when it opened;
  // this guards a field handed in from another table.
  if (std::uint64_t{field.offset} + field.length > bytes_.size()) {
    TableError(layout_->table_name, "field " + field.name + " lies outside the record");
  }
  return std::string_view(bytes_).substr(field.offset, field.length);
}

std::string DbfRecord::Text(const DbfField& field) const {
  const std::string_view raw = Raw(field);
  switch (field.type) {
    case 'C':
      return std::string(TrimRight(raw));
    case 'N':
    case 'F':
    case 'D':
      // A blank date trims to "", as the header promises.
      return std::string(Trim(raw));
    case 'I':
      return std::to_string(static_cast<std::int32_t>(Le32(raw, 0)));
    case 'L': {
      const char c = raw.empty() ? ' ' : raw[0];
      if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return "T";
      if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return "F";
      // Any other byte, such as '?' or a blank, is undecided.
      return "";
    }
    default:
      return std::string(raw);
  }
}

std::int32_t DbfRecord::AsInteger(const DbfField& field) const {
  const std::string_view raw = Raw(field);
  if (field.type == 'I') return static_cast<std::int32_t>(Le32(raw, 0));
  if (field.type != 'N' && field.type != 'F' && field.type != 'C') {
    TableError(layout_->table_name, "field " + field.name + " of type " + std::string(1, field.type) +
                                        " cannot be read as an integer");
  }
  const std::string_view text = Trim(raw);
  // A field of only spaces or NULs reads as 0, not as an error.
  if (text.empty()) return 0;
  std::int32_t value = 0;
  switch (ParseRounded(text, value)) {
    case NumberStatus::kOk:
      return value;
    case NumberStatus::kOutOfRange:
      // TableError never returns, so this case cannot fall through into the next one.
      TableError(layout_->table_name, "field " + field.name + " holds " + std::string(text) +
                                          ", which is outside the integer range");
    case NumberStatus::kNotANumber:
      break;
  }
  // Reached only for text that is not a number.
  TableError(layout_->table_name,
             "field " + field.name + " holds \"" + std::string(text) + "\", which is not a number");
}

// ----------------------------------------------------------------- DbfTable

DbfTable::DbfTable(DbfTable&&) noexcept = default;
DbfTable& DbfTable::operator=(DbfTable&&) noexcept = default;
DbfTable::~DbfTable() = default;  // closes the file

DbfTable DbfTable::Open(const std::string& path, const std::string& table_name) {
  DbfTable t;
  // The layout has to exist before any Fail, because Fail reads the table name from it.
  t.layout_ = std::make_shared<DbfLayout>();
  t.layout_->table_name = table_name;
  const fs::path p = Utf8Path(path);
  std::error_code ec;
  // The error_code form does not throw, so a path whose status cannot be read is reported as not
  // existing.
  const fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) t.Fail("the file " + path + " does not exist");
  if (!fs::is_regular_file(st)) t.Fail(path + " is not a file");
  // Binary mode keeps 0x0D and 0x1A bytes from being translated.
  t.file_ = std::make_unique<std::ifstream>(p, std::ios::binary);
  if (!t.file_->is_open()) t.Fail("the file " + path + " cannot be opened");
  // The size comes from seeking to the end; ReadAt checks every read against it.
  t.file_->seekg(0, std::ios::end);
  const std::streamoff end = t.file_->tellg();
  if (end < 0) t.Fail("the file " + path + " cannot be read");
  t.size_ = static_cast<std::uint64_t>(end);
  t.ReadHeader();
  return t;
}

DbfTable DbfTable::FromBytes(std::string bytes, const std::string& table_name) {
  DbfTable t;
  t.layout_ = std::make_shared<DbfLayout>();
  t.layout_->table_name = table_name;
  // file_ stays null, so ReadAt serves every read from memory_.
  t.memory_ = std::move(bytes);
  t.size_ = t.memory_.size();
  t.ReadHeader();
  return t;
}

void DbfTable::Fail(const std::string& what) const { TableError(layout_->table_name, what); }

std::string DbfTable::ReadAt(std::uint64_t offset, std::size_t length) const {
  // offset is tested first, so size_ - offset cannot wrap around.
  if (offset > size_ || length > size_ - offset) Fail("the file is truncated");
  if (!file_) return memory_.substr(static_cast<std::size_t>(offset), length);
  std::string out(length, '\0');
  // A read that reached end of file sets failbit, and the next seekg would then fail, so the state
  // is cleared first.
  file_->clear();
  file_->seekg(static_cast<std::streamoff>(offset));
  file_->read(out.data(), static_cast<std::streamsize>(length));
  // The file may have shrunk since it was opened.
  if (static_cast<std::size_t>(file_->gcount()) != length) Fail("the file is truncated");
  return out;
}

void DbfTable::ReadHeader() {
  if (size_ == 0) Fail("the file is empty");
  // Empty and short files get separate texts.
  if (size_ < kFileHeaderSize) Fail("the file is truncated");
  const std::string head = ReadAt(0, kFileHeaderSize);
  version_ = static_cast<std::uint8_t>(Byte(head, 0));
  if (!IsKnownVersion(version_)) Fail("the file is not a dBase table");
  const bool vfp = IsVisualFoxPro(version_);
  // Bytes 4-7 hold the record count, 8-9 the header length and 10-11 the record length.
  const std::uint32_t count = Le32(head, 4);
  header_length_ = Le16(head, 8);
  record_length_ = Le16(head, 10);

  // The descriptors run until the terminator byte. Look for it beyond the
  // stated header length too, so that a header length that lies is reported
  // as such rather than as a missing terminator. A header cannot exceed 64 KiB.
  const std::uint64_t scan_size = std::min<std::uint64_t>(size_, 0x10000 + kDescriptorSize);
  const std::string area = ReadAt(0, static_cast<std::size_t>(scan_size));
  std::size_t end = kFileHeaderSize;
  while (end < area.size() && Byte(area, end) != kTerminator) end += kDescriptorSize;
  if (end >= area.size()) {
    // If the scan covered the whole file, the file ended first; otherwise the 64 KiB cap was
    // reached.
    Fail(area.size() == size_ ? "the field descriptors have no terminator"
                              : "the field descriptors run past the largest possible header");
  }
  const std::size_t field_count = (end - kFileHeaderSize) / kDescriptorSize;
  if (field_count == 0) Fail("the header lists no fields");
  // With 3 fields the minimum is 129 bytes, or 392 with a Visual FoxPro backlink.
  const std::size_t min_header = end + 1 + (vfp ? kBacklinkSize : 0);
  if (header_length_ < min_header) {
    Fail("the header length " + std::to_string(header_length_) + " is too small for its " +
         std::to_string(field_count) + " field descriptors" + (vfp ? " and backlink area" : ""));
  }
  if (header_length_ > size_) Fail("the file is truncated");
  // A zero record length would divide by zero in NextLiveRecord and make every record overlap the
  // header.
  if (record_length_ == 0) Fail("the record length is 0");

  auto& fields = layout_->fields;
  fields.reserve(field_count);
  std::uint64_t sum = 0;
  std::uint32_t next_offset = 1;  // byte 0 of a record is the deletion flag
  for (std::size_t i = 0; i < field_count; ++i) {
    const std::string_view d = std::string_view(area).substr(kFileHeaderSize + i * kDescriptorSize,
                                                             kDescriptorSize);
    DbfField f;
    const std::string_view name_bytes = d.substr(0, 11);
    // The name field is 11 bytes cut at its first NUL; without a NUL, all 11 bytes are kept.
    f.name = std::string(name_bytes.substr(0, std::min(name_bytes.find('\0'), name_bytes.size())));
    f.type = d[11];
    f.length = static_cast<std::uint8_t>(Byte(d, 16));
    f.decimals = static_cast<std::uint8_t>(Byte(d, 17));
    if (f.name.empty()) Fail("field " + std::to_string(i + 1) + " has no name");
    if (f.length == 0) Fail("field " + f.name + " has length 0");
    if (f.type == 'I' && f.length != 4) {
      Fail("field " + f.name + " of type I is " + std::to_string(f.length) + " bytes long, not 4");
    }
    // Visual FoxPro records where each field starts; the others leave it to
    // the order of the fields.
    const std::uint32_t displacement = vfp ? Le32(d, 12) : 0;
    // A displacement of 0 falls back to the running offset. Without displacements, lengths 10 and
    // 5 give offsets 1 and 11 and need a record length of 16.
    f.offset = displacement != 0 ? displacement : next_offset;
    // Offset 0 would overlap the deletion flag.
    if (f.offset == 0 || std::uint64_t{f.offset} + f.length > record_length_) {
      Fail("field " + f.name + " lies outside the record");
    }
    next_offset = f.offset + f.length;
    sum += f.length;
    fields.push_back(std::move(f));
  }
  // Lengths plus the 1-byte flag must equal the stated record length exactly.
  if (sum + 1 != record_length_) {
    Fail("the record length " + std::to_string(record_length_) + " does not match its fields (" +
         std::to_string(sum + 1) + " bytes with the deletion flag)");
  }
  // A missing end-of-file marker (0x1A) is fine; missing records are not.
  if (std::uint64_t{header_length_} + std::uint64_t{count} * record_length_ > size_) {
    Fail("the file is truncated");
  }
  // Record indexes are int32, so larger counts cannot be addressed.
  if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    Fail("the record count " + std::to_string(count) + " is out of range");
  }
  record_count_ = static_cast<std::int32_t>(count);
}

int DbfTable::FieldIndex(std::string_view field_name) const {
  const auto& fields = layout_->fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (SameName(fields[i].name, field_name)) return static_cast<int>(i);
  }
  return -1;
}

const DbfField& DbfTable::Field(std::string_view field_name) const {
  const int i = FieldIndex(field_name);
  if (i < 0) throw QxError("Table " + name() + " has no field " + std::string(field_name));
  return layout_->fields[static_cast<std::size_t>(i)];
}

DbfRecord DbfTable::ReadRecord(std::int32_t index) const {
  if (index < 0 || index >= record_count_) Fail("record " + std::to_string(index) + " does not exist");
  // Computed in 64 bits; ReadAt checks it against the file again, in case the file has shrunk.
  const std::uint64_t at =
      header_length_ + static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(record_length_);
  return DbfRecord(layout_, ReadAt(at, record_length_));
}

std::int32_t DbfTable::NextLiveRecord(std::int32_t from) const {
  // Blocks that start at one record and double up to about 64 KiB: a live
  // first record costs one record's read, a long run of deleted ones few
  // reads.
  const std::int32_t largest = std::max<std::int32_t>(1, 65536 / record_length_);
  std::int32_t block_records = 1;
  // A negative from starts at 0; a from at or past the end returns RecordCount() without reading.
  for (std::int32_t index = std::max<std::int32_t>(from, 0); index < record_count_;) {
    const std::int32_t count = std::min(block_records, record_count_ - index);
    const std::uint64_t at = header_length_ + static_cast<std::uint64_t>(index) * record_length_;
    const std::string block = ReadAt(at, static_cast<std::size_t>(count) * record_length_);
    for (std::int32_t i = 0; i < count; ++i) {
      // Only byte 0 of each record, the deletion flag, is tested.
      if (block[static_cast<std::size_t>(i) * record_length_] != '*') return index + i;
    }
    index += count;
    block_records = std::min(largest, block_records * 2);
  }
  return record_count_;
}

}  // namespace qx
