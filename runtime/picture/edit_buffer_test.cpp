#include "runtime/picture/edit_buffer.h"

#include <gtest/gtest.h>

#include "runtime/codepage/cp860.h"

namespace runtime::picture {
namespace {

using codepage::cp860;

EditBuffer make(const Value& v, const char* picture, Options o = {}) {
  return EditBuffer::make(v, Picture::parse(picture), o);
}

// Types each character at the cursor, moving to the next editable position
// as a form does; returns false at the first refusal.
bool type_all(EditBuffer& b, std::string_view text, int& cursor) {
  for (char c : text) {
    if (!b.type(cursor, static_cast<std::uint8_t>(c), false)) return false;
    int next = b.next_editable(cursor);
    if (next >= 0) cursor = next;
  }
  return true;
}

Value value_of(const EditBuffer& b) {
  auto r = b.value();
  EXPECT_TRUE(r.is_ok()) << r.status().message();
  return r.is_ok() ? *r : Value();
}

TEST(EditBuffer, CpfLiteralsAreSkippedAndNotStored) {
  EditBuffer b = make(std::string(), "@R 999.999.999-99");
  EXPECT_EQ(b.text(), "   .   .   -  ");
  EXPECT_EQ(b.first_editable(), 0);
  EXPECT_EQ(b.next_editable(2), 4);
  EXPECT_EQ(b.next_editable(10), 12);
  EXPECT_EQ(b.last_editable(), 13);
  EXPECT_FALSE(b.editable(3));
  int cursor = b.first_editable();
  EXPECT_FALSE(b.type(cursor, 'a', false));  // digits only where the template says 9
  ASSERT_TRUE(type_all(b, "11144477735", cursor));
  EXPECT_EQ(b.text(), "111.444.777-35");
  EXPECT_EQ(std::get<std::string>(value_of(b)), "11144477735");
}

TEST(EditBuffer, DeleteAndInsertShiftAcrossLiterals) {
  EditBuffer b = make(std::string("11144477735"), "@R 999.999.999-99");
  b.erase(0);
  EXPECT_EQ(b.text(), "114.447.773-5 ");
  EXPECT_TRUE(b.type(0, '1', true));
  EXPECT_EQ(b.text(), "111.444.777-35");
  EXPECT_FALSE(b.type(0, '9', true)) << "a full run pushes nothing out";
  EXPECT_EQ(b.text(), "111.444.777-35");
}

TEST(EditBuffer, UnchangedValueIsKeptExactly) {
  struct Case {
    Value value;
    const char* picture;
  } cases[] = {
      {21.551, "@E 999,999,999.99"},  // not rounded by passing through
      {123.0, "@ez 99"},              // too wide, shown as asterisks
      {std::string("abc"), "@!"},     // not re-cased
      {std::string("12345678901234"), "@R 999.999.999-99"},
  };
  for (const auto& c : cases) {
    EditBuffer b = EditBuffer::make(c.value, Picture::parse(c.picture));
    EXPECT_FALSE(b.changed());
    EXPECT_EQ(value_of(b), c.value) << c.picture;
  }
}

TEST(EditBuffer, NumbersTypedFromTheLeft) {
  struct Case {
    const char* picture;
    const char* keys;  // "." means the decimal key
    double value;
    const char* shown;  // text() after the keys
  } cases[] = {
      {"@E 999,999,999.99", "123", 123, "123        ,  "},
      {"@E 999,999,999.99", "1234", 1234, "123.4      ,  "},
      {"@E 999,999,999.99", "12.5", 12.5, "         12,5 "},
      {"@E 999,999,999.99", "12,05", 12.05, "         12,05"},
      {"@E 999,999,999.99", ".75", 0.75, "           ,75"},
      {"999.99", "-5", -5, "-5 .  "},
      {"999.99", "7.-", 7, "  7.  "},  // a sign is refused among the decimals
      {"@ 99", "12", 12, "12"},
      {"@z 9.9999", "2.3362", 2.3362, "2.3362"},
      {"@E 999,999", "1.", 1, "1      "},  // no decimals: the point does nothing
  };
  for (const auto& c : cases) {
    EditBuffer b = make(0.0, c.picture);
    b.clear();
    int cursor = b.first_editable();
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '.' || *k == ',') {
        int d = b.jump_to_decimals();
        if (d >= 0) cursor = d;
        continue;
      }
      if (b.type(cursor, static_cast<std::uint8_t>(*k), false)) {
        int next = b.next_editable(cursor);
        if (next >= 0) cursor = next;
      }
    }
    EXPECT_DOUBLE_EQ(std::get<double>(value_of(b)), c.value) << c.picture << " " << c.keys;
    EXPECT_EQ(b.text(), c.shown) << c.picture << " " << c.keys;
  }
}

