#include "core/version_resource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/path_text.h"
#include "platform/utf8.h"

namespace qx {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Whether `len` bytes from `off` lie inside `b`; written so that no sum can
// wrap around, whatever the file claims.
bool Has(Bytes b, std::uint64_t off, std::uint64_t len) {
  return off <= b.size() && len <= b.size() - off;
}

// Little-endian reads; the caller has checked the range with Has().
std::uint16_t U16(Bytes b, std::size_t off) {
  return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}
std::uint32_t U32(Bytes b, std::size_t off) {
  return static_cast<std::uint32_t>(U16(b, off)) | (static_cast<std::uint32_t>(U16(b, off + 2)) << 16);
}
std::uint64_t U64(Bytes b, std::size_t off) {
  return static_cast<std::uint64_t>(U32(b, off)) | (static_cast<std::uint64_t>(U32(b, off + 4)) << 32);
}

// `len` bytes from `off`, or an empty span when they are not all there.
Bytes Sub(Bytes b, std::uint64_t off, std::uint64_t len) {
  if (!Has(b, off, len)) return {};
  return b.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(len));
}

// Where the walk reads its bytes: a whole file already in memory, or a file
// on disk read piece by piece. An executable is megabytes and the walk visits
// a few kilobytes of it (the headers, the tables it follows, the blob), so a
// file is never read whole: the utility reads its own executable at every
// start and the POS executable at every check.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // `len` bytes from `off`; empty when they are not all there.
  virtual Bytes Read(std::uint64_t off, std::uint64_t len) = 0;

  bool Has(std::uint64_t off, std::uint64_t len) const {
    return off <= size() && len <= size() - off;
  }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(Bytes file) : file_(file) {}
  std::uint64_t size() const override { return file_.size(); }
  Bytes Read(std::uint64_t off, std::uint64_t len) override { return Sub(file_, off, len); }

 private:
  Bytes file_;
};

class FileSource final : public ByteSource {
 public:
  FileSource(std::ifstream& in, std::uint64_t size) : in_(in), size_(size) {}
  std::uint64_t size() const override { return size_; }

  Bytes Read(std::uint64_t off, std::uint64_t len) override {
    if (len == 0 || !Has(off, len)) return {};
    // Each piece lives as long as the source, so the spans handed out stay
    // valid through the walk.
    auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(len));
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(off));
    in_.read(reinterpret_cast<char*>(piece.get()), static_cast<std::streamsize>(len));
    // The file may have shrunk since its size was taken.
    if (!in_ || static_cast<std::uint64_t>(in_.gcount()) != len) return {};
    pieces_.push_back(std::move(piece));
    return {pieces_.back().get(), static_cast<std::size_t>(len)};
  }

 private:
  std::ifstream& in_;
  std::uint64_t size_;
  std::vector<std::unique_ptr<std::uint8_t[]>> pieces_;
};

// A stretch of a source: a PE section's data from some address on.
struct Window {
  ByteSource* source = nullptr;
  std::uint64_t off = 0;
  std::uint64_t len = 0;

  bool Has(std::uint64_t at, std::uint64_t n) const { return at <= len && n <= len - at; }
  // `n` bytes from `at` inside the window; empty when they are not all there.
  Bytes Get(std::uint64_t at, std::uint64_t n) const {
    return source != nullptr && Has(at, n) ? source->Read(off + at, n) : Bytes{};
  }
};

// ---------------------------------------------------------------------------
// PE images

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kVsVersionInfoId = 1;
constexpr std::uint32_t kLangNeutral = 0;
constexpr std::uint32_t kLangEnglishUs = 0x0409;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;

struct Section {
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0;
  std::uint32_t raw_size = 0;
  std::uint32_t raw_pointer = 0;
};

