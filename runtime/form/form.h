#pragma once
// Form entry: typed fields at screen positions, each edited through its
// picture, read one after another until the user leaves the form (the
// classic @ ... GET with READ).
//
//   Form form(console, {.colours = set});
//   form.add({.row = 3, .col = 26, .var = Var::of(NOMECONTR), .picture = "@!"});
//   form.add({.row = 4, .col = 6, .var = Var::of(ESTATUS), .picture = "@ez 99",
//             .valid = [&] { return look_up_status(); }});
//   form.bind(Key::function(3), [&](const Active&) { return go_to_page(3); });
//   ReadResult r = form.read();
//
// Reading. The fields are shown in the unselected colour of the colour set;
// the one being edited in the enhanced colour. A field whose condition
// (`when`) is false is skipped in either direction. A field is left by:
//   Enter                   to the next field; from the last the read ends
//                           (Exit::kPastLast)
//   typing past the end     as Enter, unless ReadOptions::confirm
//   Down, Tab               to the next field; on the last the cursor stays
//                           there (the field is entered again)
//   Up, Shift-Tab           to the previous field; on the first the cursor
//                           stays there
//   PgUp, PgDn              the read ends (Exit::kPgUp / kPgDn)
// With ReadOptions::exit_at_edges (the classic SET EXIT), Down or Tab on the
// last field ends the read (kPastLast) and Up or Shift-Tab on the first ends
// it too (kPastFirst): what a one-cell entry in a list needs.
// Leaving by these keys first assigns the typed value to the variable, then
// runs the check (`valid`): a refused check keeps the cursor in the field
// (the field shows the variable as assigned); a check may also end the read
// as soon as it returns (Exit::kCheck). A date that does not exist is not
// assigned: the user is told (ReadOptions::tell) and the cursor stays.
//   Esc                     puts back the value the field had when the
//                           cursor entered it and ends the read (Exit::kEsc)
//   a bound key             assigns what was typed (when it is a valid
//                           value), runs the key's handler without the
//                           check; the handler ends the read (Exit::kBound)
//                           or lets it go on. Bound keys win over the keys
//                           above (Tab and Shift-Tab are usually bound as
//                           page keys).
//
// A left click in the field moves the cursor there; on another field it
// leaves this one as Enter would (assigning and checking) for that one.
//
// Editing keys: Left, Right, Home, End (after the last character typed),
// Backspace, Del, Ctrl+Y (blank to the end), Ins (insert or overwrite, kept
// from field to field and from read to read of one Form). Characters the
// picture refuses beep. For "@K", and for every number as the classic
// engines do, the first character typed before any cursor movement clears
// the field. Numbers take "." or "," to move to the decimals; after the
// field is left they show reformatted, right-aligned. A field wider than its
// "@S n" scrolls within its n columns.
//
// Global console bindings (Ctrl+F12) are handled inside Console::read_key
// and never reach the form.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/value.h"
#include "runtime/keys/key.h"
#include "runtime/picture/edit_buffer.h"
#include "runtime/picture/picture.h"
#include "runtime/terminal/colour.h"
#include "runtime/terminal/console.h"

namespace runtime::form {

// Where a field's value lives. Var::of(x) reads and writes x, which must
// outlive the form; a text variable keeps code-page-860 bytes.
struct Var {
  std::function<Value()> get{};
  std::function<void(const Value&)> set{};

