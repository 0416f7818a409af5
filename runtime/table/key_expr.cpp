#include "runtime/table/key_expr.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

namespace runtime::table {
namespace {

constexpr std::size_t kMaxKeyLength = 240;

// One step of evaluation: steps run in order and write disjoint ranges of the
// output, except kUpper, which rewrites a range its inner steps wrote.
enum class OpKind { kCopy, kUpper, kDtos, kStr, kNumber, kDate };

struct Op {
  OpKind kind;
  std::uint32_t src = 0;  // offset of the field in the record
  std::uint32_t src_len = 0;
  std::uint32_t dst = 0;  // offset in the key
  std::uint32_t dst_len = 0;
  int decimals = 0;  // kStr
};

// Parse tree, used only while compiling.
struct Node {
  enum class Kind { kField, kConcat, kUpper, kDtos, kStr } kind = Kind::kField;
  KeyType type = KeyType::kCharacter;
  std::size_t length = 0;
  const FieldDesc* field = nullptr;
  int width = 10;
  int decimals = 0;
  std::vector<Node> children;
};

class Parser {
 public:
  Parser(std::string_view text, std::span<const FieldDesc> fields) : text_(text), fields_(fields) {}

  Result<Node> parse() {
    Result<Node> node = parse_sum();
    if (!node) return node;
    skip_blanks();
    if (pos_ != text_.size()) return fail("unexpected \"" + std::string(text_.substr(pos_)) + "\"");
    return node;
  }

 private:
  Status fail(const std::string& what) const {
    return Status::invalid("key expression \"" + std::string(text_) + "\": " + what);
  }

  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  bool take(char c) {
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::string word() {
    skip_blanks();
    std::string w;
    while (pos_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (!std::isalnum(c) && c != '_') break;
      w.push_back(static_cast<char>(std::toupper(c)));
      ++pos_;
    }
    return w;
  }

  Result<Node> parse_sum() {
    Result<Node> first = parse_term();
    if (!first) return first;
    if (!take('+')) return first;
    Node concat;
    concat.kind = Node::Kind::kConcat;
    concat.children.push_back(std::move(first.value()));
    do {
      Result<Node> next = parse_term();
      if (!next) return next;
      concat.children.push_back(std::move(next.value()));
    } while (take('+'));
    for (const Node& child : concat.children) {
      if (child.type != KeyType::kCharacter) return fail("\"+\" joins texts only");
      concat.length += child.length;
    }
    return concat;
  }

  Result<int> parse_int() {
    skip_blanks();
    int v = 0;
    auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + text_.size(), v);
    if (ec != std::errc() || v < 0 || v > static_cast<int>(kMaxKeyLength)) {
      return fail("a whole number from 0 to 240 expected");
    }
    pos_ = static_cast<std::size_t>(end - text_.data());
    return v;
  }

  Result<Node> parse_term() {
    std::string name = word();
    if (name.empty()) {
      skip_blanks();
      if (pos_ >= text_.size()) return fail("incomplete");
      return fail("unexpected \"" + std::string(text_.substr(pos_)) + "\"");
    }
    if (!take('(')) return field_node(name);
    if (name != "UPPER" && name != "DTOS" && name != "STR") return fail("unknown function " + name + "()");
    Result<Node> arg = parse_sum();
    if (!arg) return arg;
    Node node;
    if (name == "UPPER") {
      if (arg->type != KeyType::kCharacter) return fail("UPPER() takes a text");
      node.kind = Node::Kind::kUpper;
      node.length = arg->length;
    } else if (name == "DTOS") {
      if (arg->kind != Node::Kind::kField || arg->type != KeyType::kDate) {
        return fail("DTOS() takes a date field");
      }
      node.kind = Node::Kind::kDtos;
      node.length = 8;
    } else {
      if (arg->kind != Node::Kind::kField || arg->type != KeyType::kNumeric) {
        return fail("STR() takes a numeric field");
      }
      node.kind = Node::Kind::kStr;
      if (take(',')) {
        Result<int> width = parse_int();
        if (!width) return width.status();
        node.width = *width;
        if (take(',')) {
          Result<int> decimals = parse_int();
          if (!decimals) return decimals.status();
          node.decimals = *decimals;
        }
      }
      if (node.width < 1) return fail("STR() width must be at least 1");
      node.length = static_cast<std::size_t>(node.width);
    }
    if (!take(')')) return fail("\")\" expected after " + name + "(");
    node.children.push_back(std::move(arg.value()));
    return node;
  }