class PeImage {
 public:
  // Reads the headers; false when `file` is not a PE image we can walk.
  bool Open(ByteSource& file) {
    file_ = &file;
    const Bytes dos = file.Read(0, 0x40);
    if (dos.empty() || dos[0] != 'M' || dos[1] != 'Z') return false;
    const std::uint64_t pe = U32(dos, 0x3C);
    const Bytes coff = file.Read(pe, 4 + 20);
    if (coff.empty() || U32(coff, 0) != 0x00004550u) return false;
    const std::uint16_t section_count = U16(coff, 4 + 2);
    const std::uint16_t optional_size = U16(coff, 4 + 16);
    const std::uint64_t opt_at = pe + 4 + 20;
    if (optional_size < 2) return false;
    const Bytes opt = file.Read(opt_at, optional_size);
    if (opt.empty()) return false;

    std::size_t dirs = 0;  // offset of the data directories in the optional header
    const std::uint16_t magic = U16(opt, 0);
    if (magic == 0x10B) dirs = 96;        // PE32
    else if (magic == 0x20B) dirs = 112;  // PE32+
    else return false;
    if (optional_size < dirs) return false;
    const std::uint32_t dir_count = U32(opt, dirs - 4);
    // The resource table is directory 2; it must lie inside the header.
    constexpr std::size_t kResourceDir = 2;
    if (dir_count <= kResourceDir || optional_size < dirs + (kResourceDir + 1) * 8) return false;
    resource_rva_ = U32(opt, dirs + kResourceDir * 8);
    if (resource_rva_ == 0) return false;

    const std::uint64_t table_at = opt_at + optional_size;
    const std::uint64_t table_size = std::uint64_t{section_count} * 40;
    if (!file.Has(table_at, table_size)) return false;
    const Bytes table = file.Read(table_at, table_size);
    if (table.size() != table_size) return false;
    sections_.reserve(section_count);
    for (std::size_t i = 0; i < section_count; ++i) {
      const std::size_t s = i * 40;
      sections_.push_back({U32(table, s + 12), U32(table, s + 8), U32(table, s + 16), U32(table, s + 20)});
    }
    return true;
  }

  std::uint32_t resource_rva() const { return resource_rva_; }

  // The file bytes from `rva` to the end of the section's data on disk (or
  // of the file, when it is cut short); empty when no section holds it.
  Window Map(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      const std::uint32_t span = s.virtual_size != 0 ? s.virtual_size : s.raw_size;
      if (rva < s.virtual_address || rva - s.virtual_address >= span) continue;
      const std::uint32_t delta = rva - s.virtual_address;
      if (delta >= s.raw_size) return {};  // zero-filled in memory, nothing on disk
      const std::uint64_t off = std::uint64_t{s.raw_pointer} + delta;
      if (off >= file_->size()) return {};
      const std::uint64_t avail = std::min<std::uint64_t>(s.raw_size - delta, file_->size() - off);
      return {file_, off, avail};
    }
    return {};
  }

 private:
  ByteSource* file_ = nullptr;
  std::uint32_t resource_rva_ = 0;
  std::vector<Section> sections_;
};

struct DirEntry {
  std::uint32_t name = 0;    // an id, or a name offset with the top bit set
  std::uint32_t target = 0;  // a subdirectory (top bit set) or a data entry
};

// The entries of the resource directory at `off`, named ones first as the
// format keeps them; nullopt when the table runs out of the section.
std::optional<std::vector<DirEntry>> DirEntries(const Window& rsrc, std::uint32_t off) {
  const Bytes head = rsrc.Get(off, 16);
  if (head.empty()) return std::nullopt;
  const std::uint64_t count = std::uint64_t{U16(head, 12)} + U16(head, 14);
  if (!rsrc.Has(std::uint64_t{off} + 16, count * 8)) return std::nullopt;
  std::vector<DirEntry> out;
  if (count == 0) return out;
  const Bytes table = rsrc.Get(std::uint64_t{off} + 16, count * 8);
  if (table.empty()) return std::nullopt;
  out.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < count; ++i) out.push_back({U32(table, i * 8), U32(table, i * 8 + 4)});
  return out;
}

const DirEntry* FindId(const std::vector<DirEntry>& entries, std::uint32_t id) {
  for (const DirEntry& e : entries) {
    if (e.name == id) return &e;  // a named entry has the top bit set and never matches
  }
  return nullptr;
}

// The subdirectory an entry leads to; nullopt when it leads to data instead.
std::optional<std::uint32_t> Subdirectory(const DirEntry& e) {
  if ((e.target & kSubdirectoryBit) == 0) return std::nullopt;
  return e.target & ~kSubdirectoryBit;
}

