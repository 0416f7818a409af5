/*
 * Lays out the printed rural-activity annex of one declaration on a Sheet. Page set 1 holds
 * properties, receipts for Brazil or abroad, the computation of the result and next-year
 * information; page set 2 holds herd, assets and debts. cell writes at a column of the current
 * row, and line writes and then moves to the next row. Sections compare the sheet's row counter
 * with the style's NROLINHAS and call CABECPAG, which resets the position (kind 0) or breaks the
 * page and repeats the heading of the section in progress. Control strings and divider lines come
 * from the sheet's PrintStyle.
 */
#include "printing/IMPDECR.h"

#include <cstddef>

#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"

namespace zep {
namespace {

using compute::Column;
using compute::Species;
using runtime::codepage::cp860;
namespace picture = runtime::picture;

// Fourteen characters when filled ("999,999,999.99"), the width amount14 is named for and the
// amount columns are spaced by.
constexpr const char* kAmount = "@E 999,999,999.99";

std::string fmt(const Decimal& v, const char* mask) { return picture::format(v, mask); }

// Blank abroad, so the property heading shows no S.R.F number column, which property_block then
// leaves empty as well.
const char* NROSRF(const PrintedDeclaration& d) { return d.abroad() ? "" : "Nro S.R.F"; }
const char* PAIS(const PrintedDeclaration& d) { return d.abroad() ? "EXTERIOR" : "BRASIL"; }

// A numeric field printed without a mask: its width, right-aligned.
std::string plain_number(int value, int width) {
  // A value wider than its field prints as asterisks: 7 in width 2 gives " 7", 123 gives "**".
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// A caption at column 0 and its amount at column 64, on one row.
void amount_row(Sheet& sheet, std::string_view caption, const Decimal& value) {
  sheet.cell(0, caption);
  sheet.line(64, amount14(value));
}

// Two rows per property: the coded fields and the name on the first, I2_06 under the name at
// column 42. I2_03 is printed only for Brazil, matching NROSRF.
void property_block(Sheet& sheet, const PrintedDeclaration& d, const PrintedProperty& p) {
  sheet.cell(2, plain_number(p.I2_07, 2));
  sheet.cell(13, fmt(p.I2_04, "@ZE 999.99"));
  sheet.cell(30, plain_number(p.I2_05, 1));
  sheet.cell(42, p.I2_01);
  sheet.cell(111, fmt(p.I2_02, "@ZE 999,999.9"));
  if (!d.abroad()) sheet.cell(124, picture::format(runtime::Value{p.I2_03}, "@R 9999999.9"));
  sheet.next_row();
  sheet.line(42, p.I2_06);
}

void properties(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  sheet.line(0, s.STRING0 + "DADOS E IDENTIFICACAO DA ATIVIDADE E DO IMOVEL EXPLORADO ");
  sheet.line(0, s.STRING1 + s.LIN_DIV2);
  sheet.cell(0, "CODIGO  PARTICIPACAO(%) COND. EXPLORACAO          NOME E LOCALIZACAO DO IMOVEL");
  sheet.line(112, std::string("AREA(ha)    ") + NROSRF(d));
  sheet.line(0, s.LIN_DIV2);
  for (const PrintedProperty& p : d.properties) {
    property_block(sheet, d, p);
    // The test follows a whole block, so the last block on a page may pass NROLINHAS. Kind 1
    // breaks the page and repeats the property column headings.
    if (sheet.row() > s.NROLINHAS) {
      sheet.line(0, s.LIN_DIV2);
      CABECPAG(sheet, d, 1);
    }
  }
  sheet.cell(0, s.STRING0);
  sheet.line(0, s.LIN_DIV1);
}

void receipts_brazil(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  sheet.line(0, "RECEITAS E DESPESAS");
  sheet.line(0, s.STRING0 + s.LIN_DIV1);
  sheet.line(0, " MES        RECEITA BRUTA MENSAL              DESPESAS DE CUSTEIO/INVESTIMENTO");
  // One row per month from REND_RURAL, receipts at column 18 and expenses at 64; the totals row
  // prints I4_01 and I4_02, not a sum of these rows.
  for (int m = 1; m <= 12; ++m) {
    sheet.cell(1, month_name(m));
    sheet.cell(18, amount14(d.main.REND_RURAL.amount(m, Column::kReceipts)));
    sheet.line(64, amount14(d.main.REND_RURAL.amount(m, Column::kExpenses)));
  }
  sheet.line(0, s.LIN_DIV1);
  sheet.cell(0, "TOTAL");
  sheet.cell(18, amount14(d.main.I4_01));
  sheet.line(64, amount14(d.main.I4_02));
  sheet.line(0, s.LIN_DIV1);
}

void receipts_abroad(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  sheet.line(0, "RECEITAS E DESPESAS");
  sheet.line(0, s.STRING1 + s.LIN_DIV2);
  sheet.line(59, "RECEITA BRUTA          DESPESAS DE");
  sheet.cell(0, "CODIGO");
  sheet.line(64, "ANUAL          CUSTEIO/INVESTIM.      RESULTADO I         RESULTADO I");
  sheet.cell(0, "DO PAIS      NOME DO PAIS");
  sheet.line(59, "MOEDA ORIGINAL        MOEDA ORIGINAL      MOEDA ORIGINAL           US$");
  sheet.line(0, s.LIN_DIV2);
  for (const PrintedProperty& p : d.properties) {
    // Only properties marked "X" are listed. The result in the currency of origin is computed here
    // as receipts minus expenses, while the US$ result comes from RESUS.
    if (p.ATV_EXTER != "X") continue;
    sheet.cell(2, p.CODPAIS);
    sheet.cell(8, d.country_name(p.CODPAIS));
    sheet.cell(58, amount14(p.RECEXT));
    sheet.cell(80, amount14(p.DESEXT));
    sheet.cell(100, amount14(p.RECEXT - p.DESEXT));
    sheet.line(119, amount14(p.RESUS));
    if (sheet.row() > s.NROLINHAS) {
      sheet.line(0, s.LIN_DIV2);
      CABECPAG(sheet, d, 2);
    }
  }
  sheet.line(0, s.LIN_DIV2);
  sheet.cell(0, "TOTAL");
  sheet.line(119, amount14(d.main.I4_01));
  sheet.line(0, s.LIN_DIV2);
}

void computation(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  const compute::Declaration& m = d.main;
  sheet.line(0, s.STRING0 + "APURACAO DO RESULTADO");
  sheet.line(0, s.LIN_DIV1);
  sheet.line(0, "APURACAO DO RESULTADO TRIBUTAVEL");
  if (d.abroad()) {
    amount_row(sheet, "Resultado I em US$", m.I4_01);
    amount_row(sheet, "Resultado I em R$ ", m.I4_03);
  } else {
    amount_row(sheet, "Receita Bruta Total", m.I4_01);
    amount_row(sheet, "Despesas de custeio e investimentos", m.I4_02);
    amount_row(sheet, "Resultado I ", m.I4_03);
  }
  amount_row(sheet, "Prejuizo de Exercicio Anterior", m.I4_04);
  amount_row(sheet, "Resultado apos a comp. de prejuizo", m.I4_05);
  amount_row(sheet, "Opcao pelo Arbitramento sobre Receita Bruta ", m.I4_06);
  amount_row(sheet, "RESULTADO TRIBUTAVEL", m.I4_07);
  sheet.line(0, s.LIN_DIV1);
  sheet.line(0, "");
}

void next_year(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  const compute::Declaration& m = d.main;
  static const std::string kAdvance = cp860("Adiantamento em até 2007 ref. a produtos entregue em 2008");
  sheet.line(0, "INFORMACOES PARA O EXERCICIO SEGUINTE ");
  amount_row(sheet, "Prejuizo a compensar", m.I5_08);
  amount_row(sheet, "Receita recebida em 2008 por conta de venda p/entrega futura", m.I5_09);
  sheet.line(0, s.LIN_DIV1);
  sheet.line(0, "APURACAO DO RESULTADO NAO-TRIBUTAVEL");
  amount_row(sheet, kAdvance, m.I5_10);
  amount_row(sheet, "RESULTADO NAO-TRIBUTAVEL", m.I6_10);
  sheet.line(0, s.LIN_DIV1);
}

// When the counter plus `room` passes the page: break and header kind 0.
void keep_room(Sheet& sheet, const PrintedDeclaration& d, int room) {
  // Example: at row 45 with room 17, 62 is compared with NROLINHAS; when it passes, the section
  // starts on a new page under a kind 0 header.
  if (sheet.row() + room > sheet.style().NROLINHAS) {
    sheet.page_break();
    CABECPAG(sheet, d, 0);
  }
}

void page1(Sheet& sheet, const PrintedDeclaration& d, int AQUEPAG) {
  CABECPAG(sheet, d, 0);
  properties(sheet, d);
  // Room asked before each section: 17 rows before the twelve-month Brazil table, 9 before the
  // abroad one, then 10 before the computation and 8 before the next-year information.
  keep_room(sheet, d, d.abroad() ? 9 : 17);
  if (d.abroad())
    receipts_abroad(sheet, d);
  else
    receipts_brazil(sheet, d);
  keep_room(sheet, d, 10);
  computation(sheet, d);
  keep_room(sheet, d, 8);
  next_year(sheet, d);
  // With AQUEPAG 1, page set 2 follows on the same sheet and PAGINA2 decides whether to break;
  // otherwise page set 1 ends with a page break.
  if (AQUEPAG == 1)
    PAGINA2(sheet, d, true);
  else
    sheet.page_break();
}

void herd(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  sheet.line(0, "MOVIMENTACAO DO REBANHO (quantidade de animais)");
  sheet.line(0, s.STRING1 + s.LIN_DIV2);
  sheet.line(0,
             "     ESPECIE           ESTOQUE INICIAL     COMPRAS NO ANO    NASCIDOS NO ANO   CONSUMO E PERDAS  "
             "    VENDAS NO ANO      ESTOQUE FINAL");
  sheet.line(0, s.LIN_DIV2);
  struct Line {
    const char* label;
    Species species;
  };
  static constexpr Line kLines[] = {{"BOVINOS/BUFALINOS", Species::kB},
                                    {"SUINOS           ", Species::kS},
                                    {"CAPRINOS E OVINOS", Species::kC},
                                    {"ASININOS E MUARES", Species::kA},
                                    {"OUTROS           ", Species::kV1}};
  // Counts are read as h.at(1) to h.at(5) in the order of the column headings. For example 10
  // initial, 5 bought, 3 born, 2 consumed or lost and 4 sold print a final stock of 12.
  for (const Line& l : kLines) {
    const compute::Herd& h = d.main.herd;
    // Final stock = initial + purchases + births - consumption and losses - sales.
    const Decimal counts[6] = {h.at(1, l.species), h.at(2, l.species), h.at(3, l.species), h.at(4, l.species),
                               h.at(5, l.species),
                               h.at(1, l.species) + h.at(2, l.species) + h.at(3, l.species) - h.at(4, l.species) -
                                   h.at(5, l.species)};
    MOSLIN(sheet, l.label, counts);
  }
  sheet.line(0, s.STRING0 + s.LIN_DIV1);
}

void no_information(Sheet& sheet) {
  sheet.next_row();
  sheet.line(0, sheet.style().LIN_DIV1);
  sheet.line(0, "Sem informacoes");
  sheet.line(0, sheet.style().LIN_DIV1);
}

// A description in pieces of `piece` characters of the field: trimmed on
// one row at `short_col` when it fits, otherwise piece by piece at
// `long_col` until the trimmed length is used up or a piece is blank, with
// the continuation header `kind` when a piece leaves the counter past 57.
// `last_row` writes the amounts on the row of the last piece.
template <typename LastRow>
void pieces(Sheet& sheet, const PrintedDeclaration& d, std::string_view field, std::size_t piece, int short_col,
            int long_col, int kind, LastRow last_row) {
  const std::string_view trimmed = trim_right(field);
  if (trimmed.size() <= piece) {
    sheet.cell(short_col, trimmed);
    last_row();
    return;
  }
  const auto blank = [](std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; };
  std::size_t at = 0;
  sheet.cell(long_col, field.substr(0, piece));
  for (;;) {
    at += piece;
    // Example with piece 103 and a trimmed length of 150: row one holds characters 0 to 102. At
    // 103 the piece is not blank, so row two holds 103 to 205. At 206 the loop ends and last_row
    // writes the amounts on row two.
    const bool more = at < trimmed.size() && !blank(field.substr(at, piece));
    if (!more) break;
    sheet.next_row();
    if (sheet.row() > sheet.style().NROLINHAS - 3) {
      sheet.line(0, sheet.style().LIN_DIV2);
      CABECPAG(sheet, d, kind);
    }
    sheet.cell(long_col, field.substr(at, piece));
  }
  last_row();
}

}  // namespace

std::string amount14(const Decimal& v) { return fmt(v, kAmount); }

// The mask puts the punctuation between the digits: "12345678901" prints as "123.456.789-01".
std::string cpf_text(const std::string& cpf) { return picture::format(runtime::Value{cpf}, "@R 999.999.999-99"); }

const char* month_name(int month) {
  static constexpr const char* kNames[] = {"Janeiro  ", "Fevereiro", "Marco    ", "Abril    ",
                                           "Maio     ", "Junho    ", "Julho    ", "Agosto   ",
                                           "Setembro ", "Outubro  ", "Novembro ", "Dezembro "};
  // Every name is nine characters, and an out-of-range month gives nine blanks, so the column
  // after it stays aligned.
  return month >= 1 && month <= 12 ? kNames[month - 1] : "         ";
}

void CABECPAG(Sheet& sheet, const PrintedDeclaration& d, int kind) {
  const PrintStyle& s = sheet.style();
  // Kind 0 only resets the position, for the first header of a sheet or after the caller's own
  // page break; every other kind breaks the page itself.
  if (kind == 0)
    sheet.reset_position();
  else
    sheet.page_break();
  sheet.cell(0, s.STRING0);
  sheet.line(0, s.LIN_DIV1);
  sheet.cell(0, "Nome: " + std::string(trim_right(d.NOMECONTR)));
  sheet.line(58, "EXERCICIO 2009");
  sheet.cell(0, "CPF: ");
  sheet.cell(6, cpf_text(d.CPF));
  sheet.line(58, "Ano-Calendario 2008");
  sheet.cell(0, std::string("ATIVIDADE RURAL - ") + PAIS(d));
  sheet.line(46, "IMPOSTO DE RENDA - PESSOA FISICA");
  sheet.line(0, s.LIN_DIV1);
  // Kinds 1, 3 and 4 repeat the column headings of the properties, assets and debts tables. Kind 2
  // and any other value add nothing after the common heading.
  switch (kind) {
    case 1:
      sheet.line(0, s.STRING1 + s.LIN_DIV2);
      sheet.line(0,
                 std::string("CODIGO  PARTICIPACAO(%) COND. EXPLORACAO          NOME E LOCALIZACAO DO IMOVEL    "
                             "                    AREA(ha)  ") +
                     NROSRF(d));
      sheet.line(0, s.LIN_DIV2);
      break;
    case 3:
      sheet.cell(0, s.STRING0);
      sheet.cell(1, "BENS DA ATIVIDADE RURAL");
      sheet.line(60, "(Valores em Reais)");
      sheet.line(0, s.STRING1 + s.LIN_DIV2);
      sheet.cell(0, "CODIGO");
      sheet.cell(33, "DISCRIMINACAO");
      sheet.line(128, "VALOR");
      break;
    case 4:
      sheet.cell(0, s.STRING0);
      sheet.cell(0, "DIVIDAS VINCULADAS A ATIVIDADE RURAL");
      sheet.line(60, "(Valores em Reais)");
      sheet.line(0, s.STRING1 + s.LIN_DIV2);
      sheet.cell(22, "DISCRIMINACAO");
      sheet.line(78, "CONTRAIDAS ATE 2007  CONTRAIDAS EM 2008  PAGAS  EM 2008");
      break;
    default:
      break;
  }
}

// Page set 1 may run on into page set 2 (AQUEPAG 1). Any other page_set prints page set 2 alone,
// starting with its own kind 0 header.
void print_annex(Sheet& sheet, const PrintedDeclaration& d, int page_set, int AQUEPAG) {
  if (page_set == 1)
    page1(sheet, d, AQUEPAG);
  else
    PAGINA2(sheet, d, false);
}

void MOSLIN(Sheet& sheet, std::string_view label, const Decimal (&counts)[6]) {
  sheet.cell(1, label);
  static constexpr int kColumns[6] = {28, 47, 66, 85, 104, 123};
  for (int i = 0; i < 6; ++i) sheet.cell(kColumns[i], fmt(counts[i], "@E 999,999.99"));
  sheet.next_row();
}

void LIST_BENS(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  sheet.line(60, "(Valores em Reais)");
  sheet.line(0, s.STRING1 + s.LIN_DIV2);
  sheet.cell(0, "CODIGO");
  sheet.cell(33, "DISCRIMINACAO");
  sheet.line(128, "VALOR");
  // Descriptions go in 103-character pieces at column 7 with kind 3 continuation headers, and the
  // value goes at column 119 on the last piece's row.
  for (std::size_t i = 0; i < d.assets.size(); ++i) {
    const PrintedAsset& a = d.assets[i];
    sheet.cell(1, fmt(Decimal::from_int(a.CODIGO), "@ez 99"));
    pieces(sheet, d, a.I8_1, 103, 7, 7, 3, [&] { sheet.line(119, amount14(a.I8_2)); });
    // No break after the last asset, so a full page does not end with an empty continuation
    // heading; PAGINA2 checks the room for the next section itself.
    if (sheet.row() > s.NROLINHAS && i + 1 < d.assets.size()) {
      sheet.line(0, s.LIN_DIV2);
      CABECPAG(sheet, d, 3);
    }
  }
  sheet.line(0, s.LIN_DIV2);
}

void LIST_DIV(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  sheet.line(60, "(Valores em Reais)");
  sheet.line(0, s.STRING1 + s.LIN_DIV2);
  sheet.cell(22, "DISCRIMINACAO");
  sheet.line(78, "CONTRAIDAS ATE 2007  CONTRAIDAS EM 2008  PAGAS  EM 2008");
  for (std::size_t i = 0; i < d.debts.size(); ++i) {
    const PrintedDebt& debt = d.debts[i];
    // Descriptions go in 70-character pieces, at column 1 when they fit one piece and at column 0
    // when split. The three amounts share the last piece's row.
    pieces(sheet, d, debt.I9_1, 70, 1, 0, 4, [&] {
      sheet.cell(83, amount14(debt.I9_2));
      sheet.cell(103, amount14(debt.I9_3));
      sheet.line(119, amount14(debt.I9_4));
    });
    if (sheet.row() > s.NROLINHAS && i + 1 < d.debts.size()) {
      sheet.line(0, s.LIN_DIV2);
      CABECPAG(sheet, d, 4);
    }
  }
  sheet.line(0, s.LIN_DIV2);
}

void PAGINA2(Sheet& sheet, const PrintedDeclaration& d, bool after_page1) {
  const PrintStyle& s = sheet.style();
  if (!after_page1) {
    CABECPAG(sheet, d, 0);
  } else if (sheet.row() > 50) {
    sheet.page_break();
    CABECPAG(sheet, d, 0);
  }
  herd(sheet, d);

  if (sheet.row() > s.NROLINHAS - 5) {
    sheet.page_break();
    CABECPAG(sheet, d, 0);
  }
  sheet.cell(0, s.STRING0);
  sheet.cell(1, "BENS DA ATIVIDADE RURAL");
  if (d.assets.empty())
    no_information(sheet);
  else
    LIST_BENS(sheet, d);

  if (sheet.row() > s.NROLINHAS - 5) {
    // Here the page ends with a blank row and a form-feed cell instead of page_break, and the kind
    // 0 header then resets the position.
    sheet.line(0, " ");
    sheet.cell(0, "\f");
    CABECPAG(sheet, d, 0);
  }
  sheet.cell(0, s.STRING0);
  sheet.cell(1, "DIVIDAS VINCULADAS A ATIVIDADE RURAL");
  if (d.debts.empty()) {
    no_information(sheet);
  } else {
    // A debt list with fewer than ten rows left before NROLINHAS starts after a kind 4 header,
    // which breaks the page.
    if (sheet.row() + 10 > s.NROLINHAS) CABECPAG(sheet, d, 4);
    LIST_DIV(sheet, d);
  }
  sheet.line(0, "");
  sheet.page_break();
}

}  // namespace zep