  Result<Node> field_node(const std::string& name) {
    for (const FieldDesc& f : fields_) {
      std::string upper = f.name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper != name) continue;
      Node node;
      node.kind = Node::Kind::kField;
      node.field = &f;
      switch (f.type) {
        case FieldType::kChar:
        case FieldType::kLogical:
          node.type = KeyType::kCharacter;
          node.length = f.length;
          break;
        case FieldType::kNumeric:
        case FieldType::kFloat:
          node.type = KeyType::kNumeric;
          node.length = 8;
          break;
        case FieldType::kDate:
          node.type = KeyType::kDate;
          node.length = 8;
          break;
        case FieldType::kMemo:
          return fail("memo field " + name + " cannot be a key");
      }
      return node;
    }
    return fail("unknown field " + name);
  }

  std::string_view text_;
  std::span<const FieldDesc> fields_;
  std::size_t pos_ = 0;
};

void emit(const Node& node, std::uint32_t dst, std::vector<Op>& ops) {
  auto len = static_cast<std::uint32_t>(node.length);
  switch (node.kind) {
    case Node::Kind::kField: {
      OpKind kind = node.type == KeyType::kNumeric ? OpKind::kNumber
                    : node.type == KeyType::kDate  ? OpKind::kDate
                                                   : OpKind::kCopy;
      ops.push_back({kind, node.field->offset, node.field->length, dst, len});
      break;
    }
    case Node::Kind::kConcat:
      for (const Node& child : node.children) {
        emit(child, dst, ops);
        dst += static_cast<std::uint32_t>(child.length);
      }
      break;
    case Node::Kind::kUpper:
      emit(node.children[0], dst, ops);
      ops.push_back({OpKind::kUpper, 0, 0, dst, len});
      break;
    case Node::Kind::kDtos:
    case Node::Kind::kStr: {
      const FieldDesc& f = *node.children[0].field;
      OpKind kind = node.kind == Node::Kind::kDtos ? OpKind::kDtos : OpKind::kStr;
      ops.push_back({kind, f.offset, f.length, dst, len, node.decimals});
      break;
    }
  }
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

double parse_number(std::string_view text) {
  text = trim_blanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc()) return 0;  // blank or damaged field: counts as 0
  return v;
}

// STR() of the decimal text a numeric field holds: done on the digits, so that
// 2.675 rounds to 2.68 as written, not as the nearest double would.
void format_str(std::string_view text, int width, int decimals, char* out) {
  text = trim_blanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::string int_digits, frac_digits;
  std::size_t i = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) int_digits += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) frac_digits += text[i++];
  }
  if (i != text.size()) int_digits.clear(), frac_digits.clear();  // damaged: 0
  if (int_digits.empty()) int_digits.push_back('0');
  const auto dec = static_cast<std::size_t>(decimals);
  bool round_up = frac_digits.size() > dec && frac_digits[dec] >= '5';
  frac_digits.resize(dec, '0');
  std::string digits = int_digits + frac_digits;
  if (round_up) {
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) digits.insert(digits.begin(), '1');
    else ++digits[k - 1];
  }
  const std::size_t int_len = digits.size() - dec;  // at least 1
  std::size_t zeros = 0;
  while (zeros + 1 < int_len && digits[zeros] == '0') ++zeros;
  std::string result;
  if (negative && digits.find_first_not_of('0') != std::string::npos) result += '-';
  result.append(digits, zeros, int_len - zeros);
  if (dec > 0) {
    result += '.';
    result.append(digits, int_len, dec);
  }
  auto w = static_cast<std::size_t>(width);
  if (result.size() > w) {
    std::memset(out, '*', w);
    return;
  }
  std::memset(out, ' ', w - result.size());
  std::memcpy(out + (w - result.size()), result.data(), result.size());
}

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int64_t julian_of(std::string_view text) {
  if (text.size() != 8 || !all_digits(text)) return 0;
  std::optional<Date> d = Date::from_dtos(text);
  return d ? d->julian() : 0;
}

}  // namespace

struct KeyExpr::Rep {
  std::string expression;
  KeyType type = KeyType::kCharacter;
  std::size_t length = 0;       // of the stored key
  std::size_t full_length = 0;  // of the expression's value; more than length
                                // when a long text key is cut to 240 bytes
  std::size_t min_record = 0;   // records shorter than this are padded first
  std::vector<Op> ops;
};

