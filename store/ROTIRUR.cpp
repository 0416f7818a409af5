#include "store/ROTIRUR.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"
#include "store/wait_ui.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Status;
using runtime::StatusCode;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::table::Engine;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::WorkArea;

constexpr int kMessageSlot = 10;
// The widest text a message window takes: the window ends at column 75.
constexpr std::size_t kMaxMessage = 72;
// The scratch tables' work areas.
constexpr int kFirstScratchArea = 11;
constexpr int kLastScratchArea = 18;

// --- File names -------------------------------------------------------------

// Context paths are code page 860; the file system and the engine take UTF-8.
std::string os_path(std::string_view path) { return runtime::codepage::to_utf8(path); }
std::string shown_path(std::string_view os) { return runtime::codepage::from_utf8(os); }


std::size_t base_start(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool base_has_dot(std::string_view path) { return path.find('.', base_start(path)) != std::string_view::npos; }

// The name as this program writes its files: trimmed, the base name in upper
// case and an extension, when there is one, in lower case. The folder keeps
// its case.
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

// The name without the extension of its base name.
std::string stem_of(const std::string& name) {
  const std::size_t dot = name.find('.', base_start(name));
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool is_regular(const std::string& os) {
  std::error_code ec;
  return fs::is_regular_file(os, ec);
}

bool is_empty_file(const std::string& os) {
  std::error_code ec;
  return fs::is_regular_file(os, ec) && fs::file_size(os, ec) == 0 && !ec;
}

// --- Messages ----------------------------------------------------------------

// prefix + name + suffix, the name cut from the left ("...") so that the
// whole fits `room` columns.
std::string fitted(std::string_view prefix, std::string_view name, std::string_view suffix,
                   std::size_t room = kMaxMessage) {
  std::string shown(name);
  const std::size_t fixed = prefix.size() + suffix.size();
  if (fixed + shown.size() > room && room > fixed + 3)
    shown = "..." + shown.substr(shown.size() - (room - fixed - 3));
  return std::string(prefix) + shown + std::string(suffix);
}

// A progress note in the message window, shown at once.
void progress(Context& ctx, std::string_view prefix, std::string_view name, std::string_view suffix = {}) {
  MENS(ctx, 13, fitted(cp860(prefix), name, cp860(suffix)));
  ctx.console.flush();
}

void close_message_window(Context& ctx) {
  FECHAJAN(ctx, kMessageSlot);
  ctx.TAM_OLD = 0;
}

bool ends_with_nocase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && same_name(text.substr(text.size() - end.size()), end);
}

// Which file a failure names: the engine's messages start with the path.
std::string failed_file(const Status& s, std::string_view fallback) {
  const std::string& m = s.message();
  const auto colon = m.find(": ");
  return colon == std::string::npos ? std::string(fallback) : shown_path(m.substr(0, colon));
}

// The dialog for a file that could not be opened: the file, the reason and
// what the user can do. Nothing has been written at that point.
void report_open_failure(Context& ctx, const Status& s, std::string_view table) {
  const std::string file = failed_file(s, table);
  const std::string reason = shown_path(s.message());
  MessageLines lines;
  if (s.code() == StatusCode::kCorrupt && ends_with_nocase(file, ".cdx")) {
    lines = {cp860("O índice ") + file + cp860(" está danificado."), reason,
             cp860("Use \"Reindexar Dados\" para refazê-lo. Os dados não foram alterados.")};
  } else if (s.code() == StatusCode::kCorrupt) {
    lines = {cp860("O arquivo ") + file + cp860(" está danificado e não foi aberto."), reason,
             cp860("Restaure-o de uma cópia de segurança. Nada foi gravado nele.")};
  } else {
    lines = {cp860("Não foi possível abrir o arquivo ") + file + ".", reason,
             cp860("Verifique se ele existe e se a pasta pode ser lida e gravada.")};
  }
  close_message_window(ctx);
  AVISOSN(ctx, lines, 0);
}

void report_write_failure(Context& ctx, const Status& s, std::string_view file, std::string_view what) {
  close_message_window(ctx);
  // kInvalid: the program asked for something the table cannot take (a key
  // the engine refuses); the user cannot mend that.
  const std::string advice = s.code() == StatusCode::kInvalid
                                 ? cp860("Anote esta mensagem e avise o suporte do programa.")
                                 : cp860("Verifique se a pasta existe, se pode ser gravada e se há espaço livre.");
  AVISOSN(ctx, MessageLines{std::string(what) + std::string(file) + ".", shown_path(s.message()), advice}, 0);
}

// --- Layouts -----------------------------------------------------------------

// What creating a table from its layout came to.
enum class Created { kDone, kNoLayout, kFailed };

Created create_from_layout(Context& ctx, int number, const std::string& file) {
  const TableLayout* layout = creatable_layout(number);
  if (layout == nullptr) {
    MensOptions options;
    options.row = 20;
    options.column = std::string("C");
    MENS(ctx, 11, fitted(cp860("Arquivo "), file, cp860(" não localizado!"), 76), options);
    close_message_window(ctx);
    return Created::kNoLayout;
  }
  if (*layout->creation_message != '\0') {
    MENS(ctx, 13, cp860(layout->creation_message));
    ctx.console.flush();
  }
  Engine& engine = *ctx.engine;
  // What this call made is taken away again when it fails, so that the next
  // opening creates the table afresh instead of finding it half made.
  const bool existed = existing_file(file).has_value();
  auto undo = [&] {
    (void)engine.current().close();
    if (existed) return;
    std::error_code ec;
    fs::remove(os_path(file), ec);
    const auto& fields = layout->fields;
    if (std::any_of(fields.begin(), fields.end(), [](const FieldSpec& f) { return f.type == 'M'; }))
      fs::remove(os_path(stem_of(file) + ".dbt"), ec);
  };
  if (Status s = engine.create_table(os_path(file), field_list(*layout)); !s) {
    undo();
    report_write_failure(ctx, s, file, cp860("Não foi possível criar o arquivo "));
    return Created::kFailed;
  }
  if (layout->default_row.occasion == RowOccasion::kAtCreation) {
    Status why;
    if (!runtime::table::NETUSE(engine, os_path(file), false, 5, ctx.APELIDO, &why)) {
      undo();
      report_open_failure(ctx, why, file);
      return Created::kFailed;
    }
    if (Status s = append_default_row(ctx, *layout, row_context(ctx)); !s) {
      undo();
      report_write_failure(ctx, s, file, cp860("Não foi possível gravar a linha inicial de "));
      return Created::kFailed;
    }
  }
  close_message_window(ctx);
  return Created::kDone;
}

// --- Opening -------------------------------------------------------------------

// Opens the table file in the current area; reports every failure but a
// table held elsewhere.
bool open_table(Context& ctx, const std::string& file, bool exclusive) {
  Status why;
  if (runtime::table::NETUSE(*ctx.engine, os_path(file), exclusive, 5, ctx.APELIDO, &why)) return true;
  if (why.code() != StatusCode::kLocked) report_open_failure(ctx, why, file);
  return false;
}

// Builds (or rebuilds) an index file of the open table as its next order.
bool build_index(Context& ctx, WorkArea& area, std::string_view key, const std::string& stem) {
  const std::string file = existing_file(stem + ".cdx").value_or(stem + ".cdx");
  if (ctx.MOS_MENS) progress(ctx, "Criando o indice ", stem + ".cdx");
  auto built = area.index_on(key, os_path(file));
  if (built) return true;
  report_write_failure(ctx, built.status(), file, cp860("Não foi possível criar o índice "));
  return false;
}

// The first index file is missing. It is built with the table held
// exclusively and packed first; then the table is reopened in the mode asked
// for. Another workstation that has the table open makes this give up.
bool build_first_index(Context& ctx, WorkArea& area, const std::string& table, bool exclusive,
                       std::string_view key, const std::string& stem) {
  if (!area.exclusive()) {
    if (Status s = area.close(); !s) {
      report_write_failure(ctx, s, table, cp860("Não foi possível fechar o arquivo "));
      return false;
    }
    if (!open_table(ctx, table, true)) return false;
  }
  // Another workstation may have built it meanwhile.
  if (!existing_file(stem + ".cdx")) {
    if (Status s = area.pack(); !s) {
      report_write_failure(ctx, s, table, cp860("Não foi possível compactar o arquivo "));
      return false;
    }
    if (!build_index(ctx, area, key, stem)) return false;
  }
  if (exclusive) return true;
  if (Status s = area.close(); !s) {
    report_write_failure(ctx, s, table, cp860("Não foi possível fechar o arquivo "));
    return false;
  }
  return open_table(ctx, table, false);
}

// The folder prefix a layout's tables are opened from.
std::string folder_of(const Context& ctx, const TableLayout& layout) {
  switch (layout.folder) {
    case TableFolder::kWorking:
      return ctx.LOCARQ;
    case TableFolder::kDefinitions:
      return ctx.ARQDEF;
    case TableFolder::kTemporary:
      return ctx.LOCTRAB;
  }
  return {};
}

// Opens a table by its layout, with all the layout's index files.
bool open_layout(Context& ctx, int number, bool exclusive) {
  const TableLayout* layout = find_layout(number);
  assert(layout != nullptr);
  const std::string folder = folder_of(ctx, *layout);
  auto base = table_file_base(*layout, ctx.NUSU);
  if (!base) {
    MENS(ctx, 0, cp860("Número de terminal inválido: ") + ctx.NUSU);
    return false;
  }
  std::string keys[3];
  std::string names[3];
  for (std::size_t i = 0; i < layout->indexes.size() && i < 3; ++i) {
    auto file = index_file_base(*layout, i, ctx.NUSU);
    if (!file) return false;
    keys[i] = layout->indexes[i].key;
    names[i] = folder + *file;
  }
  return ABREARQ(ctx, number, exclusive, folder + *base, keys[0], keys[1],
                 std::optional<std::string_view>(names[1]), keys[2], names[2]);
}

// A folder list (26, 36) that holds no rows gets its default row.
bool open_folder_list(Context& ctx, int number, bool exclusive) {
  if (!open_layout(ctx, number, exclusive)) return false;
  WorkArea& area = ctx.engine->area(number);
  if (!area.used()) return true;
  if (Status s = area.go_top(); !s) {
    report_open_failure(ctx, s, shown_path(area.path()));
    return false;
  }
  if (!area.eof()) return true;
  // The row names the definitions folder; a longer path would name another
  // folder once cut to the field.
  const TableLayout& layout = *find_layout(number);
  const std::string folder = definitions_folder_text(ctx);
  const FieldSpec* f = find_field(layout, "DIRETOR");
  if (f != nullptr && folder.size() > static_cast<std::size_t>(f->length)) {
    close_message_window(ctx);
    AVISOSN(ctx,
            MessageLines{cp860("A pasta de definições ") + folder,
                         cp860("tem mais de ") + std::to_string(f->length) + cp860(" caracteres e não cabe em ") +
                             area.alias() + ".",
                         cp860("Use uma pasta de nome mais curto (variável DIR2009).")},
            0);
    return false;
  }
  ctx.engine->select(number);
  if (Status s = append_default_row(ctx, layout, row_context(ctx)); !s) {
    report_write_failure(ctx, s, shown_path(area.path()), cp860("Não foi possível gravar a primeira linha de "));
    return false;
  }
  return area.go_top().is_ok();
}

bool open_help(Context& ctx) {
  const std::string stem = normalise(ctx.ARQDEF + "HELPATXT");
  if (!existing_file(stem + ".dbf") || !existing_file(stem + ".dbt")) return false;
  return open_layout(ctx, 45, false);
}

// The auxiliary set: look-up lists and the terminal's folder lists.
bool open_auxiliary_set(Context& ctx, bool repair) {
  Engine& engine = *ctx.engine;
  if (Status s = engine.close_all(); !s) report_write_failure(ctx, s, "", cp860("Erro ao fechar os arquivos"));
  if (repair) CORRECAO(ctx);
  bool ok = open_layout(ctx, 21, false) && open_layout(ctx, 22, false) && open_layout(ctx, 23, false) &&
            open_folder_list(ctx, 36, false) && open_folder_list(ctx, 26, false);
  close_message_window(ctx);
  engine.set_hide_deleted(true);
  return ok;
}

}  // namespace