Bytes PeVersionInfo(ByteSource& file) {
  PeImage pe;
  if (!pe.Open(file)) return {};
  const Window rsrc = pe.Map(pe.resource_rva());

  // Exactly three levels: type, name, language. Walking a fixed depth means
  // a directory that points back at itself cannot make us loop.
  const auto types = DirEntries(rsrc, 0);
  if (!types) return {};
  const DirEntry* type = FindId(*types, kRtVersion);
  if (type == nullptr) return {};
  const auto names_at = Subdirectory(*type);
  if (!names_at) return {};

  // The system asks for the resource with id 1; a file that names its only
  // version resource otherwise still has one.
  const auto names = DirEntries(rsrc, *names_at);
  if (!names || names->empty()) return {};
  const DirEntry* name = FindId(*names, kVsVersionInfoId);
  if (name == nullptr) name = &names->front();
  const auto langs_at = Subdirectory(*name);
  if (!langs_at) return {};

  // Language: neutral, then English (United States), then the first there is.
  const auto langs = DirEntries(rsrc, *langs_at);
  if (!langs || langs->empty()) return {};
  const DirEntry* lang = FindId(*langs, kLangNeutral);
  if (lang == nullptr) lang = FindId(*langs, kLangEnglishUs);
  if (lang == nullptr) lang = &langs->front();
  if (Subdirectory(*lang)) return {};

  const Bytes data_entry = rsrc.Get(lang->target, 16);
  if (data_entry.empty()) return {};
  const std::uint32_t data_rva = U32(data_entry, 0);
  const std::uint32_t data_size = U32(data_entry, 4);
  // A size that runs past the section's data is not believed.
  return pe.Map(data_rva).Get(0, data_size);
}

// ---------------------------------------------------------------------------
// ELF files: our own build keeps the blob in a section of its own.

constexpr std::string_view kElfSectionName = ".qxversion";
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint32_t kShnXindex = 0xFFFF;

struct ElfSection {
  std::uint32_t name = 0;
  std::uint32_t type = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint32_t link = 0;
};

Bytes ElfVersionInfo(ByteSource& file) {
  const Bytes ident = file.Read(0, 16);
  if (ident.empty() || ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F') {
    return {};
  }
  const bool is64 = ident[4] == 2;
  if ((ident[4] != 1 && !is64) || ident[5] != 1) return {};  // little-endian only
  const Bytes eh = file.Read(0, is64 ? 64 : 52);
  if (eh.empty()) return {};

  const std::uint64_t shoff = is64 ? U64(eh, 0x28) : U32(eh, 0x20);
  const std::uint16_t entsize = U16(eh, is64 ? 0x3A : 0x2E);
  std::uint64_t count = U16(eh, is64 ? 0x3C : 0x30);
  std::uint32_t strndx = U16(eh, is64 ? 0x3E : 0x32);
  const std::uint16_t min_entsize = is64 ? 64 : 40;
  if (shoff == 0 || entsize < min_entsize) return {};

  const auto parse = [&](Bytes h) {
    ElfSection s;
    s.name = U32(h, 0);
    s.type = U32(h, 4);
    s.offset = is64 ? U64(h, 24) : U32(h, 16);
    s.size = is64 ? U64(h, 32) : U32(h, 20);
    s.link = U32(h, is64 ? 40 : 24);
    return s;
  };

  // Very large section counts and string-table indices live in section 0.
  if (count == 0 || strndx == kShnXindex) {
    const Bytes first = file.Read(shoff, min_entsize);
    if (first.empty()) return {};
    const ElfSection s0 = parse(first);
    if (count == 0) count = s0.size;
    if (strndx == kShnXindex) strndx = s0.link;
  }
  if (shoff > file.size() || count > (file.size() - shoff) / entsize || strndx >= count) return {};

  // The whole table at once: it fits the file, as just checked.
  const Bytes table = file.Read(shoff, count * entsize);
  if (table.empty()) return {};
  const auto header = [&](std::uint64_t i) {
    return parse(table.subspan(static_cast<std::size_t>(i * entsize), min_entsize));
  };

  const ElfSection names = header(strndx);
  if (names.type == kShtNobits) return {};
  const Bytes strtab = file.Read(names.offset, names.size);

  for (std::uint64_t i = 0; i < count; ++i) {
    const ElfSection s = header(i);
    if (s.type == kShtNobits) continue;
    const Bytes name = Sub(strtab, s.name, kElfSectionName.size() + 1);
    if (name.empty() || name[kElfSectionName.size()] != 0 ||
        !std::equal(kElfSectionName.begin(), kElfSectionName.end(), name.begin())) {
      continue;
    }
    return file.Read(s.offset, s.size);
  }
  return {};
}

// ---------------------------------------------------------------------------
// The VS_VERSIONINFO tree: each node is wLength, wValueLength, wType, a
// NUL-terminated UTF-16 key, the value and the children, each of the last
// two starting on a 32-bit boundary of the blob.