void encode_number_key(double value, char* out) {
  if (value == 0 || value != value) value = 0;  // -0 and NaN as 0
  auto bits = std::bit_cast<std::uint64_t>(value);
  bits = (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
}

std::string encode_number_key(double value) {
  std::string key(8, '\0');
  encode_number_key(value, key.data());
  return key;
}

double decode_number_key(std::string_view key) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(key[static_cast<std::size_t>(i)]);
  bits = (bits >> 63) ? bits & ~(std::uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

Result<KeyExpr> KeyExpr::compile(std::string_view expression, std::span<const FieldDesc> fields) {
  Parser parser(expression, fields);
  Result<Node> tree = parser.parse();
  if (!tree) return tree.status();
  auto rep = std::make_unique<Rep>();
  rep->expression = std::string(expression);
  if (tree->length == 0) {
    return Status::invalid("key expression \"" + rep->expression + "\": key of 0 bytes");
  }
  // A text key longer than an index can hold (a 512-character description)
  // orders by its first 240 bytes; records that agree that far keep record
  // order among themselves.
  rep->type = tree->type;
  rep->full_length = tree->length;
  rep->length = std::min(tree->length, kMaxKeyLength);
  emit(*tree, 0, rep->ops);
  for (const Op& op : rep->ops) {
    if (op.kind != OpKind::kUpper) rep->min_record = std::max<std::size_t>(rep->min_record, op.src + op.src_len);
  }
  return KeyExpr(std::move(rep));
}

KeyExpr::KeyExpr(std::unique_ptr<Rep> rep) : rep_(std::move(rep)) {}
KeyExpr::KeyExpr(const KeyExpr& other) : rep_(std::make_unique<Rep>(*other.rep_)) {}
KeyExpr& KeyExpr::operator=(const KeyExpr& other) {
  rep_ = std::make_unique<Rep>(*other.rep_);
  return *this;
}
KeyExpr::KeyExpr(KeyExpr&&) noexcept = default;
KeyExpr& KeyExpr::operator=(KeyExpr&&) noexcept = default;
KeyExpr::~KeyExpr() = default;

const std::string& KeyExpr::expression() const { return rep_->expression; }
KeyType KeyExpr::type() const { return rep_->type; }
std::size_t KeyExpr::length() const { return rep_->length; }

void KeyExpr::evaluate(std::string_view record, char* out) const {
  if (rep_->full_length > rep_->length) {
    std::string whole(rep_->full_length, ' ');
    evaluate_whole(record, whole.data());
    std::memcpy(out, whole.data(), rep_->length);
    return;
  }
  evaluate_whole(record, out);
}

void KeyExpr::evaluate_whole(std::string_view record, char* out) const {
  std::string padded;
  if (record.size() < rep_->min_record) {
    padded.assign(record);
    padded.resize(rep_->min_record, ' ');
    record = padded;
  }
  for (const Op& op : rep_->ops) {
    std::string_view src = record.substr(op.src, op.src_len);
    char* dst = out + op.dst;
    switch (op.kind) {
      case OpKind::kCopy:
        std::memcpy(dst, src.data(), op.dst_len);
        break;
      case OpKind::kUpper:
        for (std::uint32_t i = 0; i < op.dst_len; ++i) {
          if (dst[i] >= 'a' && dst[i] <= 'z') dst[i] = static_cast<char>(dst[i] - 'a' + 'A');
        }
        break;
      case OpKind::kDtos:
        if (src.size() == 8 && all_digits(src)) std::memcpy(dst, src.data(), 8);
        else std::memset(dst, ' ', 8);
        break;
      case OpKind::kStr:
        format_str(src, static_cast<int>(op.dst_len), op.decimals, dst);
        break;
      case OpKind::kNumber:
        encode_number_key(parse_number(src), dst);
        break;
      case OpKind::kDate:
        encode_number_key(static_cast<double>(julian_of(src)), dst);
        break;
    }
  }
}

std::string KeyExpr::evaluate(std::string_view record) const {
  std::string key(rep_->length, ' ');
  evaluate(record, key.data());
  return key;
}

Result<std::string> KeyExpr::seek_key(const Value& value) const {
  switch (rep_->type) {
    case KeyType::kCharacter:
      if (const auto* text = std::get_if<std::string>(&value)) return text->substr(0, rep_->length);
      break;
    case KeyType::kNumeric:
      if (const auto* number = std::get_if<double>(&value)) return encode_number_key(*number);
      break;
    case KeyType::kDate:
      if (const auto* date = std::get_if<Date>(&value)) {
        return encode_number_key(static_cast<double>(date->julian()));
      }
      break;
  }
  return Status::invalid("key expression \"" + rep_->expression + "\": the value sought is not of the key's type");
}

}  // namespace runtime::table
