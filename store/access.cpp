/*
 * Opens, creates and indexes the program's tables through the runtime table engine, and wraps
 * record locks, table locks and appends with a status-line wait window. open_table does most of
 * the work: it selects and clears the work area, normalises the name, and finds the table on disk
 * with any letter case. When the table is missing it creates it from its layout, opens it shared
 * or exclusive, opens or builds the first .cdx, builds any second and third indexes, and goes to
 * the top in order 1. open_layout and open_folder_list fill an OpenRequest from a TableLayout.
 * Every failure comes back as a StoreStatus that names the action and the file.
 */
#include "store/access.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/diagnostics.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/wait_ui.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Status;
using runtime::StatusCode;
using runtime::codepage::cp860;
using runtime::table::Engine;
using runtime::table::WorkArea;

// The widest text a message window takes: the window ends at column 75.
constexpr std::size_t kMaxMessage = 72;

// Index where the last path component starts: "DADOS/CLI.DBF" gives 6, and a path with no '/'
// gives 0.
std::size_t base_start(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Only the last component is searched, so a dot in a folder name such as "a.b/CLI" does not count
// as an extension.
bool base_has_dot(std::string_view path) { return path.find('.', base_start(path)) != std::string_view::npos; }

// The error_code overload keeps filesystem errors from throwing; an error reads as "not a regular
// file".
bool is_regular(const std::string& os) {
  std::error_code ec;
  return fs::is_regular_file(os, ec);
}

// Case-blind byte comparison using std::toupper on each byte; names of different lengths never
// match.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// True only for an existing regular file of size zero; a failed size query sets ec and yields
// false.
bool is_empty_file(const std::string& os) {
  std::error_code ec;
  return fs::is_regular_file(os, ec) && fs::file_size(os, ec) == 0 && !ec;
}

// A progress note in the message window, shown at once.
void progress(Context& ctx, std::string_view prefix, std::string_view name, std::string_view suffix = {}) {
  MENS(ctx, MessageMode::kKeepOpen, fit_name(cp860(prefix), name, cp860(suffix), kMaxMessage));
  ctx.console.flush();
}

// Builds (or rebuilds) an index file of the open table as its next order.
StoreStatus build_index(Context& ctx, WorkArea& area, std::string_view key, const std::string& stem) {
  // Reuses the index file with whatever letter case it already has on disk, so no second copy
  // differing only in case is made.
  const std::string file = existing_file(stem + ".cdx").value_or(stem + ".cdx");
  if (ctx.folders.MOS_MENS) progress(ctx, "Criando o indice ", stem + ".cdx");
  auto built = area.index_on(key, os_path(file));
  if (built) return {};
  return {StoreAction::kIndex, file, built.status()};
}

// The first index file is missing. It is built with the table held
// exclusively and packed first; then the table is reopened in the mode asked
// for. Another workstation that has the table open makes this give up.
StoreStatus build_first_index(Context& ctx, WorkArea& area, const std::string& table, bool exclusive,
                              std::string_view key, const std::string& stem) {
  // Packing and the first index build need the table held exclusively, so a shared opening is
  // closed and reopened exclusive.
  if (!area.exclusive()) {
    if (Status s = area.close(); !s) return {StoreAction::kClose, table, s};
    if (StoreStatus s = use_table(ctx, table, true); !s) return s;
  }
  // Another workstation may have built it meanwhile.
  if (!existing_file(stem + ".cdx")) {
    if (Status s = area.pack(); !s) return {StoreAction::kPack, table, s};
    if (StoreStatus s = build_index(ctx, area, key, stem); !s) return s;
  }
  // An exclusive request keeps this opening; otherwise the table is closed and reopened shared,
  // and open_table then opens the new index itself.
  if (exclusive) return {};
  if (Status s = area.close(); !s) return {StoreAction::kClose, table, s};
  return use_table(ctx, table, false);
}

}  // namespace

// Tries the path as given first, then scans its folder for a regular file whose name matches
// case-blind. It returns the caller's folder part plus the name as found, so "DADOS/CLI.DBF" with
// "cli.dbf" on disk gives "DADOS/cli.dbf". If several entries match, the first one the directory
// listing yields wins. A directory error ends the scan with nullopt.
std::optional<std::string> existing_file(std::string_view path) {
  const std::string os = os_path(path);
  if (is_regular(os)) return std::string(path);
  const std::size_t base = base_start(path);
  const std::string folder = base == 0 ? std::string(".") : os_path(path.substr(0, base));
  const std::string name = os_path(path.substr(base));
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (same_name(entry, name) && it->is_regular_file(ec)) return std::string(path.substr(0, base)) + shown_path(entry);
  }
  return std::nullopt;
}

// os_path converts program text to UTF-8 for the filesystem, and shown_path converts it back.
// Every fs call in this file goes through os_path.
std::string os_path(std::string_view path) { return runtime::codepage::to_utf8(path); }
std::string shown_path(std::string_view os) { return runtime::codepage::from_utf8(os); }

