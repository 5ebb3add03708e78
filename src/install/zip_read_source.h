#pragma once
// The archive file as libzip reads it, on systems with pread: one read
// buffer of its own, filled by positioned reads. libzip seeks before every
// read; through the C library's stream each of those seeks was a system
// call, four per entry of an update of thousands of files.
#include <zip.h>

#include <filesystem>

namespace qx {

// A read-only, seekable source over `file`, or null with `error` set.
zip_source_t* ZipReadSourceCreate(const std::filesystem::path& file, zip_error_t& error);

}  // namespace qx
