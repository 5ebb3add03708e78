#pragma once
// Opening an archive for reading, the one way every reader here does it.
#include <zip.h>

#include <filesystem>

namespace qx {

// The archive at `file` opened read-only with libzip's consistency checks
// (each entry's local header must agree with the central directory, and no
// two entries may share data), or null with `error` set. An archive whose
// entries overlap could unpack one stretch of data any number of times.
zip_t* OpenZipArchive(const std::filesystem::path& file, zip_error_t& error);

}  // namespace qx
