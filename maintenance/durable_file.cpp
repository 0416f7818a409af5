#include "maintenance/durable_file.h"

#include <memory>

#include "declaration/journal.h"

namespace zep {

using runtime::Result;
using runtime::Status;
using runtime::table::File;
using runtime::table::OpenMode;

std::string temporary_name(std::string_view path) { return std::string(path) + ".tmp"; }

std::string folder_part(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

Status write_durably(runtime::table::Files& files, const std::string& folder, const std::string& path,
                     std::string_view bytes) {
  const std::string temporary = temporary_name(path);
  Status st;
  {
    Result<std::unique_ptr<File>> file = files.open(temporary, OpenMode{.write = true, .create = true, .truncate = true});
    if (!file) return file.status();
    st = (*file)->write_at(0, bytes.data(), bytes.size());
    if (st) st = (*file)->sync();
  }
  if (st) st = files.rename(temporary, path);
  if (!st) {
    // The failure told is the one that stopped the write; a temporary file
    // that cannot be removed either is only clutter beside the old file.
    if (files.exists(temporary)) {
      [[maybe_unused]] const Status clutter = files.remove(temporary);
    }
    return st;
  }
  return sync_folder(files, folder);
}

}  // namespace zep