TEST(EditBuffer, NumberShownAsAsterisksClearsOnTheFirstChange) {
  EditBuffer b = make(123.0, "@ez 99");
  EXPECT_EQ(b.text(), "**");
  ASSERT_TRUE(b.type(1, '4', false));
  EXPECT_EQ(b.text(), " 4");
  EXPECT_DOUBLE_EQ(std::get<double>(value_of(b)), 4);
}

TEST(EditBuffer, ExistingNumberEditedInPlace) {
  EditBuffer b = make(1234.5, "@E 999,999,999.99");
  EXPECT_EQ(b.text(), "      1.234,50");
  ASSERT_TRUE(b.type(8, '9', false));  // the 2 of 1.234
  EXPECT_EQ(b.text(), "      1.934,50");
  EXPECT_DOUBLE_EQ(std::get<double>(value_of(b)), 1934.5);
  b.erase(6);  // Del on the 1: the integer run moves left
  EXPECT_EQ(b.text(), "      9.34 ,50");
  EXPECT_DOUBLE_EQ(std::get<double>(value_of(b)), 934.5);
}

TEST(EditBuffer, UpperCaseAndSlotKinds) {
  EditBuffer up = make(cp860("     "), "@!");
  ASSERT_TRUE(up.type(0, codepage::from_unicode(U'ç'), false));
  ASSERT_TRUE(up.type(1, 'a', false));
  EXPECT_EQ(std::get<std::string>(value_of(up)), cp860("ÇA   "));

  EditBuffer opt = make(std::string("S"), "!");
  ASSERT_TRUE(opt.type(0, 'x', false));
  EXPECT_EQ(std::get<std::string>(value_of(opt)), "X");

  EditBuffer kinds = make(std::string("    "), "A9N#");
  EXPECT_LT(kinds.accepts(0, '1'), 0);
  EXPECT_EQ(kinds.accepts(0, codepage::from_unicode(U'é')), codepage::from_unicode(U'é'));
  EXPECT_LT(kinds.accepts(1, 'x'), 0);
  EXPECT_EQ(kinds.accepts(2, 'z'), 'z');
  EXPECT_LT(kinds.accepts(2, '-'), 0);
  EXPECT_EQ(kinds.accepts(3, ' '), ' ');
  EXPECT_LT(kinds.accepts(0, 0x1B), 0);  // control bytes never
}

TEST(EditBuffer, TextTemplateWithoutRStoresLiterals) {
  EditBuffer b = make(std::string("ab-de and more"), "XX-XX");
  EXPECT_EQ(b.width(), 5);
  ASSERT_TRUE(b.type(0, 'z', false));
  EXPECT_EQ(std::get<std::string>(value_of(b)), "zb-de and more");
}

TEST(EditBuffer, ScrollingTextKeepsItsWholeWidth) {
  EditBuffer b = make(std::string(50, 'a'), "@S10");
  EXPECT_EQ(b.width(), 50);
  EXPECT_EQ(b.last_editable(), 49);
}

TEST(EditBuffer, EndGoesAfterTheLastTypedCharacter) {
  EXPECT_EQ(make(std::string("ab   "), "").end_position(), 2);
  EXPECT_EQ(make(std::string("abcde"), "").end_position(), 4);
  EXPECT_EQ(make(std::string("     "), "").end_position(), 0);
  EXPECT_EQ(make(std::string("123"), "@R 999.999.999-99").end_position(), 4);
}

TEST(EditBuffer, Dates) {
  EditBuffer b = make(Date(), "@D");
  EXPECT_EQ(b.text(), "  /  /    ");
  EXPECT_EQ(value_of(b), Value(Date()));
  int cursor = b.first_editable();
  ASSERT_TRUE(type_all(b, "05032008", cursor));
  EXPECT_EQ(value_of(b), Value(Date::from_ymd(2008, 3, 5)));

  EditBuffer bad = make(Date(), "@D");
  cursor = 0;
  ASSERT_TRUE(type_all(bad, "31022009", cursor));
  EXPECT_FALSE(bad.value().is_ok());

  EditBuffer two = make(Date::from_ymd(2008, 3, 5), "@D", Options{.two_digit_year = true});
  EXPECT_EQ(two.text(), "05/03/08");
  ASSERT_TRUE(two.type(7, '9', false));
  EXPECT_EQ(value_of(two), Value(Date::from_ymd(1909, 3, 5)));  // epoch 1900
}

TEST(EditBuffer, Logicals) {
  EditBuffer b = make(false, "");
  EXPECT_EQ(b.text(), "F");
  EXPECT_LT(b.accepts(0, 'q'), 0);
  ASSERT_TRUE(b.type(0, 'y', false));
  EXPECT_EQ(b.text(), "Y");
  EXPECT_EQ(value_of(b), Value(true));
}

}  // namespace
}  // namespace runtime::picture
