/*
 * Turns table numbers and file names into calls on the store's mechanism and answers true or
 * false; answer decides which failures are told and which still count as opened. ABERTURA
 * dispatches by number, and its default branch closes everything and reopens the auxiliary set.
 * CORRECAO probes ZEP309 for a numeric I8_4 and passes an old layout to CORRIGE. CORRIGE copies
 * the table into ACERTO, renames that over the old file and rebuilds the index.
 */
#include "store/ROTIRUR.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/diagnostics.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/report.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Status;
using runtime::table::Engine;
using runtime::table::FieldType;
using runtime::table::WorkArea;

// The scratch tables' work areas, 11 to 18 (PRA_1 ... PRA_6 and two spare).
constexpr int kFirstScratchArea = number(Table::kPra1);
constexpr int kLastScratchArea = kFirstScratchArea + 7;

// Equal length and equal after toupper byte by byte, so "Zep609.CDX" and "ZEP609.cdx" match.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool ends_with_nocase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && same_name(text.substr(text.size() - end.size()), end);
}

bool is_empty_file(const std::string& os) {
  std::error_code ec;
  return fs::is_regular_file(os, ec) && fs::file_size(os, ec) == 0 && !ec;
}

// An opening's answer as its Part gives it: a table held elsewhere is false
// without a word, a missing table without a layout is told and counts as
// opened, anything else is told and is false.
bool answer(Context& ctx, const StoreStatus& s) {
  if (s) return true;
  tell_user(ctx, s);
  // Only kNoLayout turns a failure into true, so callers go on without a table the program cannot
  // create.
  return s.action() == StoreAction::kNoLayout;
}

bool open_help(Context& ctx) {
  const TableLayout& help = layout_of(Table::kHelpatxt);
  const std::string stem = normalise(ctx.folders.ARQDEF + help.base);
  // Both files must be in the definitions folder; otherwise it returns false before any store
  // call, so nothing is shown or created.
  if (!existing_file(stem + ".dbf") || !existing_file(stem + ".dbt")) return false;
  return answer(ctx, open_layout(ctx, help, false));
}

// The auxiliary set: look-up lists and the terminal's folder lists.
bool open_auxiliary_set(Context& ctx, bool repair) {
  Engine& engine = ctx.engine;
  // Every open area is closed, so the default branch of ABERTURA discards whatever the caller had
  // open.
  close_all_tables(ctx);
  if (repair) CORRECAO(ctx);
  // The && chain stops at the first failure and the later tables stay closed; a missing CODABENS
  // still lets it go on.
  bool ok = answer(ctx, open_layout(ctx, layout_of(Table::kCodabens), false)) &&
            answer(ctx, open_layout(ctx, layout_of(Table::kAuxabens), false)) &&
            answer(ctx, open_layout(ctx, layout_of(Table::kAuxcaixa), false)) &&
            answer(ctx, open_folder_list(ctx, Table::kDiret, false)) &&
            answer(ctx, open_folder_list(ctx, Table::kDirar, false));
  close_message_window(ctx);
  engine.set_hide_deleted(true);
  return ok;
}

// The first index key of a table's layout.
std::string first_key(Table table) { return layout_of(table).indexes[0].key; }

}  // namespace

bool ABERTURA(Context& ctx, int number, bool exclusive) {
  CallFrame frame(ctx, "ABERTURA", __LINE__, __FILE__);
  const auto table = static_cast<Table>(number);
  // The exclusive flag reaches only the declaration tables and DIRAR; the definition tables open
  // shared whatever the caller asks.
  switch (table) {
    case Table::kZep109: case Table::kZep209: case Table::kZep309: case Table::kZep409:
    case Table::kZep509: case Table::kZep609: case Table::kZep909:
      return answer(ctx, open_layout(ctx, layout_of(table), exclusive));
    case Table::kDirar:
      return answer(ctx, open_folder_list(ctx, table, exclusive));
    case Table::kPrints: case Table::kConfig: case Table::kDefine: case Table::kStatus:
    case Table::kCores: case Table::kConfimp: case Table::kTabpais:
      return answer(ctx, open_layout(ctx, layout_of(table), false));
    case Table::kHelpatxt:
      return open_help(ctx);
    default:
      // Number 0 repairs ZEP309 first; any other unlisted number only reopens the set.
      return open_auxiliary_set(ctx, number == 0);
  }
}

bool ABERTURA(Context& ctx, Table table, bool exclusive) { return ABERTURA(ctx, number(table), exclusive); }

bool open_alone(Context& ctx, Table table) {
  const bool folder_list = table == Table::kDirar || table == Table::kDiret;
  return answer(ctx, folder_list ? open_folder_list(ctx, table, false) : open_layout(ctx, layout_of(table), false));
}

bool ABREARQ(Context& ctx, int area_number, bool exclusive, std::string_view name, std::string_view key1,
             std::string_view key2, std::optional<std::string_view> name2, std::string_view key3,
             std::string_view name3) {
  CallFrame frame(ctx, "ABREARQ", __LINE__, __FILE__);
  OpenRequest r;
  r.area = area_number;
  r.exclusive = exclusive;
  r.name = name;
  r.key1 = key1;
  r.key2 = key2;
  if (name2) r.name2 = std::string(*name2);
  r.key3 = key3;
  r.name3 = name3;
  return answer(ctx, open_table(ctx, r));
}

bool CRIA(Context& ctx, int number, std::string_view file) {
  CallFrame frame(ctx, "CRIA", __LINE__, __FILE__);
  const StoreStatus s = create_table(ctx, number, std::string(file));
  // Success is read from the status itself, so a kNoLayout failure is told and still returns
  // false, unlike a missing table opened through answer.
  if (!s) tell_user(ctx, s);
  return s.is_ok();
}

