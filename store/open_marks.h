#pragma once
// The live marks of open declarations: which terminals have which
// declaration of a working folder open right now.
//
// A mark is an exclusive byte-range lock on the folder's EMUSO.lck (an empty
// file; nothing is ever written into it), held by the open file of the
// program that has the declaration open. The system lets such a lock go
// when the program closes the file, ends or dies, so a mark can never
// outlive its program (a scratch table or a row written somewhere would).
// Open-file-description locks (runtime/table/internal/files.h): two programs,
// or two handles of one program, exclude each other.
//
// Bytes of EMUSO.lck (none is written; they name locks):
//   kFolderBase + t                   terminal t (0 to 99) has a declaration
//                                     of this folder open
//   kDeclarationBase + slot * 128 + t terminal t has the declaration whose
//                                     key (CPF + ATV_EXTER) hashes to slot
// slot is the key's FNV-1a hash modulo 2^40: two keys sharing a slot would
// only make a warning name a terminal that has the other declaration open.
//
// Invariants:
//   (1) a terminal holds at most one declaration mark per folder, and holds
//       its folder byte exactly while it holds a declaration mark there;
//   (2) asking who holds a mark never waits and never takes a lock for longer
//       than the question lasts;
//   (3) a mark that cannot be taken (no room for EMUSO.lck, a folder that
//       cannot be written, a second program with the same terminal number)
//       leaves the declaration open without one: the mark only warns.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "runtime/base/status.h"
#include "runtime/table/internal/files.h"

namespace zep {

constexpr std::uint64_t kFolderBase = 0x100;
constexpr std::uint64_t kDeclarationBase = 0x10000;

// The marks' file of a folder: folder (with its trailing "/") + "EMUSO.lck".
std::string marks_path(std::string_view folder);

// Terminal numbers, "00" to "99", in ascending order.
using Terminals = std::vector<std::string>;

// This program's mark of one open declaration; let go when dropped.
class DeclarationMark {
 public:
  DeclarationMark() = default;
  DeclarationMark(DeclarationMark&&) = default;
  DeclarationMark& operator=(DeclarationMark&&) = default;
  ~DeclarationMark() = default;

  // Marks `key` (CPF + ATV_EXTER, 12 characters) of `folder` (OS path with
  // its trailing "/") as open at terminal `nusu`. An empty mark, and the
  // reason, when it could not be taken (invariant 3).
  static runtime::Result<DeclarationMark> take(runtime::table::Files& files, const std::string& folder,
                                               std::string_view key, std::string_view nusu);
  bool held() const { return file_ != nullptr; }
  const std::string& key() const { return key_; }
  // Lets the mark go now (closing the file releases its locks).
  void release() { file_.reset(); }

 private:
  std::unique_ptr<runtime::table::File> file_;
  std::string key_;
};

// The terminals other than `nusu` that have the declaration of `cpf` at
// `location` (" " Brazil, "X" abroad, "" either) of `folder` (OS path with
// its "/") open. Empty when the folder has no marks' file.
runtime::Result<Terminals> terminals_with_declaration(runtime::table::Files& files, const std::string& folder,
                                                      std::string_view cpf, std::string_view location,
                                                      std::string_view nusu);
// The same for the working folder and this terminal (LOCARQ, NUSU).
runtime::Result<Terminals> other_terminals_with(Context& ctx, std::string_view cpf, std::string_view location);
// The terminals other than this one with any declaration of `folder` (a
// context path, code page 860, with or without its trailing "/") open.
runtime::Result<Terminals> other_terminals_in_folder(Context& ctx, std::string_view folder);

// "terminal 02", "terminais 02 e 05", "terminais 01, 02 e 05".
std::string terminals_text(const Terminals& terminals);
// "no terminal 02", "nos terminais 02 e 05".
std::string at_terminals_text(const Terminals& terminals);

}  // namespace zep
