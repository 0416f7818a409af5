#pragma once
// The list editor's engine: a browse over a work area, one record per row
// and one column per field, whose cells are edited in place through form
// entry (the classic TBrowse with its key loop).
//
//   Browse list(console, area, {{.heading = "Data", .field = "DT_LC", .picture = "@D"}, ...},
//               {.top = 5, .left = 1, .bottom = 18, .right = 79, .enter_last = 3,
//                .append_row = true, .exit_keys = page_keys()});
//   list.bind(Key::alt('O'), [&](Browse& b, const Key&) { ...; return Step::kRedraw; });
//   Key how = list.edit();   // the exit key that handed back
//
// Layout. The list is drawn inside the rectangle's border (the border is the
// caller's window or page): headings on the first inner row, the heading
// separator ("─" with `head_join` under each column separator) on the
// second, one row per record below, and with `footing` a footing separator
// ("─" with "┴") on the last inner row. Columns are separated by "│". A
// column is as wide as the wider of its heading and its displayed value.
// Fixed columns stay at the left when the others scroll sideways; the
// cursor never enters them.
//
// Rows. The rows are the area's visible records in its active order (its
// filter and the hiding of deleted records apply). With `append_row` one
// empty row can follow the last record: Down on the last record enters it,
// an empty table starts on it, and typing into it creates a record (the
// `append` hook gives it its key). Up, PgUp, Ctrl-PgUp and Ctrl-PgDn leave
// it; Down and PgDn do nothing there.
//
// Keys (after the caller's bindings and exit keys, which win):
//   Up Down PgUp PgDn          one row, one screen
//   Ctrl-PgUp Ctrl-PgDn        first, last record
//   Left Right                 previous, next column
//   Home End                   first, last column on the screen
//   Ctrl-Left Ctrl-Right       scroll the columns sideways by one
//   Ctrl-Home Ctrl-End         first, last column of the list
//   Enter, a printable char    edits the cell (the character is the first
//                              keystroke); a column whose `when` is false is
//                              not entered and the cursor moves on as after
//                              Enter
//   a left click on a cell     puts the cursor there
//   Del                        with `deletable`, unless on the append row:
//                              asks `confirm_delete`, locks, deletes
//   Alt-M Alt-C Alt-V          with a clipboard: copy the cell; paste into
//                              the cell; paste into a new record (only where
//                              the append row exists, so no record is ever
//                              made without its key); a paste goes through
//                              the column's `when` and check as typing does
//
// Editing a cell: a one-field entry with the column's picture over the cell,
// left by Enter, Up, Down, PgUp, PgDn, Esc or an exit key. The column's
// check runs when it is left (not on Esc nor an exit key, whose typing is
// kept). A changed value is written under the record's lock (`lock`); on the
// append row the record is created first. Then the key that left the entry
// carries on: Enter (or typing past the end) to the next column, from
// `enter_last` to the first column of the next row (the append row after
// the last record); Up and Down move; PgUp and PgDn act as Up and Down,
// except on a record just created; a write that changed the record's order
// key redraws the list in the new order on the same record and carries
// nothing.
//
// Invariants:
//  (1) rows_ holds the record numbers shown, top first, at most page_rows();
//  (2) on the append row, appending_ is true and cursor_ == rows_.size() <
//      page_rows(); otherwise cursor_ < rows_.size() (or rows_ is empty and
//      no row has the cursor);
//  (3) col_ is a column the cursor may enter, shown on the screen.
//
// The console and the area outlive the browse. Texts are code page 860.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/form/form.h"
#include "runtime/keys/key.h"
#include "runtime/picture/picture.h"
#include "runtime/table/table.h"
#include "runtime/terminal/colour.h"
#include "runtime/terminal/console.h"

namespace runtime::browse {

using table::WorkArea;

struct Column {
  std::string heading{};  // code page 860
  std::string field{};    // the field the cell edits; empty: shown only
  std::string picture{};
  // The value shown; empty: the field's value.
  std::function<Value(WorkArea&)> display{};
  int width = 0;  // 0: the wider of the heading and the displayed value
  // Runs when a cell entry is left (not on Esc): may change the value;
  // refusing keeps the cursor in the cell.
  std::function<form::Verdict(Value&)> valid{};
  // False: the cell is not entered (the caller may say why).
  std::function<bool()> when{};
  // Runs just before the cell's entry opens, with the cell's screen row and
  // its record (the area stands on it; 0 on the append row), and when the
  // entry has closed, however it was left: a window shown beside the cell
  // while it is edited.
  std::function<void(int row, std::uint32_t recno)> entered{};
  std::function<void()> left{};
  bool fixed = false;  // stays at the left; the cursor does not enter it
};

struct Options {
  int top = 0, left = 0, bottom = 24, right = 79;  // the rectangle, border included
  std::uint8_t head_join = 0xC2;                   // "┬" (0xC5 "┼" for the debts list)
  bool footing = false;                            // "┴─" on the last inner row
  terminal::Attr colour = 0x1E;                    // cells
  terminal::Attr cursor_colour = 0x1F;             // the cell under the cursor, the append row
  terminal::Attr edit_colour = 0x07;               // the cell being edited
  int enter_last = 0;  // last column (0-based) Enter advances through; -1: Enter stays
  bool enter_wraps = true;  // from enter_last Enter goes to the next row; false: it stays
  bool append_row = false;
  bool deletable = true;
  // Keys that end edit() at once, also from inside a cell entry.
  std::vector<keys::Key> exit_keys{};
  // Asked before a deletion; empty: no question.
  std::function<bool()> confirm_delete{};
  // Takes the current record's lock, for a write (deleting = false) or a
  // deletion; empty: one attempt. False: nothing is written.
  std::function<bool(WorkArea&, bool deleting)> lock{};
  // Appends a record, leaves it current and locked and gives it its key;
  // empty: a blank record. False: nothing was created.
  std::function<bool(WorkArea&)> append{};
  // After a cell was written (the area stands on the record).
  std::function<void(int column, const Value& value)> changed{};
  // After a record was deleted.
  std::function<void()> deleted{};
  // A write, a creation or a deletion failed (after `lock` or `append` said
  // why themselves, with Status::ok()).
  std::function<void(const Status&)> failed{};
  // Shows the list's footer (the help line under it): when edit() starts
  // and again after a handler redrew the list.
  std::function<void()> footer{};
  std::optional<Value>* clipboard = nullptr;  // Alt-M, Alt-C, Alt-V; the caller's
  picture::Options picture{};                 // two-digit years
  // Tells why a cell's typing is no value (form::ReadOptions::tell).
  std::function<void(std::string_view text)> tell{};
};

enum class Step : std::uint8_t {
  kContinue,  // the key was handled; nothing to re-read
  kRedraw,    // the table changed: the rows are read again around the cursor
  kExit,      // edit() ends and answers the key
};
class Browse;
using Handler = std::function<Step(Browse&, const keys::Key&)>;

class Browse {
 public:
  Browse(terminal::Console& console, WorkArea& area, std::vector<Column> columns, Options options);