std::optional<std::string> existing_file(std::string_view path) {
  const std::string os = os_path(path);
  if (is_regular(os)) return std::string(path);
  const std::size_t base = base_start(path);
  const std::string folder = base == 0 ? std::string(".") : os_path(path.substr(0, base));
  const std::string name = os_path(path.substr(base));
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (same_name(entry, name) && it->is_regular_file(ec))
      return std::string(path.substr(0, base)) + shown_path(entry);
  }
  return std::nullopt;
}

bool ABERTURA(Context& ctx, int number, bool exclusive) {
  CallFrame frame(ctx, "ABERTURA", __LINE__, __FILE__);
  assert(ctx.engine != nullptr);
  switch (number) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 9:
      return open_layout(ctx, number, exclusive);
    case 26:
      return open_folder_list(ctx, number, exclusive);
    case 41: case 42: case 43: case 44: case 56: case 57: case 60:
      return open_layout(ctx, number, false);
    case 45:
      return open_help(ctx);
    default:
      return open_auxiliary_set(ctx, number == 0);
  }
}

bool ABREARQ(Context& ctx, int area_number, bool exclusive, std::string_view name_given, std::string_view key1,
             std::string_view key2, std::optional<std::string_view> name2, std::string_view key3,
             std::string_view name3) {
  CallFrame frame(ctx, "ABREARQ", __LINE__, __FILE__);
  assert(ctx.engine != nullptr);
  Engine& engine = *ctx.engine;
  engine.select(area_number);
  WorkArea& area = engine.current();
  if (Status s = area.close(); !s) {
    report_write_failure(ctx, s, shown_path(area.path()), cp860("Não foi possível fechar o arquivo "));
    return false;
  }
  const std::string name = normalise(name_given);
  const std::string stem = stem_of(name);
  const std::string second = name2 ? stem_of(normalise(*name2)) : (key2.empty() ? std::string() : stem + "B");
  const std::string third = stem_of(normalise(name3));
  const std::string table = base_has_dot(name) ? name : name + ".dbf";

  if (ctx.MOS_MENS) progress(ctx, "Verificando o Arquivo ", name);
  std::optional<std::string> found = existing_file(table);
  if (!found) {
    if (ctx.MOS_MENS) progress(ctx, "", table, " não localizado está sendo criado ");
    switch (create_from_layout(ctx, area_number, table)) {
      case Created::kNoLayout:
        return true;
      case Created::kFailed:
        return false;
      case Created::kDone:
        break;
    }
    found = table;
  }
  // A first index file left empty by a build cut short is no index at all.
  if (auto cdx = existing_file(stem + ".cdx"); cdx && is_empty_file(os_path(*cdx))) {
    std::error_code ec;
    fs::remove(os_path(*cdx), ec);
  }
  if (!open_table(ctx, *found, exclusive)) return false;
  if (key1.empty()) return true;

  if (!existing_file(stem + ".cdx") && !build_first_index(ctx, area, *found, exclusive, key1, stem)) return false;
  const std::optional<std::string> first = existing_file(stem + ".cdx");
  if (!first) return false;
  if (auto opened = area.open_index(os_path(*first)); !opened) {
    report_open_failure(ctx, opened.status(), *first);
    (void)area.close();
    return false;
  }
  if (!second.empty() && !key2.empty()) {
    if (!build_index(ctx, area, key2, second)) return false;
    if (!third.empty() && !key3.empty() && !build_index(ctx, area, key3, third)) return false;
  }
  if (Status s = area.set_order(1); !s) return false;
  if (Status s = area.go_top(); !s) {
    report_open_failure(ctx, s, *found);
    return false;
  }
  return true;
}

