#include "entry/EDITRUR.h"

#include <algorithm>
#include <array>

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "entry/list_run.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/wait_ui.h"

namespace zep {

using runtime::Date;
using runtime::Value;
using runtime::browse::Browse;
using runtime::browse::Column;
using runtime::browse::Step;
using runtime::codepage::cp860;
using runtime::form::Verdict;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

namespace {

// The description of the status code of the current register row.
std::function<Value(WorkArea&)> status_description(Context& ctx) {
  return [&ctx](WorkArea& area) -> Value {
    WorkArea& status = ctx.engine.area(44);
    if (!status.used()) return std::string();
    auto found = status.seek(Value(field_number(area, "ESTATUS")));
    if (!found || !*found) return std::string();
    return field_text(status, "DESCRICAO");
  };
}

ListSetup setup_for(Context& ctx, int mode, const ListServices& sv, char cash_type) {
  ListSetup s;
  auto col = [](const char* heading, const char* field, const char* picture) {
    return Column{.heading = cp860(heading), .field = field, .picture = picture};
  };
  switch (mode) {
    case 1:
      s = {sv.columns, 8, 0, ctx.declaration.CTIPOATV == "X" ? 20 : 23, 78, ctx.declaration.CTIPOATV == "X" ? 12 : 6};
      s.footing = true;
      break;
    case 2:
      s = {sv.columns, 2, 1, 22, 79, 4};
      s.footing = true;
      break;
    case 3:
      s = {sv.columns, 3, 0, 18, 78, 4};
      s.head_join = 0xC5;  // ┼
      break;
    case 5:
      s = {{col("Data", "DT_LC", "@D"), {.heading = cash_heading(cash_type), .field = "DESCR", .picture = "@S44"},
            col("Valor ", "VALOR", kAmount), col("Nº Imov", "NROIMO", "@Z 99")},
           5, 1, 18, 79, 3, 2,
           "Alt F2=Tela Auxiliar Alt O=Ordena Alt + mais ordem ALT 2/ALT 3 SubTotal"};
      break;
    case 8:
      s = {{col("Notas e observaçoes", "OBSERV", "@s60")}, 5, 9, 20, 70, 0, 0,
           "Anote as informações que julgar importante sobre essa declaração"};
      break;
    case 13:
      s = {{col("Cod", "COD", "@z 99"), col("Descrição", "DESCRICAO", "@s13")}, 7, 56, 20, 76, 1, 3};
      break;
    case 14:
      // Folder paths keep their case: on this system "/dados" and "/DADOS"
      // are two folders.
      s = {{col("SEL.", "SELEC", "@!"), col("Drive e diretório", "DIRETOR", "")}, 11, 18, 21, 65, -1};
      break;
    case 15:
      s = {{col("Drive e diretório do QX2009 ", "DIRETOR", "")}, 12, 18, 22, 59, 0};
      break;
    case 16:
      s = {{col("Descrição", "DESCRICAO", "@S55"), col("Cod.", "CODIGO", "@Z 999")}, 3, 6, 14, 67, 1, 2,
           "Anote dados repetitivos nas declarações - Ctrl Enter transfere a linha"};
      break;
    case 17:
      s = {{{.heading = cash_heading(cash_type), .field = "DESCR", .picture = "@S44"}, col("Tipo", "TIPOCR", "@!")},
           3, 4, 14, 56, 1, 3,
           "Anote dados repetitivos do livro caixa - Ctrl Enter transfere a linha"};
      break;
    case 19:
    case 21: {
      std::vector<Column> c = {col(" CPF ", "CPF", "@R 999.999.999-99"),
                               col(" Nome do Contribuinte ", "NOMECONTR", "@S30"),
                               {.heading = cp860(mode == 19 ? "Status" : "Descrição"), .picture = "@s13",
                                .display = status_description(ctx), .width = 13}};
      for (auto& fixed : c) fixed.fixed = true;
      if (mode == 19) {
        c.push_back({.heading = sv.mark_heading, .field = "IMPRE", .picture = "@!"});
        s = {c, 6, 14, 19, 78, 3, 3, "Marque [S] nos nomes - Esc termina |Alt(+)Marca todos | ALT(-)Desmarca"};
      } else {
        c.push_back(col("Stat.", "ESTATUS", "@z 99"));
        s = {c, 12, 7, 22, 75, 3, 3};
      }
      break;
    }
    case 33:
      s = {{col("Ativa", "CONFIM", "@!"), col("Nome Impressora", "NOMEIMP", "@S15"),
            col("  Reduzido  ", "SEQ1", "@S12"), col("   Normal   ", "SEQ0", "@S12"),
            col("Avanço Prop.", "SEQ2", "@S12"), col("Expandido", "SEQ3", "@S12")},
           13, 2, 21, 76, 5, 2};
      break;
    default:
      s = {sv.columns, 2, 0, 22, 79, 0};
      break;
  }
  return s;
}

runtime::terminal::Attr colour(const std::string& pair) {
  return runtime::terminal::parse_colour(pair).value_or(7);
}

// Shows the status line centred (a page footer).
void footer(Context& ctx, const char* utf8) {
  MensOptions o;
  o.column = std::string("C");
  MENS(ctx, 0, cp860(utf8), o);
}
}  // namespace

runtime::browse::Options ListRun::browse_options(const ListSetup& s) {
  runtime::browse::Options o;
  o.top = s.top;
  o.left = s.left;
  o.bottom = s.bottom;
  o.right = s.right;
  o.head_join = s.head_join;
  o.footing = s.footing;
  o.colour = colour(ctx_.colours.COR_1_CLI);
  o.cursor_colour = ctx_.colours.COR_GET == ctx_.colours.COR_1_CLI ? colour(ctx_.colours.COR_2_CLI) : colour(ctx_.colours.COR_GET);
  o.edit_colour = colour(ctx_.colours.COR_GET);
  o.enter_last = s.enter_last;
  o.append_row = mode_ < 18;
  o.deletable = mode_ < 19;
  o.exit_keys = page_keys();
  if (mode_ == 19 || mode_ == 21)  // F1 to F3 order these lists
    std::erase_if(o.exit_keys, [](const Key& k) { return k.function_number() >= 1 && k.function_number() <= 3; });
  if (mode_ < 19)
    o.confirm_delete = [this] { return AVISOSN(ctx_, cp860("Confirma a Exclusão desse Item? S/N")) == 'S'; };
  o.lock = [this](WorkArea& a, bool deleting) { return lock(a, deleting); };
  o.append = [this](WorkArea& a) { return create(a); };
  o.failed = [this](const runtime::Status& st) { failed(st); };
  o.changed = [this](int, const Value&) {
    touched_ = true;
    if (mode_ == 5) cash_changed(false);
  };
  o.deleted = [this] {
    touched_ = true;
    if (mode_ == 5) cash_changed(false);
  };
  o.clipboard = sv_.clipboard;
  if (*s.footer) o.footer = [this, text = s.footer] { footer(ctx_, text); };
  if (mode_ == 33)
    o.footer = [this] {
      MENS(ctx_, 0, cp860("Selecione a impressora com [S] - Verique a sequencia no manual de sua impressora"));
    };
  return o;
}

bool ListRun::lock(WorkArea& area, bool deleting) {
  StatusLineWaitUi ui(ctx_);
  ctx_.engine.select(area.number());
  // A deletion tries once; a cash-book entry waits a second, others five.
  return runtime::table::REC_LOCK(ctx_.engine, ui, deleting ? 0 : mode_ == 5 ? 1 : 5);
}

void ListRun::failed(const runtime::Status& s) {
  if (s.code() == runtime::StatusCode::kLocked) {
    MENS(ctx_, 0, cp860("ATENÇAO! Registro não ficou disponível. Dado não será gravado."));
    return;
  }
  ALERT(ctx_, cp860("Dado não gravado: ") + s.message());
}

// Creating a record (the append row, Alt-V, a transfer): the table is
// appended to with the usual wait; below mode 10 the record gets the
// declaration key, the assets and debts their line number.
// numbered false leaves the line number to the caller (Ins).
bool ListRun::create(WorkArea& area, bool numbered) {
  StatusLineWaitUi ui(ctx_);
  ctx_.engine.select(area.number());
  const char* line_field = !numbered ? nullptr : mode_ == 2 ? "I8_0" : mode_ == 3 ? "I9_0" : nullptr;
  double line = 0;
  if (line_field) {
    auto count = area.reccount();
    const int index = area.field_index(line_field);
    line = count ? (*count + 1.0) * 10 : 0;
    if (index < 0 || !runtime::browse::fits_field(area.fields()[static_cast<std::size_t>(index)], line)) {
      ALERT(ctx_, cp860("O número da linha não cabe no campo. Reorganize as linhas (Alt R) antes de incluir."));
      return false;
    }
  }
  // The tables of repetitive lines are shared: wait for them until Esc.
  const double wait = mode_ == 16 || mode_ == 17 ? kUntilEsc : 5;
  if (!runtime::table::ADD_REC(ctx_.engine, ui, wait)) return false;
  touched_ = true;
  runtime::Status s;
  if (mode_ < 10) {
    s = area.put("CPF", Value(ctx_.declaration.CPF));
    if (s) s = area.put("ATV_EXTER", Value(ctx_.declaration.CTIPOATV));
  }
  if (s && line_field) s = area.put(line_field, Value(line));
  if (s && (mode_ == 5 || mode_ == 17)) s = area.put("TIPOCR", Value(std::string(1, type_)));
  if (!s) {
    (void)area.delete_record();
    (void)area.unlock();
    failed(s);
    return false;
  }
  return true;
}

std::optional<Verdict> ListRun::check(const std::string& field, Value& v) {
  std::string* text = std::get_if<std::string>(&v);
  if (mode_ == 17 && field == "TIPOCR" && text) {
    if (*text != "C" && *text != "D") {
      MENS(ctx_, 11, cp860("Informe com a letra C se Receita ou D se Despesas"));
      *text = std::string(1, type_);
    }
    return Verdict(true);
  }
  if (mode_ == 19 && field == "IMPRE" && text) return Verdict(*text == "S" || *text == "N" || *text == " ");
  if (mode_ == 14 && text) {
    if (field == "SELEC") {
      if (*text == "S") {
        // The row's own folder: on the append row there is none yet.
        const std::uint32_t row = browse_ != nullptr ? browse_->record() : area_.recno();
        if (row == 0) {
          MENS(ctx_, 11, cp860("E necessário preencher o nome do diretório"));
          return Verdict(false);
        }
        (void)area_.go_to(row);
        if (sv_.select_working_folder) sv_.select_working_folder(trim(field_text(area_, "DIRETOR")));
        return Verdict(true);
      }
      if (*text == "N" || *text == " ") return Verdict(true);
      MENS(ctx_, 11, cp860("Digite (S)im ou (N)ão "));
      return Verdict(false);
    }
    if (field == "DIRETOR") {
      const std::string folder = trim(*text);
      if (folder.empty()) {
        MENS(ctx_, 11, cp860("E necessário preencher o nome do diretório"));
        return Verdict(false);
      }
      return Verdict(ESPCIF(ctx_, folder) && CRI_NDIR(ctx_, folder, "ZEP2009"));
    }
  }
  if (sv_.check) return sv_.check(field, v);
  return std::nullopt;
}

Step ListRun::calculator(Browse& b) {
  const std::string& field = b.field();
  if (!sv_.calculator || field.empty()) return Step::kContinue;
  std::optional<double> result = sv_.calculator();
  if (!result) return Step::kContinue;
  const int index = b.area().field_index(field);
  if (index < 0) return Step::kContinue;
  const auto& f = b.area().fields()[static_cast<std::size_t>(index)];
  Value v = *result;
  if (f.type == runtime::table::FieldType::kChar) {
    std::string now;
    if (b.record() != 0) {
      (void)b.area().go_to(b.record());
      now = field_text(b.area(), field);
    }
    std::string text = trim(now) + " " + runtime::picture::format(Value(*result), kAmount);
    text.resize(f.length, ' ');
    v = text;
  }
  b.write(b.column(), v);
  return Step::kContinue;
}

void ListRun::bind_common(Browse& b) {
  if (mode_ < 19 && sv_.help)
    b.bind(Key::function(12), [this](Browse& br, const Key&) {
      sv_.help(br.field());
      return Step::kContinue;
    });
  b.bind(Key::alt('S'), [this](Browse& br, const Key&) { return calculator(br); });
  if (sv_.declaration_key)
    for (char c : {'I', 'H', 'T', 'W'})
      b.bind(Key::alt(c), [this](Browse&, const Key& k) {
        std::optional<PageExit> exit = sv_.declaration_key(k);
        if (!exit) return Step::kRedraw;
        result_.exit = exit;
        return Step::kExit;
      });
  if (mode_ == 16 || mode_ == 17)
    b.bind(Key::plain(KeyCode::kCtrlEnter), [this](Browse& br, const Key&) {
      if (br.record() == 0) return Step::kContinue;
      result_.transferred = true;
      result_.line = br.record();
      return Step::kExit;
    });
  if (mode_ == 19) {
    const int orders[] = {2, 1, 3};  // F1 name, F2 CPF, F3 status
    for (int f = 1; f <= 3; ++f)
      b.bind(Key::function(f), [order = orders[f - 1]](Browse& br, const Key&) {
        (void)br.area().set_order(order);
        return Step::kRedraw;
      });
    for (char c : {'+', '=', '-'})
      b.bind(Key::alt(c), [this](Browse& br, const Key& k) {
        StatusLineWaitUi ui(ctx_);
        ctx_.engine.select(br.area().number());
        if (!runtime::table::FIL_LOCK(ctx_.engine, ui)) return Step::kContinue;
        const Value mark(std::string(k.ch == '-' ? " " : "S"));
        for (auto s = br.area().go_top(); s && !br.area().eof(); s = br.area().skip(1))
          if (!br.area().put("IMPRE", mark)) break;
        touched_ = true;
        (void)br.area().unlock();
        return Step::kRedraw;
      });
  }
  if (mode_ == 21)
    for (int f = 1; f <= 3; ++f)
      b.bind(Key::function(f), [order = std::array<int, 3>{2, 1, 3}[static_cast<std::size_t>(f - 1)]](
                                   Browse& br, const Key&) {
        (void)br.area().set_order(order);
        return Step::kRedraw;
      });
  if (mode_ == 2 || mode_ == 3)
    b.bind(Key::plain(KeyCode::kIns), [this](Browse& br, const Key&) { return insert_line(br); });
  if (mode_ == 14 || mode_ == 15)
    b.bind(Key::plain(KeyCode::kIns), [](Browse& br, const Key&) {
      br.create_record();
      (void)br.area().unlock();
      return Step::kRedraw;
    });
  for (const auto& [key, handler] : sv_.bindings) b.bind(key, handler);
}

// Ins in the assets and debts lists: a line after the current one, numbered
// current + 1, and the lines after it renumbered current + 11, + 21 ... All
// the numbers are worked out first; when one would not fit the line-number
// field nothing is inserted nor renumbered.
Step ListRun::insert_line(Browse& b) {
  const std::uint32_t at = b.record();
  if (at == 0) return Step::kContinue;
  if (AVISOSN(ctx_, cp860("Insere uma linha após esse Item?")) != 'S') return Step::kContinue;
  const char* field = mode_ == 2 ? "I8_0" : "I9_0";
  const int index = area_.field_index(field);
  if (index < 0) return Step::kContinue;
  const auto& desc = area_.fields()[static_cast<std::size_t>(index)];
  (void)area_.go_to(at);
  const double current = field_number(area_, field);
  std::vector<std::uint32_t> after;
  for (auto s = area_.skip(1); s && !area_.eof(); s = area_.skip(1)) after.push_back(area_.recno());
  const double last = current + 1 + 10.0 * static_cast<double>(after.size());
  if (!runtime::browse::fits_field(desc, current + 1) || !runtime::browse::fits_field(desc, last)) {
    ALERT(ctx_, cp860("Os números das linhas não cabem no campo. Nada foi inserido."));
    return Step::kRedraw;
  }
  if (!create(area_, false)) return Step::kRedraw;
  const std::uint32_t added = area_.recno();
  runtime::Status s = area_.put(field, Value(current + 1));
  for (std::size_t i = 0; s && i < after.size(); ++i) {
    s = area_.go_to(after[i]);
    if (s) s = area_.put(field, Value(current + 11 + 10.0 * static_cast<double>(i)));
  }
  if (runtime::Status u = area_.unlock(); s && !u) s = u;
  if (!s) failed(s);
  b.go_to_record(added);
  return Step::kRedraw;
}
ListResult ListRun::run(bool display_only) {
  const runtime::terminal::SavedRegion status_line = ctx_.console.screen().save(24, 0, 24, 79);
  ListSetup s = setup_for(ctx_, mode_, sv_, type_);
  if (mode_ == 5) {
    cash_filter();
    (void)area_.go_top();
    start_ = {area_.eof() ? 0 : area_.recno(), area_.eof() ? std::string() : field_text(area_, "DESCR")};
    cash_changed(true);
  }
  if (s.slot != 0 && !display_only) {
    const int c = colour(ctx_.colours.COR_1_CLI);
    DEFINEJAN(ctx_, s.slot, c, c, c, s.top, s.left, s.bottom, s.right, WindowKind::kFramedEdge);
    ABREJAN(ctx_, s.slot);
  }
  for (;;) {
    s = setup_for(ctx_, mode_, sv_, type_);
    for (Column& c : s.columns)
      if (!c.field.empty() && !c.valid)
        c.valid = [this, field = c.field](Value& v) { return check(field, v).value_or(Verdict(true)); };
    Browse b(ctx_.console, area_, s.columns, browse_options(s));
    browse_ = &b;
    if (display_only) {
      b.draw();
      return result_;
    }
    bind_common(b);
    if (mode_ == 5) bind_cash_book(b);
    switch_to_.reset();
    result_.key = b.edit();
    browse_ = nullptr;
    if (mode_ == 5 && switch_to_) {
      // After a transfer the list shows the transferred entry's type.
      type_ = *switch_to_;
      cash_filter();
      (void)area_.go_to(transferred_entry_);
      continue;
    }
    break;
  }
  if (!result_.exit && !result_.transferred) result_.exit = page_exit_for_key(result_.key);
  if (mode_ == 5) {
    area_.clear_filter();
    if (from_assets_) cash_changed(true);
  }
  // What the list wrote reaches the disk now.
  if (touched_) (void)area_.commit();
  if (s.slot != 0) FECHAJAN(ctx_, s.slot);  // the setup's slot is the same for every type
  ctx_.console.screen().restore(status_line);
  ctx_.engine.select(area_.number());
  return result_;
}


std::string cash_book_order_key(int column) {
  switch (column) {
    case 0: return "DTOS(DT_LC)";
    case 1: return "upper(DESCR)";
    case 2: return "str(VALOR)";
    case 3: return "str(NROIMO)";
    default: return {};
  }
}

ListResult EDITA(Context& ctx, int mode, ListServices& services, const EditaOptions& options) {
  ListRun run(ctx, services, mode, options);
  return run.run(options.display_only);
}

void EditaList::draw() {
  ctx_.engine.select(area_);
  EditaOptions o;
  o.display_only = true;
  EDITA(ctx_, mode_, services_, o);
}

PageExit EditaList::edit() {
  ctx_.engine.select(area_);
  ListResult r = EDITA(ctx_, mode_, services_);
  return r.exit.value_or(PageExit{PageExitKind::kStay});
}

}  // namespace zep