struct Node {
  std::size_t end = 0;  // one past the node's last byte
  std::size_t key = 0;
  std::size_t key_units = 0;
  std::uint16_t value_length = 0;
  std::size_t value = 0;
  std::size_t children = 0;
};

constexpr std::size_t Align4(std::size_t x) { return (x + 3) & ~std::size_t{3}; }

// The node at `begin`, which must end within `limit` (its parent's end).
std::optional<Node> ReadNode(Bytes info, std::size_t begin, std::size_t limit) {
  if (begin > limit || limit - begin < 6) return std::nullopt;
  const std::uint16_t length = U16(info, begin);
  if (length < 6 || length > limit - begin) return std::nullopt;
  Node n;
  n.end = begin + length;
  n.value_length = U16(info, begin + 2);
  const bool text = U16(info, begin + 4) != 0;
  n.key = begin + 6;
  std::size_t p = n.key;
  while (p + 2 <= n.end && U16(info, p) != 0) p += 2;
  if (p + 2 > n.end) return std::nullopt;  // key without its terminator
  n.key_units = (p - n.key) / 2;
  n.value = std::min(Align4(p + 2), n.end);
  const std::size_t value_bytes = text ? std::size_t{n.value_length} * 2 : n.value_length;
  n.children = std::min(Align4(n.value + value_bytes), n.end);
  return n;
}

bool KeyIs(Bytes info, const Node& n, std::string_view key) {
  if (n.key_units != key.size()) return false;
  const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const unsigned unit = U16(info, n.key + 2 * i);
    if (unit >= 0x80 || lower(unit) != lower(static_cast<unsigned char>(key[i]))) return false;
  }
  return true;
}

// The first child of `parent` named `key`. Each step moves on by at least
// eight bytes and stays inside the parent, so the walk always ends; a child
// whose length is broken ends the search, since nothing after it can be
// located.
std::optional<Node> FindChild(Bytes info, const Node& parent, std::string_view key) {
  std::size_t pos = parent.children;
  while (pos < parent.end) {
    const auto child = ReadNode(info, pos, parent.end);
    if (!child) return std::nullopt;
    if (KeyIs(info, *child, key)) return child;
    pos = Align4(child->end);
  }
  return std::nullopt;
}

bool IsBlankOrControl(char16_t c) { return c <= 0x20; }

Bytes FindVersionInfo(ByteSource& file) {
  if (const Bytes pe = PeVersionInfo(file); !pe.empty()) return pe;
  return ElfVersionInfo(file);
}

}  // namespace

std::span<const std::uint8_t> FindVersionInfo(std::span<const std::uint8_t> file) {
  MemorySource source(file);
  return FindVersionInfo(source);
}

std::string FileVersionOfVersionInfo(std::span<const std::uint8_t> info) {
  // The same path the system's lookup takes: \StringFileInfo\040904E4\FileVersion.
  const auto root = ReadNode(info, 0, info.size());
  if (!root) return {};
  const auto file_info = FindChild(info, *root, "StringFileInfo");
  if (!file_info) return {};
  const auto table = FindChild(info, *file_info, "040904E4");
  if (!table) return {};
  const auto entry = FindChild(info, *table, "FileVersion");
  if (!entry || entry->value_length == 0) return {};

  // The value is read as the system's callers read it, up to its NUL, but
  // never past the end of its own node.
  std::u16string text;
  for (std::size_t p = entry->value; p + 2 <= entry->end; p += 2) {
    const char16_t c = U16(info, p);
    if (c == 0) break;
    text.push_back(c);
  }
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlankOrControl);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankOrControl).base();
  if (first >= last) return {};
  return Utf16ToUtf8(std::u16string(first, last));
}

std::string FileVersionOfImage(std::span<const std::uint8_t> file) {
  return FileVersionOfVersionInfo(FindVersionInfo(file));
}

std::string FileVersionOfFile(const std::string& host_path) {
  // The path is UTF-8 (on Windows a plain string would be read in the ANSI
  // code page, and a POS folder named beyond it would not be found).
  const std::filesystem::path path = PathFromUtf8(host_path);
  // Only regular files: a device or a pipe could block or never end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || ec) return {};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kVersionFileSizeCap) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  FileSource source(in, size);
  return FileVersionOfVersionInfo(FindVersionInfo(source));
}

}  // namespace qx
