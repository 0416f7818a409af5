#pragma once
// Inside the list editor (EDITRUR.cpp, cash_book.cpp): the run of one list,
// its set-up and the constants the two files share. Not for use elsewhere;
// EDITRUR.h is the list editor's face.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entry/EDITRUR.h"
#include "runtime/browse/browse.h"
#include "runtime/table/table.h"

namespace zep {

constexpr int kAssetLinesArea = 22;
constexpr int kCashLinesArea = 23;
// A wait for a shared table that only Esc ends.
constexpr double kUntilEsc = 1e9;
constexpr const char* kAmount = "@E 999,999,999.99";

struct ListSetup {
  std::vector<runtime::browse::Column> columns;
  int top = 0, left = 0, bottom = 0, right = 0;
  int enter_last = 0;  // 0-based; -1: Enter stays in its column
  int slot = 0;        // framed window slot; 0: inside the page
  const char* footer = "";  // UTF-8; "" keeps the footer line as it is
  std::uint8_t head_join = 0xC2;
  bool footing = false;
  bool enter_wraps = true;  // false: Enter stays in the last Enter column
};

// "Descrição do Rendimento" or "Descrição da Despesa ou Custeio" (cp860).
std::string cash_heading(char type);

// One run of a list: the browse, its window, its keys and the cash book's
// state while it is open.
class ListRun {
 public:
  ListRun(Context& ctx, ListServices& sv, int mode, const EditaOptions& eo)
      : ctx_(ctx), sv_(sv), mode_(mode), type_(eo.cash_type == 'D' ? 'D' : 'C'), from_assets_(eo.from_assets),
        area_(ctx.engine.current()) {}

  ListResult run(bool display_only);

 private:
  runtime::browse::Options browse_options(const ListSetup& s);
  void bind_common(runtime::browse::Browse& b);
  void bind_cash_book(runtime::browse::Browse& b);
  bool create(runtime::table::WorkArea& area, bool numbered = true);
  bool lock(runtime::table::WorkArea& area, bool deleting);
  void failed(const runtime::Status& s);
  runtime::browse::Step calculator(runtime::browse::Browse& b);
  void cash_changed(CashBookChange change);
  std::optional<CashEntry> cash_entry();
  void cash_filter();
  runtime::browse::Step reorder(runtime::browse::Browse& b, bool add);
  runtime::browse::Step subtotal(runtime::browse::Browse& b, bool end);
  bool store_line(runtime::table::WorkArea& entry);
  runtime::browse::Step insert_line(runtime::browse::Browse& b);
  runtime::browse::Step insert_lines(runtime::browse::Browse& b);
  runtime::browse::Step renumber_items(runtime::browse::Browse& b);
  runtime::browse::Step complete_description(runtime::browse::Browse& b);
  const runtime::table::FieldDesc* field_desc(const char* name);
  runtime::browse::Step store_asset_line(runtime::browse::Browse& b);
  runtime::browse::Step asset_lines(runtime::browse::Browse& b);
  runtime::browse::Step cash_lines(runtime::browse::Browse& b);
  std::optional<runtime::form::Verdict> check(const std::string& field, runtime::Value& v);

  Context& ctx_;
  ListServices& sv_;
  int mode_;
  char type_;
  bool from_assets_;
  runtime::table::WorkArea& area_;
  ListResult result_;
  // Cash book: the subtotal marks (record and description) and the type to
  // show next after a transfer.
  struct Mark {
    std::uint32_t recno = 0;
    std::string descr;
  };
  Mark start_, end_;
  std::optional<char> switch_to_;
  std::uint32_t transferred_entry_ = 0;
  bool touched_ = false;  // a record of the list's table was written
  runtime::browse::Browse* browse_ = nullptr;  // the list's browse while it runs
  // The cash-book entry as it was when its lock was taken for a write or a
  // deletion.
  std::optional<CashEntry> before_;
};

}  // namespace zep
