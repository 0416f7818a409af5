/*
 * Takes and queries the byte-range lock marks on a folder's EMUSO.lck. DeclarationMark::take opens
 * the file for writing and keeps two exclusive one-byte locks for as long as the mark keeps the
 * file: the folder byte and the declaration byte of its terminal. The query functions open the
 * file read-only and probe those bytes with shared locks through add_holders, letting each probe
 * go at once and collecting two-digit terminal numbers. terminals_text and at_terminals_text turn
 * such a list into Portuguese text.
 */
#include "store/open_marks.h"

#include <algorithm>

#include "runtime/table/table.h"
#include "store/access.h"

namespace zep {

using runtime::Result;
using runtime::Status;
using runtime::table::File;
using runtime::table::Files;
using runtime::table::LockKind;

namespace {

constexpr std::uint64_t kTerminals = 100;
// Each slot spans 128 bytes, of which terminals 0 to 99 use the first 100, so the slots of two
// keys never overlap.
constexpr std::uint64_t kSlotBytes = 128;
constexpr std::uint64_t kSlots = std::uint64_t{1} << 40;

// FNV-1a over the key's bytes, each taken as unsigned so the sign of char does not change the
// hash, reduced to a slot in [0, 2^40).
std::uint64_t slot_of(std::string_view key) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h % kSlots;
}

// The first byte of the key's slot, to which take and add_holders add the terminal number; slot 3
// gives kDeclarationBase + 384.
std::uint64_t declaration_byte(std::string_view key) { return kDeclarationBase + slot_of(key) * kSlotBytes; }

// The terminal's number, 0 to 99; -1 for anything else.
int terminal_number(std::string_view nusu) {
  // Accepts one or two decimal digits: "5" and "05" both give 5, while "", "100" or "5a" give -1.
  if (nusu.empty() || nusu.size() > 2) return -1;
  int n = 0;
  for (const char c : nusu) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Expects t below 100: 7 gives "07" and 42 gives "42".
std::string two_digits(std::uint64_t t) {
  return std::string{static_cast<char>('0' + t / 10), static_cast<char>('0' + t % 10)};
}

// Adds to `out` the terminals but `self` whose byte in [base, base + 100) is
// held (invariant 2: each probe is let go at once).
Status add_holders(File& file, std::uint64_t base, int self, Terminals& out) {
  // One shared probe of all 100 bytes. If it is granted, no terminal holds an exclusive mark
  // there, and the byte-by-byte scan is skipped.
  Result<bool> all_free = file.try_lock(base, kTerminals, LockKind::kShared);
  if (!all_free) return all_free.status();
  if (*all_free) return file.unlock(base, kTerminals);
  for (std::uint64_t t = 0; t < kTerminals; ++t) {
    // The caller's own mark sits on another open of the file and would show as held, so its
    // terminal is skipped.
    if (static_cast<int>(t) == self) continue;
    Result<bool> free = file.try_lock(base + t, 1, LockKind::kShared);
    if (!free) return free.status();
    // A refused shared lock means some handle holds the byte exclusively. Terminals are appended
    // in ascending order of t.
    if (!*free) {
      out.push_back(two_digits(t));
      continue;
    }
    if (Status st = file.unlock(base + t, 1); !st) return st;
  }
  return Status::ok();
}

// The folder's marks' file opened for the questions; null when it has none.
Result<std::unique_ptr<File>> open_for_questions(Files& files, const std::string& folder) {
  const std::string path = marks_path(folder);
  // A folder with no marks' file has no open declarations. The file is not created just to answer
  // the question.
  if (!files.exists(path)) return std::unique_ptr<File>();
  return files.open(path, {.write = false, .create = false, .truncate = false});
}

std::string with_slash(std::string folder) {
  // "dados" becomes "dados/" and "dados/" stays as it is; an empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

void sort_unique(Terminals& t) {
  // Needed after the two passes over the " " and "X" keys, which may each add the same terminal.
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
}

}  // namespace

std::string marks_path(std::string_view folder) { return std::string(folder) + "EMUSO.lck"; }

Result<DeclarationMark> DeclarationMark::take(Files& files, const std::string& folder, std::string_view key,
                                              std::string_view nusu) {
  const int t = terminal_number(nusu);
  if (t < 0) return Status::invalid("terminal number " + std::string(nusu));
  // Opened for writing, created when missing and never truncated, so an existing file keeps the
  // locks other programs hold on it.
  Result<std::unique_ptr<File>> file = files.open(marks_path(folder), {.write = true, .create = true, .truncate = false});
  if (!file) return file.status();
  const auto take_byte = [&](std::uint64_t offset) -> Status {
    // Never waits: a byte already held elsewhere answers false, which becomes a kLocked status
    // naming the terminal.
    Result<bool> mine = (*file)->try_lock(offset, 1, LockKind::kExclusive);
    if (!mine) return mine.status();
    if (!*mine) return Status::locked(marks_path(folder) + ": terminal " + std::string(nusu) + " is marked by another program");
    return Status::ok();
  };
  // The folder byte is taken first. On any failure the function returns, and the opened file is
  // dropped with it; closing the file lets go of any byte already taken.
  if (Status st = take_byte(kFolderBase + static_cast<std::uint64_t>(t)); !st) return st;
  if (Status st = take_byte(declaration_byte(key) + static_cast<std::uint64_t>(t)); !st) return st;
  DeclarationMark mark;
  // From here the mark owns the file, and its locks last until release() or destruction.
  mark.file_ = std::move(*file);
  mark.key_ = std::string(key);
  return mark;
}

Result<Terminals> terminals_with_declaration(Files& files, const std::string& folder, std::string_view cpf,
                                             std::string_view location, std::string_view nusu) {
  Result<std::unique_ptr<File>> file = open_for_questions(files, folder);
  if (!file) return file.status();
  Terminals out;
  if (!*file) return out;
  const int self = terminal_number(nusu);
  // Each key is cpf plus the location character, the same form that take receives. Location ""
  // scans both keys; any other value matches neither and yields an empty list.
  for (const std::string_view where : {std::string_view(" "), std::string_view("X")}) {
    if (!location.empty() && location != where) continue;
    const std::string key = std::string(cpf) + std::string(where);
    if (Status st = add_holders(**file, declaration_byte(key), self, out); !st) return st;
  }
  sort_unique(out);
  return out;
}

Result<Terminals> other_terminals_with(Context& ctx, std::string_view cpf, std::string_view location) {
  return terminals_with_declaration(ctx.engine.files(), os_path(ctx.folders.LOCARQ), cpf, location,
                                    ctx.folders.NUSU);
}

Result<Terminals> other_terminals_in_folder(Context& ctx, std::string_view folder) {
  Result<std::unique_ptr<File>> file = open_for_questions(ctx.engine.files(), with_slash(os_path(folder)));
  if (!file) return file.status();
  Terminals out;
  if (!*file) return out;
  // A single scan of the folder bytes already yields ascending order, so no sort is needed. An
  // invalid NUSU gives -1, and no terminal is skipped.
  if (Status st = add_holders(**file, kFolderBase, terminal_number(ctx.folders.NUSU), out); !st) return st;
  return out;
}

std::string terminals_text(const Terminals& terminals) {
  if (terminals.empty()) return {};
  if (terminals.size() == 1) return "terminal " + terminals.front();
  std::string out = "terminais ";
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    // The last name gets " e " and earlier ones ", ", so three terminals give "terminais 01, 02 e
    // 05".
    if (i > 0) out += i + 1 == terminals.size() ? " e " : ", ";
    out += terminals[i];
  }
  return out;
}

std::string at_terminals_text(const Terminals& terminals) {
  if (terminals.empty()) return {};
  // The article agrees in number with the list: "no" for one terminal, "nos" for more.
  return (terminals.size() == 1 ? "no " : "nos ") + terminals_text(terminals);
}

}  // namespace zep