bool NETUSE(Context& ctx, const std::string& file, bool exclusive, double seconds) {
  // Only a negative wait is checked; the open itself is tried once, with no wait.
  if (seconds < 0) return false;
  return use_table(ctx, file, exclusive).is_ok();
}

bool REC_LOCK(Context& ctx, double seconds) { return lock_record(ctx, seconds).is_ok(); }
bool FIL_LOCK(Context& ctx, std::optional<double> seconds) { return lock_file(ctx, seconds).is_ok(); }
bool ADD_REC(Context& ctx, double seconds) { return add_record(ctx, seconds).is_ok(); }

void CORRECAO(Context& ctx) {
  CallFrame frame(ctx, "CORRECAO", __LINE__, __FILE__);
  const TableLayout& assets = layout_of(Table::kZep309);
  const bool progress_was = ctx.folders.MOS_MENS;
  // Progress stays off for the check and any conversion; with no early return below, the caller's
  // setting is restored on every path.
  ctx.folders.MOS_MENS = false;
  bool convert = false;
  if (ABREARQ(ctx, assets.number, true, ctx.folders.LOCARQ + assets.base, first_key(Table::kZep309))) {
    WorkArea& area = ctx.engine.area(assets.number);
    if (area.used()) {
      const int i = area.field_index("I8_4");
      // An I8_4 of any other type also counts as the old layout.
      convert = i < 0 || area.fields()[static_cast<std::size_t>(i)].type != FieldType::kNumeric;
      // ZEP309 must be closed before CORRIGE rebuilds it; when closing fails, the conversion is
      // dropped.
      if (StoreStatus s = close_area(ctx, assets.number); !s) {
        tell_user(ctx, s);
        convert = false;
      }
    }
  }
  if (convert) CORRIGE(ctx);
  ctx.folders.MOS_MENS = progress_was;
}

bool CORRIGE(Context& ctx) {
  CallFrame frame(ctx, "CORRIGE", __LINE__, __FILE__);
  Engine& engine = ctx.engine;
  const TableLayout& assets = layout_of(Table::kZep309);
  const int n = assets.number;
  const std::string folder = ctx.folders.LOCARQ;
  // The table is found in any case of its name, so the rename below replaces the file actually on
  // disk.
  const std::optional<std::string> old_table = existing_file(folder + assets.base + ".dbf");
  if (!old_table) return false;
  // The converted copy is built beside the old table under this name.
  const std::string acerto = folder + "ACERTO.dbf";
  // Every failure after ACERTO exists closes area n and deletes the copy, leaving the old table
  // untouched, then tells why.
  auto fail = [&](const StoreStatus& why) {
    if (Status s = engine.area(n).close(); !s) note_failure(ctx, s);
    std::error_code ec;
    fs::remove(os_path(acerto), ec);
    tell_user(ctx, why);
    return false;
  };

  engine.select(n);
  if (StoreStatus s = close_area(ctx, n); !s) {
    tell_user(ctx, s);
    return false;
  }
  if (StoreStatus s = create_table(ctx, n, acerto); !s) {
    tell_user(ctx, s);
    return false;
  }
  if (StoreStatus s = use_table(ctx, acerto, true); !s) return fail(s);
  WorkArea& area = engine.area(n);
  Status s = area.append_from(os_path(*old_table));
  // The close counts as part of the copy, so ACERTO is fully written before it can replace the old
  // file.
  if (s) s = area.close();
  if (!s) return fail({StoreAction::kConvert, *old_table, s});
  // The converted copy takes the old file's place in one step, so ZEP309 is
  // never half written; its index no longer matches and is built again.
  if (Status r = engine.files().rename(os_path(acerto), os_path(*old_table)); !r)
    return fail({StoreAction::kReplace, *old_table, r});
  // The old index no longer matches; deleting it makes the reopening below build one with the
  // first key.
  if (auto cdx = existing_file(stem_of(*old_table) + ".cdx")) {
    if (Status r = engine.files().remove(os_path(*cdx)); !r) {
      tell_user(ctx, {StoreAction::kRemove, *cdx, r});
      return false;
    }
  }
  MENS(ctx);
  // The answer is whether the reopening and its index build worked; area n is closed again either
  // way, so ZEP309 is not left open.
  const bool rebuilt = ABREARQ(ctx, n, true, folder + assets.base, first_key(Table::kZep309));
  if (StoreStatus c = close_area(ctx, n); !c) {
    tell_user(ctx, c);
    return false;
  }
  return rebuilt;
}

void close_all_tables(Context& ctx) {
  if (Status s = ctx.engine.close_all(); !s)
    tell_write_failure(ctx, s, "", runtime::codepage::cp860("Não foi possível gravar ao fechar os arquivos"));
}

void FECHA_PROV(Context& ctx) {
  // A failure in one area is told and the loop goes on, so the remaining areas still close.
  for (int n = kFirstScratchArea; n <= kLastScratchArea; ++n) {
    if (StoreStatus s = close_area(ctx, n); !s) tell_user(ctx, s);
  }
}

void NTX(Context& ctx) {
  // A LOCARQ of only blanks counts as empty.
  const std::string folder = trim(ctx.folders.LOCARQ).empty() ? GETDIR() : trim(ctx.folders.LOCARQ);
  std::error_code ec;
  std::vector<fs::path> empty;
  // Names are gathered first and removed after the walk, so the folder does not change under the
  // iterator; a read error just ends the walk.
  for (fs::directory_iterator it(os_path(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (ends_with_nocase(name, ".cdx") && is_empty_file(it->path().string())) empty.push_back(it->path());
  }
  for (const fs::path& p : empty) fs::remove(p, ec);
}

}  // namespace zep
