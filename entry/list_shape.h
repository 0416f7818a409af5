#pragma once
// A list of the list editor as a value: what it shows (columns, rectangle,
// headings, footer), what it lets the user do (append row, deletion, help),
// what a record created in it gets (the declaration's key, the list's type)
// and the keys it adds (ListKeys: numbered lines, repetitive entries, marks,
// the cash book's orders ...). The owner of a list builds its shape:
//
//   ListSpec notes = notes_list();                       // entry/notes_list.h
//   ListSpec marks = taxpayer_marking_list(ctx, "Trans");  // entry/register_lists.h
//   ListResult r = EDITA(ctx, marks, services);          // over the current area
//
// EDITA(ctx, mode, ...) looks the shape of a numbered mode up (EDITRUR.cpp,
// list_spec_for) and runs it the same way.
//
// A shape is built for one opening: its ListKeys may keep state for as long
// as the list runs (the cash book's subtotal marks).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/browse/browse.h"
#include "runtime/form/form.h"

namespace zep {

class ListRun;

// Keys and hooks a list adds to the list editor's own. Every hook has a
// default that does nothing, so a binder overrides only what it needs.
class ListKeys {
 public:
  virtual ~ListKeys() = default;
  // Binds its keys on the list's browse (after the editor's common keys,
  // before the caller's ListServices::bindings).
  virtual void bind(ListRun& /*run*/, runtime::browse::Browse& /*b*/) {}
  // Before the list is shown / after its browse ended for good.
  virtual void opening(ListRun& /*run*/) {}
  virtual void leaving(ListRun& /*run*/) {}
  // After the browse ended: true shows the list again (the cash book after a
  // transfer switches to the entry's type).
  virtual bool again(ListRun& /*run*/) { return false; }
  // Before a record is created: false refuses it (the binder said why).
  // `numbered` is false when the binder itself numbers the record (Ins).
  virtual bool may_create(ListRun& /*run*/, runtime::table::WorkArea& /*area*/, bool /*numbered*/) { return true; }
  // A record just created (current and locked): its further key fields.
  virtual runtime::Status created(ListRun& /*run*/, runtime::table::WorkArea& /*area*/, bool /*numbered*/) {
    return {};
  }
  // Before the lock of a write or a deletion is taken; after a cell was
  // written; after a record was deleted (the area stands on the record).
  virtual void locking(ListRun& /*run*/) {}
  virtual void written(ListRun& /*run*/) {}
  virtual void deleted(ListRun& /*run*/) {}
  // The check of a field, when this binder knows it; nullopt: not its field.
  virtual std::optional<runtime::form::Verdict> check(ListRun& /*run*/, const std::string& /*field*/,
                                                      runtime::Value& /*value*/) {
    return std::nullopt;
  }
};

struct ListSpec {
  // The list editor's number for this list (EDITA's `mode`), for the reader
  // and the diagnostics; 0 for a list opened only through its shape.
  int mode = 0;
  std::vector<runtime::browse::Column> columns{};
  int top = 0, left = 0, bottom = 0, right = 0;  // the rectangle, border included
  int slot = 0;         // framed window slot the list opens; 0: drawn inside the page
  int enter_last = 0;   // last column (0-based) Enter goes through; -1: Enter stays
  bool enter_wraps = true;  // false: Enter stays in the last Enter column
  std::uint8_t head_join = 0xC2;  // "┬"; "┼" for the debts list
  bool footing = false;           // "┴─" on the last inner row
  // The footer line (code page 860, shown on the status line while the list
  // runs); empty keeps the status line as it is. Centred unless
  // footer_centred is false.
  std::string footer{};
  bool footer_centred = true;

  // What the user may do.
  bool append_row = false;  // an empty row after the last record creates one
  bool deletable = false;   // Del deletes after "Confirma a Exclusão desse Item? S/N"
  bool help_key = false;    // F12 shows the field's help (ListServices::help)
  bool caller_keys = false; // ListServices::bindings apply (the page editors' own keys)

  // What a record created here gets and how it is written.
  bool declaration_key = false;  // CPF and ATV_EXTER of the open declaration
  std::string type_field{};      // this field gets `type` ("TIPOCR" of the cash book)
  char type = 0;                 // the list's type: 'C' receipts, 'D' expenses
  bool shared_table = false;     // appends wait until Esc (tables of repetitive lines)
  int lock_wait = 5;             // seconds a write waits for its record; deletions try once

  // F1, F2, F3 ... put these orders in force instead of changing pages.
  std::vector<int> order_keys{};
  // The list's own keys and hooks, in binding order.
  std::vector<std::shared_ptr<ListKeys>> keys{};
};

}  // namespace zep
