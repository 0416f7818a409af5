#pragma once
// The machine's files behind the Files interface (see files.h for why the
// locks are open-file-description locks), and the file-system type of a
// folder with the test for a network one.

#include <cstdint>
#include <string>

#include "runtime/base/status.h"
#include "runtime/table/internal/files.h"

namespace runtime::table {

// The f_type magic number statfs reports for the file system holding path
// (NFS 0x6969, SMB 0x517B, CIFS 0xFF534D42, ...).
Result<std::uint64_t> filesystem_magic(const std::string& path);
// Whether a magic number is a network file system's: NFS, SMB/CIFS, 9p, FUSE
// (sshfs and the like), AFS... (the network-drive test and the file views,
// which such systems do not keep in step, ask).
bool is_network_filesystem(std::uint64_t magic);

}  // namespace runtime::table
