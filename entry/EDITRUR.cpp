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

// The text without its trailing blanks (leading blanks are part of it).
std::string without_trailing_blanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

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
      s = {{col("SEL.", "SELEC", "@!"), col("Drive e diretório", "DIRETOR", "")}, 11, 18, 21, 65, 1};
      s.enter_wraps = false;  // Enter stays in the folder column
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
  o.enter_wraps = s.enter_wraps;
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
  o.changed = [this](int column, const Value& v) {
    touched_ = true;
    if (mode_ == 5) cash_changed({.refill_page = false, .before = before_, .after = cash_entry()});
    if (sv_.changed && browse_) sv_.changed(*browse_, column, v);
  };
  o.deleted = [this] {
    touched_ = true;
    if (mode_ == 5) cash_changed({.refill_page = false, .before = before_, .after = std::nullopt});
    if (sv_.changed && browse_) sv_.changed(*browse_, -1, Value());  // the totals follow at once
  };
  o.tell = [this](std::string_view text) { MENS(ctx_, MessageMode::kWaitKey, text); };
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
  if (mode_ == 5) before_ = cash_entry();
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
  const bool added = mode_ == 16 || mode_ == 17 ? append_repetitive_line(ctx_, area.number())
                                                : runtime::table::ADD_REC(ctx_.engine, ui, 5);
  if (!added) return false;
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
  if (mode_ == 5 && field == "DT_LC") return Verdict(cash_date_accepted(ctx_, v));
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
    std::string text = without_trailing_blanks(now) + " " + runtime::picture::format(Value(*result), kAmount);
    text.resize(f.length, ' ');
    v = text;
  }
  // The result goes in as if typed: the column's check runs on it.
  b.enter_value(b.column(), v);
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
      b.bind(Key::alt(c), [this](Browse& br, const Key& k) {
        std::optional<PageExit> exit = sv_.declaration_key(k, br.field());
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
  if (mode_ == 2 || mode_ == 3) {
    b.bind(Key::plain(KeyCode::kIns), [this](Browse& br, const Key&) { return insert_line(br); });
    b.bind(Key::alt('L'), [this](Browse& br, const Key&) { return insert_lines(br); });
    b.bind(Key::alt('R'), [this](Browse& br, const Key&) { return renumber_items(br); });
    if (mode_ == 2) b.bind(Key::alt('J'), [this](Browse& br, const Key&) { return complete_description(br); });
    b.bind(Key::plain(KeyCode::kCtrlEnter), [this](Browse& br, const Key&) { return store_asset_line(br); });
    b.bind(Key::alt_function(5), [this](Browse& br, const Key&) { return asset_lines(br); });
  }
  if (mode_ == 14 || mode_ == 15)
    b.bind(Key::plain(KeyCode::kIns), [](Browse& br, const Key&) {
      br.create_record();
      (void)br.area().unlock();
      return Step::kRedraw;
    });
  if (mode_ >= 1 && mode_ <= 3)  // not in the tables of repetitive lines opened over them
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

const runtime::table::FieldDesc* ListRun::field_desc(const char* name) {
  const int index = area_.field_index(name);
  return index < 0 ? nullptr : &area_.fields()[static_cast<std::size_t>(index)];
}

// Alt-L: n lines (1 to 9) after the current one, numbered current + 1 ...
// + n; the others keep their numbers. Numbers that would not fit are
// refused before anything is appended.
Step ListRun::insert_lines(Browse& b) {
  const std::uint32_t at = b.record();
  const char* field = mode_ == 2 ? "I8_0" : "I9_0";
  const runtime::table::FieldDesc* desc = field_desc(field);
  if (at == 0 || !desc) return Step::kContinue;
  Value count = 0.0;
  MensOptions o;
  o.row = b.cursor_row() + 1;
  o.column = 20;
  o.variable = &count;
  o.width = 1;
  o.picture = "@Z 9";
  MENS(ctx_, 14, cp860("Insere    linhas após esse Item."), o);
  const int n = runtime::is_number(count) ? static_cast<int>(std::get<double>(count)) : 0;
  if (n < 1 || n > 9) return Step::kRedraw;
  (void)area_.go_to(at);
  const double current = field_number(area_, field);
  if (!runtime::browse::fits_field(*desc, current + n)) {
    ALERT(ctx_, cp860("Os números das linhas não cabem no campo. Nada foi inserido."));
    return Step::kRedraw;
  }
  std::uint32_t first = 0;
  for (int i = 1; i <= n; ++i) {
    if (!create(area_, false)) break;
    if (first == 0) first = area_.recno();
    runtime::Status s = area_.put(field, Value(current + i));
    if (runtime::Status u = area_.unlock(); s && !u) s = u;
    if (!s) {
      failed(s);
      break;
    }
  }
  b.go_to_record(first != 0 ? first : at);
  return Step::kRedraw;
}

// Alt-R: the following lines with an item number get the next numbers;
// lines with item 0 keep it. Numbers that would not fit ITEM are refused
// before anything changes.
Step ListRun::renumber_items(Browse& b) {
  const std::uint32_t at = b.record();
  const runtime::table::FieldDesc* item = field_desc("ITEM");
  if (at == 0 || !item) return Step::kContinue;
  if (AVISOSN(ctx_, cp860("Reorganiza os nros dos Bens após esse Item.")) != 'S') return Step::kContinue;
  (void)area_.go_to(at);
  const double current = field_number(area_, "ITEM");
  if (current == 0) {
    ALERT(ctx_, cp860("Só é possível reorganizar a partir de um Item diferente de 0"), {"Ok"});
    return Step::kContinue;
  }
  std::vector<std::uint32_t> numbered;
  for (auto s = area_.skip(1); s && !area_.eof(); s = area_.skip(1))
    if (field_number(area_, "ITEM") != 0) numbered.push_back(area_.recno());
  if (!runtime::browse::fits_field(*item, current + static_cast<double>(numbered.size()))) {
    ALERT(ctx_, cp860("Os números dos itens não cabem no campo. Nada foi renumerado."));
    return Step::kRedraw;
  }
  runtime::Status s;
  for (std::size_t i = 0; s && i < numbered.size(); ++i) {
    s = area_.go_to(numbered[i]);
    if (s && !lock(area_, false)) break;
    if (s) s = area_.put("ITEM", Value(current + 1 + static_cast<double>(i)));
    touched_ = true;
  }
  if (runtime::Status u = area_.unlock(); s && !u) s = u;
  if (!s) failed(s);
  b.go_to_record(at);
  return Step::kRedraw;
}

// Alt-J on an asset's description: the clipboard's text is added at its end.
Step ListRun::complete_description(Browse& b) {
  const std::uint32_t at = b.record();
  if (at == 0 || b.field() != "I8_1" || !sv_.clipboard || !*sv_.clipboard || !runtime::is_text(**sv_.clipboard))
    return Step::kContinue;
  if (AVISOSN(ctx_, MessageLines{cp860("Essa opçao acrescenta os dado copiados com ALT M"),
                                 cp860("para o fim dessa descriçao. Confirma ? S/N    ")}) == 'N')
    return Step::kContinue;
  (void)area_.go_to(at);
  std::string text = without_trailing_blanks(field_text(area_, "I8_1")) +
                     without_trailing_blanks(std::get<std::string>(**sv_.clipboard));
  if (const auto* desc = field_desc("I8_1")) text.resize(desc->length, ' ');
  b.write(b.column(), Value(text));
  return Step::kRedraw;
}

// Ctrl-Enter on an asset or debt line: its description (and, for an asset,
// its code) become a repetitive entry of AUXABENS unless one with that
// description exists; nothing is shown.
Step ListRun::store_asset_line(Browse& b) {
  WorkArea& lines = ctx_.engine.area(kAssetLinesArea);
  if (b.record() == 0 || !lines.used()) return Step::kContinue;
  (void)area_.go_to(b.record());
  std::string descr = field_text(area_, mode_ == 2 ? "I8_1" : "I9_1");
  const double code = mode_ == 2 ? field_number(area_, "CODIGO") : 0;
  const int index = lines.field_index("DESCRICAO");
  if (index < 0) return Step::kContinue;
  descr.resize(lines.fields()[static_cast<std::size_t>(index)].length, ' ');
  for (auto s = lines.go_top(); s && !lines.eof(); s = lines.skip(1))
    if (field_text(lines, "DESCRICAO") == descr) return Step::kContinue;
  if (append_repetitive_line(ctx_, kAssetLinesArea)) {
    runtime::Status s = lines.put("DESCRICAO", Value(descr));
    if (s) s = lines.put("CODIGO", Value(code));
    if (!s) (void)lines.delete_record();  // no blank entry is left behind
    (void)lines.unlock();
    (void)lines.commit();
  }
  ctx_.engine.select(area_.number());
  return Step::kContinue;
}

// Alt-F5: the repetitive entries over the list; one transferred becomes a
// line just before the line current when Alt-F5 was pressed (its number
// minus 1), item 0.
Step ListRun::asset_lines(Browse& b) {
  WorkArea& lines = ctx_.engine.area(kAssetLinesArea);
  if (!lines.used()) return Step::kContinue;
  double line = 0;
  const char* line_field = mode_ == 2 ? "I8_0" : "I9_0";
  if (b.record() != 0) {
    (void)area_.go_to(b.record());
    line = field_number(area_, line_field);
  }
  ctx_.engine.select(kAssetLinesArea);
  ListResult r = EDITA(ctx_, 16, sv_);
  ctx_.engine.select(area_.number());
  if (!r.transferred) return Step::kRedraw;
  (void)lines.go_to(r.line);
  std::string descr = field_text(lines, "DESCRICAO");
  const double code = field_number(lines, "CODIGO");
  if (mode_ == 3) descr.resize(46);
  const runtime::table::FieldDesc* desc = field_desc(line_field);
  if (!desc || !runtime::browse::fits_field(*desc, line - 1)) {
    ALERT(ctx_, cp860("O número da linha não cabe no campo. Nada foi transferido."));
    return Step::kRedraw;
  }
  if (!create(area_, false)) return Step::kRedraw;
  runtime::Status s = area_.put(line_field, Value(line - 1));
  if (s) s = area_.put(mode_ == 2 ? "I8_1" : "I9_1", Value(descr));
  if (s && mode_ == 2) s = area_.put("CODIGO", Value(code));
  const std::uint32_t added = area_.recno();
  if (runtime::Status u = area_.unlock(); s && !u) s = u;
  if (!s) failed(s);
  b.go_to_record(added);
  return Step::kRedraw;
}

ListResult ListRun::run(bool display_only) {
  ListSetup s = setup_for(ctx_, mode_, sv_, type_);
  if (display_only) {
    Browse(ctx_.console, area_, s.columns, browse_options(s)).draw();
    return result_;
  }
  const runtime::terminal::SavedRegion status_line = ctx_.console.screen().save(24, 0, 24, 79);
  if (mode_ == 5) {
    cash_filter();
    (void)area_.go_top();
    start_ = {area_.eof() ? 0 : area_.recno(), area_.eof() ? std::string() : field_text(area_, "DESCR")};
    cash_changed({.refill_page = true, .before = std::nullopt, .after = std::nullopt});
  }
  if (s.slot != 0) {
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
    if (from_assets_) cash_changed({.refill_page = true, .before = std::nullopt, .after = std::nullopt});
    area_.clear_filter();
  }
  // What the list wrote reaches the disk now.
  if (touched_) (void)area_.commit();
  if (s.slot != 0) FECHAJAN(ctx_, s.slot);  // the setup's slot is the same for every type
  ctx_.console.screen().restore(status_line);
  ctx_.engine.select(area_.number());
  return result_;
}

bool cash_date_accepted(Context& ctx, const Value& date) {
  const Date* d = std::get_if<Date>(&date);
  if (d == nullptr || d->empty() || d->year() == kCalendarYear) return true;
  const std::string year = std::to_string(kCalendarYear);
  MENS(ctx, MessageMode::kWaitKey,
       cp860("Data fora do ano-calendário de " + year + ". Informe uma data de " + year + "."));
  return false;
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

bool append_repetitive_line(Context& ctx, int area) {
  StatusLineWaitUi ui(ctx);
  const int was = ctx.engine.selected();
  ctx.engine.select(area);
  const bool added = runtime::table::ADD_REC(ctx.engine, ui, kUntilEsc);
  ctx.engine.select(was);
  return added;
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