  static Var of(Value& v);
  static Var of(std::string& s);
  static Var of(double& d);
  static Var of(Date& d);
  static Var of(bool& b);
};

// What a leaving check answers: a bool converts (true accepts).
struct Verdict {
  Verdict(bool accepted = true) : accept(accepted) {}  // NOLINT: implicit by design
  // Accepts and asks the read to end now.
  static Verdict end_read() {
    Verdict v;
    v.end = true;
    return v;
  }
  bool accept;
  bool end = false;  // end the read once the check returns, even when refused
};

struct Field {
  int row = 0;
  int col = 0;
  Var var{};
  std::string picture{};  // e.g. "@E 999,999,999.99"; empty: the value as it is
  // A number without a template in its picture shows as a field N(width,
  // decimals); width 0 means 10.
  int width = 0;
  int decimals = 0;
  std::string name{};  // the variable's name, for help texts and pop-up lists
  std::function<bool()> when{};      // empty: always entered
  std::function<Verdict()> valid{};  // empty: always accepted
};

enum class Exit : std::uint8_t {
  kPastLast,   // left the last field forwards (Enter, typing past its end; Down, Tab with exit_at_edges)
  kPastFirst,  // Up or Shift-Tab on the first field, with exit_at_edges
  kPgUp,
  kPgDn,
  kEsc,      // the field being edited got its earlier value back
  kBound,    // a bound key's handler ended the read
  kCheck,    // a leaving check asked the read to end
  kNoField,  // no field could be entered
};

struct ReadResult {
  Exit exit = Exit::kNoField;
  keys::Key key{};       // the key that ended the read (kNone for kNoField)
  int field = -1;        // index (from Form::add) of the field being edited then
  bool updated = false;  // some variable was given a value different from before
};

// What a key handler is told: the field being edited and the cursor's
// screen position. What was typed is already in the field's variable.
struct Active {
  int field = -1;
  int row = 0;
  int col = 0;
};

enum class KeyResult : std::uint8_t { kEndRead, kContinue };
// A handler that changes the field's variable and continues makes the
// field show and edit the new value.
using KeyHandler = std::function<KeyResult(const Active&)>;

struct ReadOptions {
  terminal::ColourSet colours{};  // enhanced for the field edited, unselected for the rest
  bool confirm = false;           // typing past the end stays in the field (beeps)
  bool insert = false;            // start in insert mode
  bool exit_at_edges = false;     // Up on the first field, Down on the last end the read
  picture::Options picture{};     // two-digit years
  // Tells the user why what was typed is no value (a date that does not
  // exist), in a message the user closes; the cursor stays in the field.
  // Empty: the terminal only beeps.
  std::function<void(std::string_view text)> tell{};
};

// What `tell` is given for a date that does not exist (code page 860).
std::string invalid_date_text();

class Form {
 public:
  // The console outlives the form.
  explicit Form(terminal::Console& console, ReadOptions options = {});

  // Returns the field's index. REQUIRES: no read of this form is running
  // (a check or a key handler does not add fields).
  int add(Field field);
  int size() const { return static_cast<int>(fields_.size()); }
  const Field& field(int index) const { return fields_.at(static_cast<std::size_t>(index)).field; }
  void clear() { fields_.clear(); }
  ReadOptions& options() { return options_; }

  // A key that the read hands to `handler`; without a handler the key ends
  // the read at once. Binding a key again replaces its handler.
  void bind(keys::Key key, KeyHandler handler = {});
  void unbind(keys::Key key);

  // Draws every field from its variable in the unselected colour.
  void show();
  // Reads the fields from `start` (or the first one after it that may be
  // entered) until the user leaves the form.
  ReadResult read(int start = 0);

 private:
  struct Compiled {
    Field field;
    picture::Picture picture;
  };
  struct Editing;
  enum class Move : std::uint8_t { kEnter, kNext, kPrev, kJump, kStay, kEnd };

  picture::Options picture_options(const Compiled& c) const;
  void draw(int index, const picture::EditBuffer& buffer, int offset, bool active);
  void show_field(int index);
  void redraw(const Editing& e);
  int settle(int from, int step) const;
  Move edit(int index, ReadResult& result);
  bool assign(Editing& e, ReadResult& result);
  Move on_bound_key(Editing& e, KeyHandler handler, ReadResult& result);
  Move on_key(Editing& e, const keys::Key& key, ReadResult& result);
  Move on_char(Editing& e, std::uint8_t ch, ReadResult& result);
  Move on_click(Editing& e, int row, int col, ReadResult& result);
  Move leave(Editing& e, Move move, ReadResult& result);

  terminal::Console& console_;
  ReadOptions options_;
  bool insert_;
  std::vector<Compiled> fields_;
  struct Binding {
    keys::Key key;
    KeyHandler handler;
  };
  std::vector<Binding> bindings_;
  int jump_ = -1;  // the field a click chose (Move::kJump)
};

// A one-field read for prompts: shows the field and reads it.
ReadResult read_field(terminal::Console& console, Field field, ReadOptions options = {});

}  // namespace runtime::form
