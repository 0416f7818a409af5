/*
 * Checks that a save journal survives encoding and decoding unchanged, and that decode_journal
 * refuses every truncated prefix and every single-byte change. Both tests use one sample journal
 * whose only filled table is the fifth (ZEP509).
 */
#include "declaration/journal.h"

#include <gtest/gtest.h>

#include "runtime/table/table.h"

namespace zep {
namespace {

SaveJournal sample() {
  SaveJournal j;
  j.key = "11144477735X";
  j.register_values = {{"NOMECONTR", runtime::Value{std::string("JOSE")}}, {"SO_TOTAL", runtime::Value{true}}};
  j.register_new_row = {{"CPF", runtime::Value{std::string("11144477735")}}};
  j.tables[4].fields = {"CPF", "DT_LC", "VALOR"};
  // Covers a real and a blank date and a positive and a negative amount, so 'D' blanks and 'N'
  // signs both pass through the encoding.
  j.tables[4].records = {{std::string("11144477735"), runtime::Date::from_ymd(2008, 3, 1), 12.5},
                         {std::string("11144477735"), runtime::Date{}, -0.01}};
  return j;
}

TEST(Journal, RoundTripKeepsEveryValueAndType) {
  const SaveJournal j = sample();
  runtime::Result<SaveJournal> back = decode_journal(encode_journal(j));
  ASSERT_TRUE(back.is_ok()) << back.status().message();
  EXPECT_EQ(back->key, j.key);
  EXPECT_EQ(back->register_values, j.register_values);
  EXPECT_EQ(back->register_new_row, j.register_new_row);
  for (std::size_t n = 0; n < 6; ++n) {
    EXPECT_EQ(back->tables[n].fields, j.tables[n].fields);
    EXPECT_EQ(back->tables[n].records, j.tables[n].records);
  }
}

// A journal cut anywhere, or with any byte changed, is not taken for a save.
TEST(Journal, TornOrDamagedJournalIsRefused) {
  const std::string bytes = encode_journal(sample());
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(decode_journal(bytes.substr(0, cut)).is_ok()) << "cut at " << cut;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    // Flipping bit 0x20 changes every byte, magic and check sum included, so the check sum or the
    // layout must catch a change at each position.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_FALSE(decode_journal(damaged).is_ok()) << "byte " << at;
  }
}

}  // namespace
}  // namespace zep
