// libFuzzer target: any bytes as a table file must open with a Status or be
// read to the end without a crash, a hang or a read outside the file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/table/internal/mem_files.h"
#include "runtime/table/table.h"

using namespace runtime;
using namespace runtime::table;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemFiles files;
  files.bytes("F.dbf").assign(reinterpret_cast<const char*>(data), size);
  // A memo file that holds one short text, for tables with memo fields.
  std::string& memo = files.bytes("F.dbt");
  memo.assign(512, '\0');
  memo[0] = 2;
  memo += "texto\x1A\x1A";
  FixedClock clock(Date::from_ymd(2009, 1, 1), 0);
  Engine engine(files, clock);
  engine.set_hide_deleted(size % 2 == 0);
  WorkArea& a = engine.area(1);
  if (!a.use("F.dbf", OpenOptions{false, false, ""})) return 0;
  int guard = 0;
  for (Status s = a.go_top(); s && !a.eof() && guard < 100000; s = a.skip(1), ++guard) {
    for (int i = 0; i < static_cast<int>(a.fields().size()); ++i) (void)a.get(i);
    (void)a.deleted();
  }
  (void)a.go_bottom();
  (void)a.skip(-3);
  if (*a.lock_record()) {
    (void)a.put(0, a.fields()[0].type == FieldType::kChar ? Value(std::string("x")) : Value(1.0));
    (void)a.delete_record();
  }
  (void)a.append_blank();
  (void)a.close();
  return 0;
}
