#pragma once
// The run of one list of the list editor, as the list's keys (ListKeys) see
// it: the context, the caller's services, the list's area and shape, and the
// editor's own ways of creating, locking and reporting. EDITRUR.h is the
// list editor's face; this header is for the files that write ListKeys.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entry/EDITRUR.h"
#include "entry/list_shape.h"
#include "runtime/browse/browse.h"
#include "runtime/table/table.h"

namespace zep {

// A wait for a shared table that only Esc ends.
constexpr double kUntilEsc = 1e9;
constexpr const char* kAmount = "@E 999,999,999.99";

// "Descrição do Rendimento" or "Descrição da Despesa ou Custeio" (cp860).
std::string cash_heading(char type);

class ListRun {
 public:
  ListRun(Context& ctx, ListServices& sv, ListSpec shape, bool from_assets)
      : ctx_(ctx), sv_(sv), spec_(std::move(shape)), from_assets_(from_assets), area_(ctx.engine.current()) {}

  ListResult run(bool display_only);

  // --- for the list's keys --------------------------------------------------
  Context& ctx() { return ctx_; }
  ListServices& services() { return sv_; }
  ListSpec& shape() { return spec_; }
  runtime::table::WorkArea& area() { return area_; }
  ListResult& result() { return result_; }
  // The list's browse while it runs; nullptr otherwise.
  runtime::browse::Browse* browse() { return browse_; }
  // Opened from the assets list (the cash book sums page 2 when left).
  bool from_assets() const { return from_assets_; }
  // A record of the list's table was written: the table is committed when
  // the list is left.
  void touch() { touched_ = true; }
  // Creates a record in `area` (the list's own or a table it writes into)
  // with the list's wait and its key fields; left current and locked.
  // `numbered` false: the caller numbers it. False: nothing was created.
  bool create(runtime::table::WorkArea& area, bool numbered = true);
  // Takes the current record's lock for a write or a deletion.
  bool lock(runtime::table::WorkArea& area, bool deleting);
  // Tells the user that a write failed.
  void failed(const runtime::Status& s);
  // A description of `field` in the list's area; nullptr when it has none.
  const runtime::table::FieldDesc* field_desc(const char* name);

 private:
  runtime::browse::Options browse_options();
  void bind_common(runtime::browse::Browse& b);
  runtime::browse::Step calculator(runtime::browse::Browse& b);
  std::optional<runtime::form::Verdict> check(const std::string& field, runtime::Value& v);
  void leave();

  Context& ctx_;
  ListServices& sv_;
  ListSpec spec_;
  bool from_assets_;
  runtime::table::WorkArea& area_;
  ListResult result_;
  bool touched_ = false;  // a record of the list's table was written
  runtime::browse::Browse* browse_ = nullptr;  // the list's browse while it runs
};

}  // namespace zep
