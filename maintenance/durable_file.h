#pragma once
// Files other programs read, written so that nobody ever finds half of one:
// the bytes go to a temporary name beside the file, are made durable, and
// only then take the file's name in one rename (the folder synced after it).
// A failure leaves the earlier file as it was and no temporary file behind.
//
// Paths are as the file system takes them (UTF-8, os_path of store/access.h).

#include <string>
#include <string_view>

#include "runtime/base/status.h"
#include "runtime/table/internal/files.h"

namespace zep {

// The temporary name a file is written under before it is renamed.
std::string temporary_name(std::string_view path);

// Writes `bytes` as the whole file `path` (replacing one that exists) in
// the folder `folder`, as described above.
runtime::Status write_durably(runtime::table::Files& files, const std::string& folder, const std::string& path,
                              std::string_view bytes);

// The folder part of a path, without its trailing "/" ("/" for the root).
std::string folder_part(std::string_view path);

}  // namespace zep
