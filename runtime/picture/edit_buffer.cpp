#include "runtime/picture/edit_buffer.h"

#include <cstdlib>

#include "runtime/codepage/cp860.h"
#include "runtime/picture/template.h"

namespace runtime::picture {
namespace {

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// ASCII letters and the accented letters of code page 860 (0x80-0xA5 but
// the currency signs).
bool is_letter(std::uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return c >= 0x80 && c <= 0xA5 && c != 0x9B && c != 0x9C && c != 0x9E;
}

}  // namespace

void EditBuffer::add(Slot slot, int run, char shown) {
  pos_.push_back({slot, run});
  buf_ += shown;
}

EditBuffer EditBuffer::make(const Value& value, const Picture& p, const Options& o) {
  EditBuffer b;
  b.original_ = value;
  b.r_ = p.r;
  b.upper_ = p.upper;
  b.e_ = p.e;
  if (const auto* s = std::get_if<std::string>(&value)) {
    b.kind_ = Kind::kText;
    Picture plain = p;  // the whole text, not the S window
    plain.scroll = 0;
    const std::string shown = format(value, plain, o);
    if (p.tmpl.empty()) {
      for (char c : shown) b.add(p.upper ? Slot::kUpper : Slot::kAny, 0, c);
      return b;
    }
    std::size_t consumed = 0;
    for (std::size_t i = 0; i < p.tmpl.size(); ++i) {
      char t = p.tmpl[i];
      Slot slot = Slot::kLiteral;
      switch (t) {
        case '9': slot = Slot::kDigit; break;
        case '#': slot = Slot::kHash; break;
        case '!': slot = Slot::kUpper; break;
        case 'X': case 'x': slot = p.upper ? Slot::kUpper : Slot::kAny; break;
        case 'A': case 'a': slot = Slot::kAlpha; break;
        case 'N': case 'n': slot = Slot::kAlnum; break;
        case 'L': case 'l': slot = Slot::kLogical; break;
        case 'Y': case 'y': slot = Slot::kYesNo; break;
        default: break;
      }
      if (slot != Slot::kLiteral || !p.r) ++consumed;
      b.add(slot, slot == Slot::kLiteral ? -1 : 0, shown[i]);
    }
    if (consumed < s->size()) b.rest_ = s->substr(consumed);
    return b;
  }
  if (const auto* n = std::get_if<double>(&value)) {
    b.kind_ = Kind::kNumber;
    const std::string t = number_template(p, o);
    const std::string shown = format_number(*n, p, o);
    b.overflow_ = !shown.empty() && shown.find_first_not_of('*') == std::string::npos;
    const std::size_t point = t.find('.');
    for (std::size_t i = 0; i < t.size(); ++i) {
      bool in_int = point == std::string::npos || i < point;
      if (is_number_slot(t[i]))
        b.add(Slot::kDigit, in_int ? 0 : 1, shown[i]);
      else if (i == point)
        b.add(Slot::kPoint, -1, shown[i]);
      else if (t[i] == ',' && in_int)
        b.add(Slot::kThousands, -1, shown[i]);
      else
        b.add(Slot::kLiteral, -1, shown[i]);
    }
    return b;
  }
  if (const auto* d = std::get_if<Date>(&value)) {
    b.kind_ = Kind::kDate;
    const std::string shown = d->to_text(o.two_digit_year);
    int run = 0;
    for (char c : shown) {
      if (c == '/') {
        b.add(Slot::kLiteral, -1, c);
        ++run;
      } else {
        b.add(Slot::kDigit, run, c);
      }
    }
    return b;
  }
  b.kind_ = Kind::kLogical;
  const std::string shown = format(value, p, o);
  bool yn = p.yes_no || p.tmpl.find_first_of("Yy") != std::string::npos;
  b.add(yn ? Slot::kYesNo : Slot::kLogical, 0, shown[0]);
  return b;
}

std::string EditBuffer::text() const {
  if (kind_ != Kind::kNumber || overflow_) return buf_;
  std::string out = buf_;
  bool any = false;
  for (std::size_t i = 0; i < buf_.size(); ++i)
    if (pos_[i].run >= 0 && buf_[i] != ' ') any = true;
  auto digit_at = [&](int i) { return i >= 0 && is_digit(static_cast<std::uint8_t>(buf_[static_cast<std::size_t>(i)])); };
  for (int i = 0; i < width(); ++i) {
    // A separator stands between two digits of the integer run, as in the
    // mask; typed digits skip over it like over a literal.
    if (pos_[static_cast<std::size_t>(i)].slot == Slot::kThousands)
      out[static_cast<std::size_t>(i)] = digit_at(prev_editable(i)) && digit_at(next_editable(i)) ? (e_ ? '.' : ',') : ' ';
    else if (pos_[static_cast<std::size_t>(i)].slot == Slot::kPoint)
      out[static_cast<std::size_t>(i)] = any ? (e_ ? ',' : '.') : ' ';
  }
  return out;
}

bool EditBuffer::editable(int pos) const {
  return pos >= 0 && pos < width() && pos_[static_cast<std::size_t>(pos)].run >= 0;
}

int EditBuffer::next_editable(int pos) const {
  for (int i = pos + 1; i < width(); ++i)
    if (editable(i)) return i;
  return -1;
}

int EditBuffer::prev_editable(int pos) const {
  for (int i = pos - 1; i >= 0; --i)
    if (editable(i)) return i;
  return -1;
}

int EditBuffer::end_position() const {
  int last_typed = -1;
  for (int i = 0; i < width(); ++i)
    if (editable(i) && buf_[static_cast<std::size_t>(i)] != ' ') last_typed = i;
  if (last_typed < 0) return first_editable();
  int after = next_editable(last_typed);
  return after >= 0 ? after : last_typed;
}

int EditBuffer::accepts(int pos, std::uint8_t ch) const {
  if (!editable(pos) || ch < 0x20 || ch == 0x7F) return -1;
  const Pos& p = pos_[static_cast<std::size_t>(pos)];
  const std::uint8_t up = codepage::upper(ch);
  int out = -1;
  switch (p.slot) {
    case Slot::kDigit:
      if (is_digit(ch) || (kind_ == Kind::kNumber && p.run == 0 && ch == '-')) out = ch;
      break;
    case Slot::kHash:
      if (is_digit(ch) || ch == ' ' || ch == '-' || ch == '+') out = ch;
      break;
    case Slot::kAny: out = ch; break;
    case Slot::kUpper: out = up; break;
    case Slot::kAlpha:
      if (is_letter(ch)) out = ch;
      break;
    case Slot::kAlnum:
      if (is_letter(ch) || is_digit(ch)) out = ch;
      break;
    case Slot::kLogical:
      if (up == 'T' || up == 'F' || up == 'Y' || up == 'N' || up == 'S') out = up;
      break;
    case Slot::kYesNo:
      if (up == 'Y' || up == 'N' || up == 'S') out = up;
      break;
    default: break;
  }
  if (out >= 0 && upper_ && kind_ == Kind::kText) out = codepage::upper(static_cast<std::uint8_t>(out));
  return out;
}

// Every edit starts here: a number shown as asterisks is not a number, so
// the first change blanks it.
void EditBuffer::prepare_edit() {
  if (overflow_) {
    overflow_ = false;
    for (std::size_t i = 0; i < buf_.size(); ++i)
      if (pos_[i].run >= 0) buf_[i] = ' ';
  }
  changed_ = true;
}

int EditBuffer::run_end(int run) const {
  int last = -1;
  for (int i = 0; i < width(); ++i)
    if (pos_[static_cast<std::size_t>(i)].run == run) last = i;
  return last;
}

bool EditBuffer::type(int pos, std::uint8_t ch, bool insert) {
  int c = accepts(pos, ch);
  if (c < 0) return false;
  const int run = pos_[static_cast<std::size_t>(pos)].run;
  if (insert) {
    int last = run_end(run);
    if (!overflow_ && buf_[static_cast<std::size_t>(last)] != ' ') return false;
    prepare_edit();
    for (int i = last; i > pos;) {
      int prev = prev_editable(i);
      buf_[static_cast<std::size_t>(i)] = buf_[static_cast<std::size_t>(prev)];
      i = prev;
    }
  } else {
    prepare_edit();
  }
  buf_[static_cast<std::size_t>(pos)] = static_cast<char>(c);
  return true;
}

void EditBuffer::erase(int pos) {
  if (!editable(pos)) return;
  prepare_edit();
  const int run = pos_[static_cast<std::size_t>(pos)].run;
  int i = pos;
  for (int next = next_editable(i); next >= 0 && pos_[static_cast<std::size_t>(next)].run == run;
       next = next_editable(i)) {
    buf_[static_cast<std::size_t>(i)] = buf_[static_cast<std::size_t>(next)];
    i = next;
  }
  buf_[static_cast<std::size_t>(i)] = ' ';
}

void EditBuffer::clear_from(int pos) {
  prepare_edit();
  for (int i = pos < 0 ? 0 : pos; i < width(); ++i)
    if (editable(i)) buf_[static_cast<std::size_t>(i)] = ' ';
}

int EditBuffer::jump_to_decimals() {
  if (kind_ != Kind::kNumber) return -1;
  int first_decimal = -1;
  for (int i = 0; i < width() && first_decimal < 0; ++i)
    if (pos_[static_cast<std::size_t>(i)].run == 1) first_decimal = i;
  if (first_decimal < 0) return -1;
  prepare_edit();
  std::string typed;
  std::vector<std::size_t> slots;
  for (std::size_t i = 0; i < buf_.size(); ++i) {
    if (pos_[i].run != 0) continue;
    slots.push_back(i);
    if (buf_[i] != ' ') typed += buf_[i];
  }
  std::size_t blanks = slots.size() - typed.size();
  for (std::size_t k = 0; k < slots.size(); ++k) buf_[slots[k]] = k < blanks ? ' ' : typed[k - blanks];
  return first_decimal;
}

std::string EditBuffer::stored_text() const {
  std::string out;
  for (std::size_t i = 0; i < buf_.size(); ++i)
    if (!r_ || pos_[i].run >= 0) out += buf_[i];
  if (upper_) out = codepage::upper(out);
  return out + rest_;
}

double EditBuffer::number_value() const {
  bool negative = false;
  std::string int_digits, frac_digits;
  for (std::size_t i = 0; i < buf_.size(); ++i) {
    char c = buf_[i];
    if (c == '-') negative = true;
    if (pos_[i].run == 0 && is_digit(static_cast<std::uint8_t>(c))) int_digits += c;
    if (pos_[i].run == 1) frac_digits += is_digit(static_cast<std::uint8_t>(c)) ? c : '0';
  }
  std::string text = (int_digits.empty() ? "0" : int_digits) + "." + frac_digits + "0";
  double v = std::strtod(text.c_str(), nullptr);
  return negative && v != 0 ? -v : v;
}

Result<Value> EditBuffer::value() const {
  if (!changed_) return original_;
  switch (kind_) {
    case Kind::kText:
      return Value(stored_text());
    case Kind::kNumber:
      return Value(number_value());
    case Kind::kDate: {
      auto d = Date::from_text(buf_);
      if (!d) return Status::invalid("not a date: " + buf_);
      return Value(*d);
    }
    case Kind::kLogical: {
      char c = buf_.empty() ? 'F' : buf_[0];
      return Value(c == 'T' || c == 'Y' || c == 'S');
    }
  }
  return original_;
}

}  // namespace runtime::picture
