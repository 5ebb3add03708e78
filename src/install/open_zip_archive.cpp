#include "install/open_zip_archive.h"

#ifndef _WIN32
#include "install/zip_read_source.h"
#endif

namespace qx {

zip_t* OpenZipArchive(const std::filesystem::path& file, zip_error_t& error) {
  // On Windows through the file's wide name: libzip would take a narrow one
  // in the code page.
#ifdef _WIN32
  zip_source_t* source = zip_source_win32w_create(file.c_str(), 0, 0, &error);
#else
  zip_source_t* source = ZipReadSourceCreate(file, error);
#endif
  if (source == nullptr) return nullptr;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) zip_source_free(source);
  return archive;
}

}  // namespace qx
