#pragma once
// The machine's files behind the Files interface (see files.h for why the
// locks are open-file-description locks), and the file-system type of a
// folder, which the network-drive test needs.

#include <cstdint>
#include <string>

#include "runtime/base/status.h"
#include "runtime/table/internal/files.h"

namespace runtime::table {

// The f_type magic number statfs reports for the file system holding path
// (NFS 0x6969, SMB 0x517B, CIFS 0xFF534D42, ...).
Result<std::uint64_t> filesystem_magic(const std::string& path);

}  // namespace runtime::table