bool CRIA(Context& ctx, int number, std::string_view file) {
  CallFrame frame(ctx, "CRIA", __LINE__, __FILE__);
  return create_from_layout(ctx, number, std::string(file)) == Created::kDone;
}

void CORRECAO(Context& ctx) {
  CallFrame frame(ctx, "CORRECAO", __LINE__, __FILE__);
  const bool progress_was = ctx.MOS_MENS;
  ctx.MOS_MENS = false;
  bool convert = false;
  if (ABREARQ(ctx, 3, true, ctx.LOCARQ + "ZEP309", "CPF+ATV_EXTER")) {
    WorkArea& area = ctx.engine->area(3);
    if (area.used()) {
      const int i = area.field_index("I8_4");
      convert = i < 0 || area.fields()[static_cast<std::size_t>(i)].type != FieldType::kNumeric;
      (void)area.close();
    }
  }
  if (convert) CORRIGE(ctx);
  ctx.MOS_MENS = progress_was;
}

bool CORRIGE(Context& ctx) {
  CallFrame frame(ctx, "CORRIGE", __LINE__, __FILE__);
  Engine& engine = *ctx.engine;
  const std::string folder = ctx.LOCARQ;
  const std::optional<std::string> old_table = existing_file(folder + "ZEP309.dbf");
  if (!old_table) return false;
  const std::string acerto = folder + "ACERTO.dbf";
  auto discard = [&] {
    (void)engine.area(3).close();
    std::error_code ec;
    fs::remove(os_path(acerto), ec);
  };

  engine.select(3);
  if (Status s = engine.area(3).close(); !s) return false;
  if (create_from_layout(ctx, 3, acerto) != Created::kDone) return false;
  if (!open_table(ctx, acerto, true)) {
    discard();
    return false;
  }
  WorkArea& area = engine.area(3);
  Status s = area.append_from(os_path(*old_table));
  if (s) s = area.close();
  if (!s) {
    discard();
    report_write_failure(ctx, s, *old_table, cp860("Não foi possível converter o arquivo "));
    return false;
  }
  // The converted copy takes the old file's place in one step, so ZEP309 is
  // never half written; its index no longer matches and is built again.
  if (Status r = engine.files().rename(os_path(acerto), os_path(*old_table)); !r) {
    discard();
    report_write_failure(ctx, r, *old_table, cp860("Não foi possível substituir o arquivo "));
    return false;
  }
  if (auto cdx = existing_file(stem_of(*old_table) + ".cdx")) {
    if (Status r = engine.files().remove(os_path(*cdx)); !r) {
      report_write_failure(ctx, r, *cdx, cp860("Não foi possível apagar o índice antigo "));
      return false;
    }
  }
  MENS(ctx);
  const bool rebuilt = ABREARQ(ctx, 3, true, folder + "ZEP309", "CPF+ATV_EXTER");
  (void)engine.area(3).close();
  return rebuilt;
}

void FECHA_PROV(Context& ctx) {
  assert(ctx.engine != nullptr);
  for (int n = kFirstScratchArea; n <= kLastScratchArea; ++n) {
    WorkArea& area = ctx.engine->area(n);
    const std::string path = area.path();
    if (Status s = area.close(); !s)
      report_write_failure(ctx, s, shown_path(path), cp860("Erro ao fechar o arquivo "));
  }
}

void NTX(Context& ctx) {
  const std::string folder = trim(ctx.LOCARQ).empty() ? GETDIR() : trim(ctx.LOCARQ);
  std::error_code ec;
  std::vector<fs::path> empty;
  for (fs::directory_iterator it(os_path(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (ends_with_nocase(name, ".cdx") && is_empty_file(it->path().string())) empty.push_back(it->path());
  }
  for (const fs::path& p : empty) fs::remove(p, ec);
}

}  // namespace zep