// Trims, then upper-cases the last component up to its first dot and lower-cases what follows; the
// folder part is kept as it is. For example "Cli.DbF" becomes "CLI.dbf".
std::string normalise(std::string_view name) {
  std::string out = trim(name);
  const std::size_t base = base_start(out);
  const std::size_t dot = out.find('.', base);
  for (std::size_t i = base; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    out[i] = static_cast<char>(dot != std::string::npos && i > dot ? std::tolower(c) : std::toupper(c));
  }
  return out;
}

// Cuts at the first dot of the last component: "D/A.B.C" gives "D/A", and a name with no dot is
// returned whole.
std::string stem_of(const std::string& name) {
  const std::size_t dot = name.find('.', base_start(name));
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A folder enum value not listed falls through to an empty folder.
std::string folder_of(const Context& ctx, const TableLayout& layout) {
  switch (layout.folder) {
    case TableFolder::kWorking:
      return ctx.folders.LOCARQ;
    case TableFolder::kDefinitions:
      return ctx.folders.ARQDEF;
    case TableFolder::kTemporary:
      return ctx.folders.LOCTRAB;
  }
  return {};
}

StoreStatus use_table(Context& ctx, const std::string& file, bool exclusive) {
  Status why;
  if (runtime::table::NETUSE(ctx.engine, os_path(file), exclusive, 5, ctx.folders.APELIDO, &why)) return {};
  return {StoreAction::kOpen, file, why};
}

// Uses the layout registered for the area number. Without one, nothing is created and kNoLayout is
// returned.
StoreStatus create_table(Context& ctx, int number, const std::string& file) {
  const TableLayout* layout = creatable_layout(number);
  if (layout == nullptr) return {StoreAction::kNoLayout, file, Status::not_found(os_path(file) + ": no layout")};
  if (*layout->creation_message != '\0') {
    MENS(ctx, MessageMode::kKeepOpen, cp860(layout->creation_message));
    ctx.console.flush();
  }
  Engine& engine = ctx.engine;
  // What this call made is taken away again when it fails, so that the next
  // opening creates the table afresh instead of finding it half made. The
  // close may fail too; the file goes all the same.
  const bool existed = existing_file(file).has_value();
  auto undo = [&](StoreStatus failure) {
    if (Status s = engine.current().close(); !s) note_failure(ctx, s);
    if (!existed) {
      std::error_code ec;
      fs::remove(os_path(file), ec);
      const auto& fields = layout->fields;
      if (std::any_of(fields.begin(), fields.end(), [](const FieldSpec& f) { return f.type == 'M'; }))
        fs::remove(os_path(stem_of(file) + ".dbt"), ec);
    }
    return failure;
  };
  if (Status s = engine.create_table(os_path(file), field_list(*layout)); !s)
    return undo({StoreAction::kCreate, file, s});
  // A layout whose default row belongs to creation gets it at once, with the new table opened
  // shared.
  if (layout->default_row.occasion == RowOccasion::kAtCreation) {
    if (StoreStatus s = use_table(ctx, file, false); !s) return undo(s);
    if (Status s = append_default_row(ctx, *layout, row_context(ctx)); !s)
      return undo({StoreAction::kFirstRow, file, s});
  }
  close_message_window(ctx);
  return {};
}

StoreStatus open_table(Context& ctx, const OpenRequest& r) {
  Engine& engine = ctx.engine;
  engine.select(r.area);
  WorkArea& area = engine.current();
  if (Status s = area.close(); !s) return {StoreAction::kClose, shown_path(area.path()), s};
  const std::string name = normalise(r.name);
  const std::string stem = stem_of(name);
  // The second index name comes from name2 when given. Otherwise it is the stem plus "B" when key2
  // is set, for example "CLI" gives "CLIB". Otherwise there is none.
  const std::string second = r.name2 ? stem_of(normalise(*r.name2)) : (r.key2.empty() ? std::string() : stem + "B");
  const std::string third = stem_of(normalise(r.name3));
  // A name with no extension gets ".dbf": "CLI" opens "CLI.dbf".
  const std::string table = base_has_dot(name) ? name : name + ".dbf";

  if (ctx.folders.MOS_MENS) progress(ctx, "Verificando o Arquivo ", name);
  std::optional<std::string> found = existing_file(table);
  if (!found) {
    if (ctx.folders.MOS_MENS) progress(ctx, "", table, " não localizado está sendo criado ");
    if (StoreStatus s = create_table(ctx, r.area, table); !s) return s;
    // The created table is then opened under the normalised spelling.
    found = table;
  }
  // A first index file left empty by a build cut short is no index at all.
  if (auto cdx = existing_file(stem + ".cdx"); cdx && is_empty_file(os_path(*cdx))) {
    std::error_code ec;
    fs::remove(os_path(*cdx), ec);
  }
  if (StoreStatus s = use_table(ctx, *found, r.exclusive); !s) return s;
  // With no first key the table stays open in natural order and no index is touched.
  if (r.key1.empty()) return {};

  if (!existing_file(stem + ".cdx")) {
    if (StoreStatus s = build_first_index(ctx, area, *found, r.exclusive, r.key1, stem); !s) return s;
  }
  const std::optional<std::string> first = existing_file(stem + ".cdx");
  if (!first) return {StoreAction::kIndex, stem + ".cdx", Status::not_found(os_path(stem) + ".cdx: not built")};
  // If the first index cannot be opened, the table is closed so it is not left open without its
  // expected order.
  if (auto opened = area.open_index(os_path(*first)); !opened) {
    StoreStatus failure{StoreAction::kOpen, *first, opened.status()};
    if (Status s = area.close(); !s) note_failure(ctx, s);
    return failure;
  }
  // The second and third indexes are rebuilt by build_index on every opening. The third is built
  // only when the second is.
  if (!second.empty() && !r.key2.empty()) {
    if (StoreStatus s = build_index(ctx, area, r.key2, second); !s) return s;
    if (!third.empty() && !r.key3.empty()) {
      if (StoreStatus s = build_index(ctx, area, r.key3, third); !s) return s;
    }
  }
  // Order 1 is the first index, so the table is positioned at the top in key1 order.
  if (Status s = area.set_order(1); !s) return {StoreAction::kOpen, *first, s};
  if (Status s = area.go_top(); !s) return {StoreAction::kOpen, *found, s};
  return {};
}

// Takes at most the first three indexes of the layout, with file names derived from NUSU. name2
// and name3 are always set, so with fewer indexes they are empty and open_table builds no extra
// index.
StoreStatus open_layout(Context& ctx, const TableLayout& layout, bool exclusive) {
  const std::string folder = folder_of(ctx, layout);
  auto base = table_file_base(layout, ctx.folders.NUSU);
  if (!base) return {StoreAction::kOpen, layout.base, base.status()};
  OpenRequest r;
  r.area = layout.number;
  r.exclusive = exclusive;
  r.name = folder + *base;
  std::string* keys[] = {&r.key1, &r.key2, &r.key3};
  std::string names[3];
  for (std::size_t i = 0; i < layout.indexes.size() && i < 3; ++i) {
    auto file = index_file_base(layout, i, ctx.folders.NUSU);
    if (!file) return {StoreAction::kOpen, layout.base, file.status()};
    *keys[i] = layout.indexes[i].key;
    names[i] = folder + *file;
  }
  r.name2 = names[1];
  r.name3 = names[2];
  return open_table(ctx, r);
}

// After opening, an empty table gets its default row, which names the definitions folder. An area
// left unused or a table that already has rows is returned as is.
StoreStatus open_folder_list(Context& ctx, Table table, bool exclusive) {
  const TableLayout& layout = layout_of(table);
  if (StoreStatus s = open_layout(ctx, layout, exclusive); !s) return s;
  WorkArea& area = ctx.engine.area(layout.number);
  if (!area.used()) return {};
  if (Status s = area.go_top(); !s) return {StoreAction::kOpen, shown_path(area.path()), s};
  if (!area.eof()) return {};
  // The row names the definitions folder; a longer path would name another
  // folder once cut to the field.
  const RowContext values = row_context(ctx);
  // The misfit check runs before the append, so an overlong folder path is reported instead of
  // being stored cut short.
  if (const std::string field = default_row_misfit(layout, values); !field.empty()) {
    return {StoreAction::kFolderTooLong, area.alias(),
            Status::invalid(area.alias() + ": the definitions folder does not fit " + field)};
  }
  ctx.engine.select(layout.number);
  if (Status s = append_default_row(ctx, layout, values); !s)
    return {StoreAction::kFirstRow, shown_path(area.path()), s};
  if (Status s = area.go_top(); !s) return {StoreAction::kOpen, shown_path(area.path()), s};
  return {};
}

StoreStatus close_area(Context& ctx, int number) {
  WorkArea& area = ctx.engine.area(number);
  // The path is read before the close so the failure can still name the file.
  const std::string path = area.path();
  if (Status s = area.close(); !s) return {StoreAction::kClose, shown_path(path), s};
  return {};
}

// Waits up to the given seconds through the status-line UI. On failure it names the alias and the
// current record number.
Status lock_record(Context& ctx, double seconds) {
  StatusLineWaitUi ui(ctx);
  if (runtime::table::REC_LOCK(ctx.engine, ui, seconds)) return Status::ok();
  return Status::locked(ctx.engine.current().alias() + ": record " + std::to_string(ctx.engine.current().recno()) +
                        " not available");
}

// The optional timeout is passed to FIL_LOCK unchanged.
Status lock_file(Context& ctx, std::optional<double> seconds) {
  StatusLineWaitUi ui(ctx);
  if (runtime::table::FIL_LOCK(ctx.engine, ui, seconds)) return Status::ok();
  return Status::locked(ctx.engine.current().alias() + ": table not available");
}

Status add_record(Context& ctx, double seconds) {
  StatusLineWaitUi ui(ctx);
  Status why;
  if (runtime::table::ADD_REC(ctx.engine, ui, seconds, &why)) return Status::ok();
  // When ADD_REC fails without filling why, the failure is reported as a lock failure on the
  // current alias.
  return why.is_ok() ? Status::locked(ctx.engine.current().alias() + ": no new record") : why;
}

}  // namespace zep
