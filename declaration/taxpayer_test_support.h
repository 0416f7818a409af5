#pragma once
// What the tests of whole-taxpayer changes share: a taxpayer written into a
// folder, and how many records of a CPF each of the seven tables holds.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "common/test_context.h"
#include "declaration/storage.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/tables.h"

namespace zep::test_support {

inline constexpr Table kTaxpayerTables[] = {Table::kZep109, Table::kZep209, Table::kZep309, Table::kZep409,
                                            Table::kZep509, Table::kZep609, Table::kZep909};

// Records of one CPF in ZEP109 ... ZEP609 and ZEP909, in that order.
using Counts = std::array<int, 7>;
inline constexpr Counts kNone{};
// A taxpayer add_taxpayer wrote with `entries` cash-book entries in Brazil.
inline Counts whole(int entries) { return {2, 0, 0, 0, entries + 1, 1, 1}; }

// A taxpayer in `folder` (cp860, trailing "/"): a register row named
// `name`, a main record and `entries` cash-book entries in Brazil, a main
// record and one entry abroad, a note.
inline void add_taxpayer(TestContext& t, const std::string& folder, const std::string& cpf, int entries,
                         const std::string& name = "TAXPAYER") {
  const std::string kept = t.ctx.folders.LOCARQ;
  t.ctx.folders.LOCARQ = folder;
  const auto row = [&](Table table, const std::string& location, const char* field, const runtime::Value& v) {
    runtime::table::WorkArea& area = t.engine.area(number(table));
    if (!area.used()) {
      ASSERT_TRUE(open_layout(t.ctx, layout_of(table), true));
    }
    ASSERT_TRUE(area.append_blank());
    ASSERT_TRUE(area.put("CPF", runtime::Value{cpf}));
    ASSERT_TRUE(area.put("ATV_EXTER", runtime::Value{location}));
    if (field) {
      ASSERT_TRUE(area.put(field, v));
    }
  };
  for (Table table : kTaxpayerTables) {  // every table exists, as in a real folder
    ASSERT_TRUE(open_layout(t.ctx, layout_of(table), true));
  }
  row(Table::kZep909, " ", "NOMECONTR", runtime::Value{name});
  row(Table::kZep109, " ", nullptr, {});
  row(Table::kZep109, "X", nullptr, {});
  for (int e = 0; e < entries; ++e) row(Table::kZep509, " ", "VALOR", runtime::Value{double(e + 1)});
  row(Table::kZep509, "X", "VALOR", runtime::Value{99.0});
  row(Table::kZep609, " ", "OBSERV", runtime::Value{std::string("note")});
  ASSERT_TRUE(t.engine.close_all());
  t.ctx.folders.LOCARQ = kept;
}

inline Counts taxpayer_counts(TestContext& t, const std::string& folder, const std::string& cpf) {
  Counts out{};
  const std::string kept = t.ctx.folders.LOCARQ;
  t.ctx.folders.LOCARQ = folder;
  for (std::size_t i = 0; i < 7; ++i) {
    const int n = number(kTaxpayerTables[i]);
    runtime::table::WorkArea& area = t.engine.area(n + 100);
    const std::string file = os_path(folder + layout_of(kTaxpayerTables[i]).base + ".dbf");
    if (!std::filesystem::exists(file)) continue;  // a folder nothing was written to yet
    EXPECT_TRUE(area.use(file, {.exclusive = false, .read_only = true, .alias = {}}));
    EXPECT_TRUE(each_record(area, [&] {
      if (std::get<std::string>(*area.get("CPF")) == cpf) ++out[i];
      return runtime::Status::ok();
    }));
    EXPECT_TRUE(area.close());
  }
  t.ctx.folders.LOCARQ = kept;
  return out;
}

}  // namespace zep::test_support