  // A key the caller handles; binding a key again replaces its handler.
  void bind(keys::Key key, Handler handler);
  Options& options() { return options_; }
  const std::vector<Column>& columns() const { return columns_; }
  WorkArea& area() { return area_; }
  terminal::Console& console() { return console_; }

  // Paints the list around the area's current record, without a highlight
  // and without reading a key.
  void draw();
  // Takes the keyboard until an exit key (or a handler's kExit) and answers
  // that key; a browse without columns answers Esc at once. The cursor
  // starts on the area's current record (the first when it is at its end,
  // the one before when the list does not show it); the area is left on
  // the cursor's record. Shows the footer (Options::footer) first.
  keys::Key edit();

  // --- where the cursor is (for handlers) ----------------------------------
  bool on_append_row() const { return appending_; }
  // The cursor's record; 0 on the append row or in an empty list.
  std::uint32_t record() const;
  int column() const { return col_; }
  const std::string& field() const { return columns_[static_cast<std::size_t>(col_)].field; }
  int cursor_row() const;  // screen row of the cursor's row
  int cursor_col() const;  // screen column of the cursor's cell
  int page_rows() const;

  // --- what handlers may do ------------------------------------------------
  // Puts the cursor on a record (kept on its screen row when it can be) and
  // re-reads the rows; 0 or a record the list does not show: the first.
  void go_to_record(std::uint32_t recno);
  // Re-reads the rows around the cursor's record.
  void refresh();
  // Writes a value into a column of the cursor's record (creating it first
  // on the append row) under its lock. False when nothing was written.
  bool write(int column, const Value& value);
  // Writes a value into a column as if it had been typed into its cell (a
  // paste, a calculator's result): a column the cursor may not enter
  // (`when` false) takes nothing, and the column's check runs first, with
  // `entered` and `left` around it as around an entry; it may change the
  // value or refuse it. False when nothing was written.
  bool enter_value(int column, Value value);
  // Creates a record (the append hook) and puts the cursor on it.
  bool create_record();
  // Whether a value is of the type the column's field stores.
  bool same_type(int column, const Value& value) const;

 private:
  struct Place {
    int col;    // index into columns_
    int x;      // screen column
    int width;
  };
  void settle(std::uint32_t recno, int row);
  void fill_rows(std::uint32_t top);
  std::uint32_t step_from(std::uint32_t recno, std::int64_t n);
  std::uint32_t first_record();
  std::uint32_t last_record();
  std::vector<Place> places() const;
  void keep_column_visible();
  int widest(int column);
  void paint(bool highlight);
  void paint_row(int screen_row, std::uint32_t recno, bool cursor_row, bool highlight,
                 const std::vector<Place>& shown);
  Value cell_value(int column);
  int next_enterable(int from, int direction) const;

  Step on_key(const keys::Key& key);
  void move_rows(std::int64_t n);
  void click(int row, int col);
  void leave_append_row();
  void enter_append_row();
  void move_down();
  void move_up();
  void delete_row();
  Step edit_cell(std::optional<keys::Key> first);
  void carry(const form::ReadResult& r, bool created);
  void next_cell();
  Step clipboard_key(const keys::Key& key);
  void report(const Status& s);

  terminal::Console& console_;
  WorkArea& area_;
  std::vector<Column> columns_;
  Options options_;
  struct Binding {
    keys::Key key;
    Handler handler;
  };
  std::vector<Binding> bindings_;
  std::vector<int> widths_;
  std::vector<std::uint32_t> rows_;
  int cursor_ = 0;
  bool appending_ = false;
  int col_ = 0;
  int first_col_ = 0;  // first scrolling column shown
  bool reordered_ = false;  // the last write moved its record in the order
  std::optional<keys::Key> exit_key_{};
};

// The value of a blank field of this type (for a C field: its width in
// blanks).
Value blank_value(const table::FieldDesc& field);

// Whether a number fits a numeric field as the table stores it (width with
// sign and point, decimals).
bool fits_field(const table::FieldDesc& field, double value);

}  // namespace runtime::browse
