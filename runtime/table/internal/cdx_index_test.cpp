/*
 * Tests the compound-index reader, the in-place changes and the bulk builder against fixture files
 * another engine wrote, against an in-memory model, and against damaged or cut files. Fixture
 * tests read a table with a small DBF reader, open its index over an in-memory file and compare
 * each walk of the order with the fixture's .order.txt lines. Model tests start from an empty file
 * written by CdxBuilder, insert and remove at random, and check the walk against a std::map. Two
 * CdxIndex objects opened on one MemFiles file play two processes, and the read and write budgets
 * of MemFiles limit how many bytes a handle may read or write, as when a file is cut or a writer
 * is killed.
 */
#include "runtime/table/internal/cdx_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "runtime/table/internal/mem_files.h"
#include "runtime/table/test_fixtures.h"
#include "runtime/table/internal/cdx_node.h"

namespace runtime::table {
namespace {

// Reads the whole file; a file that cannot be opened gives an empty string.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Lines are split at '\n'; a last line without one is still kept.
std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_bytes(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A small DBF reader, just enough for the fixture tables (header, field
// descriptors, fixed-length records). To be replaced by the table engine's
// own reader once it exists.
struct TinyDbf {
  std::vector<FieldDesc> fields;
  std::vector<std::string> records;  // deletion mark first
};

// Takes the record count from byte 4, the header length from byte 8 and the record length from
// byte 10; the field descriptors are 32 bytes each from byte 32 up to the 0x0D mark or the end of
// the header.
TinyDbf read_dbf(const std::string& path) {
  std::string d = read_bytes(path);
  TinyDbf t;
  // A file too short for a header gives an empty table, which the fixture tests refuse with
  // ASSERT_FALSE(records.empty()).
  if (d.size() < 32) return t;
  std::uint32_t count = cdx::get_le32(d.data() + 4);
  std::size_t header = cdx::get_le16(d.data() + 8);
  std::size_t length = cdx::get_le16(d.data() + 10);
  // Byte 0 of each record is the deletion mark, so the first field starts at 1; fields of lengths
  // 11 and 8 get offsets 1 and 12.
  std::uint32_t offset = 1;
  for (std::size_t p = 32; p + 32 <= header && d[p] != '\x0d'; p += 32) {
    FieldDesc f;
    f.name = std::string(d.data() + p, strnlen(d.data() + p, 11));
    f.type = static_cast<FieldType>(d[p + 11]);
    std::size_t len = static_cast<unsigned char>(d[p + 16]);
    f.decimals = static_cast<std::uint8_t>(d[p + 17]);
    // A text of 300 bytes stores 44 at byte 16 and 1 at byte 17: 44 + 1 * 256 = 300, and its
    // decimals become 0.
    if (f.type == FieldType::kChar) {  // long texts keep the high byte of the length there
      len += std::size_t{f.decimals} * 256;
      f.decimals = 0;
    }
    f.length = static_cast<std::uint16_t>(len);
    f.offset = offset;
    offset += static_cast<std::uint32_t>(len);
    t.fields.push_back(f);
  }
  // Stops at the record count or at the first record the file does not hold whole, so a cut file
  // gives fewer records.
  for (std::uint32_t i = 0; i < count && header + (i + 1) * length <= d.size(); ++i) {
    t.records.push_back(d.substr(header + i * length, length));
  }
  return t;
}

// A handle on a new in-memory file holding bytes.
std::unique_ptr<File> mem_file(std::string bytes, const std::string& path) {
  static MemFiles files;  // outlives every handle; each call sets the bytes afresh
  files.bytes(path) = std::move(bytes);
  return files.open_rw(path);
}

// How the fixtures print a key: text as it is, numbers without decimals
// (the fixtures' numeric keys are whole numbers).
std::string key_text(std::string_view key, KeyType type) {
  // Numeric keys are decoded with decode_number_key and printed by %.0f, so the key of -20 prints
  // as -20.
  if (type == KeyType::kCharacter) return std::string(key);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", decode_number_key(key));
  return buf;
}

// The whole order as the fixtures' .order.txt lines, top to bottom or, with
// `backwards`, bottom to top (then reversed, to compare the same lines).
std::vector<std::string> dump_order(CdxIndex& index, const TinyDbf& dbf, bool backwards = false) {
  // The first line names the stored expression, as the first line of each .order.txt does.
  std::vector<std::string> lines{"# key: " + index.expression()};
  CdxCursor c;
  Status s = backwards ? index.bottom(c) : index.top(c);
  while (s && c.on_key()) {
    std::uint32_t r = c.recno();
    // A record number beyond the table counts as not deleted; otherwise byte 0 of the record
    // decides.
    bool deleted = r <= dbf.records.size() && dbf.records[r - 1][0] == '*';
    lines.push_back(std::to_string(r) + "|" + (deleted ? "*" : " ") + "|" + key_text(c.key(), index.key_type()));
    s = backwards ? index.prev(c) : index.next(c);
  }
  EXPECT_TRUE(s.is_ok()) << s.message();
  // The header line stays first; only the entries are turned back into top-to-bottom order.
  if (backwards) std::reverse(lines.begin() + 1, lines.end());
  return lines;
}

struct FixtureIndex {
  const char* table;
  const char* index;
};

// Each pair is a table and one of its index files; ZEP909 carries three.
const FixtureIndex kFixtures[] = {
    {"ZEP909", "ZEP909"}, {"ZEP909", "ZEP909B"},   {"ZEP909", "ZEP909C"},     {"ZEP509", "ZEP509"},
    {"PRA_300", "PRA_300"}, {"PRA_300", "PRA_300S"}, {"HELPATXT", "HELPATXT"},
};

class FixtureTest : public ::testing::TestWithParam<FixtureIndex> {};

TEST_P(FixtureTest, ReadsTheOrderAnotherEngineWrote) {
  const FixtureIndex& f = GetParam();
  TinyDbf dbf = read_dbf(fixture_dir() + f.table + ".dbf");
  ASSERT_FALSE(dbf.records.empty());
  std::string path = fixture_dir() + f.index + ".cdx";
  auto index = CdxIndex::open(mem_file(read_bytes(path), path), dbf.fields);
  ASSERT_TRUE(index.is_ok()) << index.status().message();
  EXPECT_EQ((*index)->tag_name(), f.index);
  std::vector<std::string> expected = read_lines(fixture_dir() + f.index + ".order.txt");
  // One line per record plus the header shows that every record, deleted ones too, has its key in
  // the order.
  EXPECT_EQ(expected.size(), dbf.records.size() + 1);
  EXPECT_EQ(dump_order(**index, dbf), expected);
  EXPECT_EQ(dump_order(**index, dbf, true), expected);
  Status check = (*index)->check();
  EXPECT_TRUE(check.is_ok()) << check.message();
  // Every record's key, evaluated from the record, is in the index.
  for (std::uint32_t r = 1; r <= dbf.records.size(); ++r) {
    CdxCursor c;
    // Evaluating the key from the record and finding (key, recno) checks that the compiled
    // expression gives the stored key bytes.
    Result<bool> found = (*index)->find(c, (*index)->key_of(dbf.records[r - 1]), r);
    ASSERT_TRUE(found.is_ok() && *found) << "record " << r;
  }
}

TEST_P(FixtureTest, BulkLoadGivesTheSameOrderAndReopens) {
  const FixtureIndex& f = GetParam();
  TinyDbf dbf = read_dbf(fixture_dir() + f.table + ".dbf");
  std::string path = fixture_dir() + f.index + ".cdx";
  auto original = CdxIndex::open(mem_file(read_bytes(path), path), dbf.fields);
  ASSERT_TRUE(original.is_ok()) << original.status().message();

  // The builder takes the opened index's compiled expression, so the rebuilt file stores the same
  // expression text.
  CdxBuilder builder(*(*original)->key_expr());
  for (std::uint32_t r = 1; r <= dbf.records.size(); ++r) builder.add_record(dbf.records[r - 1], r);
  MemFiles disk;
  const std::string out_path = std::string("/tmp/") + f.index + ".cdx";
  // 100000 is not a multiple of 512 (195 pages and 160 bytes), so the size check below also shows
  // that the old bytes were cut off.
  disk.bytes(out_path).assign(100000, 'x');  // an older, longer file is overwritten and cut
  auto out_file = disk.open_rw(out_path);
  File& out = *out_file;
  // The tag name comes from the output path: "/tmp/ZEP909B.cdx" gives "ZEP909B", which the
  // reopened index must report.
  ASSERT_TRUE(builder.write(out, cdx_tag_name(out.path())).is_ok());
  EXPECT_EQ(disk.bytes(out_path).size() % 512, 0u);

  auto rebuilt = CdxIndex::open(disk.open_rw(out.path()), dbf.fields);
  ASSERT_TRUE(rebuilt.is_ok()) << rebuilt.status().message();
  EXPECT_EQ((*rebuilt)->tag_name(), f.index);
  EXPECT_EQ(dump_order(**rebuilt, dbf), read_lines(fixture_dir() + f.index + ".order.txt"));
  Status check = (*rebuilt)->check();
  EXPECT_TRUE(check.is_ok()) << check.message();
}

// A one-leaf index comes out byte for byte as the other engine wrote it, but
// for four bytes of the file header that engine uses for itself.
TEST(CdxIndex, BulkLoadWritesTheBytesOtherEnginesWrite) {
  TinyDbf dbf = read_dbf(fixture_dir() + "HELPATXT.dbf");
  std::string path = fixture_dir() + "HELPATXT.cdx";
  std::string theirs = read_bytes(path);
  auto original = CdxIndex::open(mem_file(theirs, path), dbf.fields);
  ASSERT_TRUE(original.is_ok());
  CdxBuilder builder(*(*original)->key_expr());
  for (std::uint32_t r = 1; r <= dbf.records.size(); ++r) builder.add_record(dbf.records[r - 1], r);
  MemFiles disk;
  auto out_file = disk.open_rw("HELPATXT.cdx");
  File& out = *out_file;
  ASSERT_TRUE(builder.write(out, "HELPATXT").is_ok());
  std::string ours = disk.bytes("HELPATXT.cdx");
  ASSERT_EQ(ours.size(), theirs.size());
  // Bytes 20 to 23 of the first header are copied from theirs before the comparison; every other
  // byte must match.
  std::memcpy(ours.data() + 20, theirs.data() + 20, 4);
  for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << "byte " << i;
}

// Each instance is named after its index file.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.index); });

// Each line of the fixture reads value|found or notfound|record number or eof, and the seek's
// outcome is printed the same way.
TEST(CdxIndex, SoftSeeksStopWhereTheFixtureSays) {
  TinyDbf dbf = read_dbf(fixture_dir() + "ZEP909.dbf");
  std::string path = fixture_dir() + "ZEP909B.cdx";
  auto index = CdxIndex::open(mem_file(read_bytes(path), path), dbf.fields);
  ASSERT_TRUE(index.is_ok()) << index.status().message();
  std::vector<std::string> lines = read_lines(fixture_dir() + "ZEP909B.softseek.txt");
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    // The value is the text before the first '|', sought as a character Value.
    std::string value = line.substr(0, line.find('|'));
    CdxCursor c;
    Result<bool> found = (*index)->seek_value(c, Value(value), SeekMode::kSoft);
    ASSERT_TRUE(found.is_ok());
    std::string got = value + "|" + (*found ? "found" : "notfound") + "|" +
                      (c.on_key() ? std::to_string(c.recno()) : std::string("eof"));
    EXPECT_EQ(got, line);
  }
}

TEST(CdxIndex, ExactSeeksOfNumbersAndTexts) {
  TinyDbf dbf = read_dbf(fixture_dir() + "PRA_300.dbf");
  std::string path = fixture_dir() + "PRA_300.cdx";
  auto index = CdxIndex::open(mem_file(read_bytes(path), path), dbf.fields);
  ASSERT_TRUE(index.is_ok()) << index.status().message();
  struct Case {
    double value;
    bool found;
    std::uint32_t recno;  // 0: eof
  };
  // From PRA_300.order.txt: -20 is record 113, -19 is 56, 0 is 235.
  const Case cases[] = {{-20, true, 113}, {-19, true, 56}, {0, true, 235}, {-19.5, false, 0}, {1e9, false, 0}};
  for (const Case& k : cases) {
    CdxCursor c;
    Result<bool> found = (*index)->seek_value(c, Value(k.value), SeekMode::kExact);
    ASSERT_TRUE(found.is_ok());
    EXPECT_EQ(*found, k.found) << k.value;
    EXPECT_EQ(c.recno(), k.recno) << k.value;
    EXPECT_EQ(c.eof(), k.recno == 0);
  }
  CdxCursor c;
  // A soft seek of -19.5 stops on the next greater key, -19, record 56.
  ASSERT_TRUE((*index)->seek_value(c, Value(-19.5), SeekMode::kSoft).is_ok());
  EXPECT_EQ(c.recno(), 56u);  // the next greater key
  // A text value cannot become a key of this numeric order, so the seek gives an error status, not
  // a position.
  EXPECT_FALSE((*index)->seek_value(c, Value(std::string("x")), SeekMode::kSoft).is_ok());
}

// --- changes against a model ---------------------------------------------

struct ModelCase {
  const char* name;
  KeyType type;
  std::size_t key_length;
  // How many inserts and removes the test makes.
  int operations;
};

std::string random_key(std::mt19937& rng, const ModelCase& m) {
  // rng() % 2001 - 1000 spans -1000 to 1000; divided by 4 that is -250 to 250 in steps of 0.25, so
  // numeric keys repeat often.
  if (m.type != KeyType::kCharacter) return encode_number_key(double(int(rng() % 2001) - 1000) / 4);
  std::string key(m.key_length, ' ');
  // Few distinct leading bytes and trailing blanks exercise the compression.
  std::size_t used = 1 + rng() % m.key_length;
  for (std::size_t i = 0; i < used; ++i) key[i] = "AB C"[rng() % 4];
  return key;
}

// Collects every (key, recno) top to bottom, failing the test when a step gives an error.
std::vector<std::pair<std::string, std::uint32_t>> walk(CdxIndex& index) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  CdxCursor c;
  Status s = index.top(c);
  while (s && c.on_key()) {
    out.emplace_back(std::string(c.key()), c.recno());
    s = index.next(c);
  }
  EXPECT_TRUE(s.is_ok()) << s.message();
  return out;
}

class ModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelTest, RandomInsertsAndRemovesKeepTheOrder) {
  const ModelCase& m = GetParam();
  // A fixed seed makes each run make the same operations.
  std::mt19937 rng(4242);
  MemFiles disk;
  {
    auto f_file = disk.open_rw("/data/MODEL.cdx");
  File& f = *f_file;
    // An empty build gives the starting file; open_raw compiles no expression, so the text "K" is
    // only stored.
    CdxBuilder empty(m.type, m.key_length, "K");
    ASSERT_TRUE(empty.write(f, "MODEL").is_ok());
  }
  auto index = CdxIndex::open_raw(disk.open_rw("/data/MODEL.cdx"), m.type);
  ASSERT_TRUE(index.is_ok()) << index.status().message();
  // std::string compares bytes as unsigned char, as the index orders keys, so the map iterates in
  // the index's order, equal keys by record number.
  std::map<std::pair<std::string, std::uint32_t>, bool> model;
  std::uint32_t next_recno = 1;
  for (int op = 0; op < m.operations; ++op) {
    // The first half inserts three times in four, the second half once in four, so the tree grows
    // and then shrinks.
    bool grow = op < m.operations / 2 ? rng() % 4 != 0 : rng() % 4 == 0;
    if (grow || model.empty()) {
      std::string key = random_key(rng, m);
      // One insert in eight takes a record number up to 70000, beyond 16 bits; it may repeat a
      // pair already there, which changes neither the index nor the map.
      std::uint32_t recno = rng() % 8 == 0 ? next_recno * 997 % 70000 + 1 : next_recno;  // wide record numbers too
      ++next_recno;
      Status s = (*index)->insert(key, recno);
      ASSERT_TRUE(s.is_ok()) << s.message();
      model[{key, recno}] = true;
    } else {
      // Removes a random entry the model holds, so each remove must succeed.
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      Status s = (*index)->remove(it->first.first, it->first.second);
      ASSERT_TRUE(s.is_ok()) << s.message();
      model.erase(it);
    }
    // The walk and the structure check run every 500 operations and after the last.
    if (op % 500 == 499 || op + 1 == m.operations) {
      std::vector<std::pair<std::string, std::uint32_t>> want;
      for (const auto& e : model) want.push_back(e.first);
      ASSERT_EQ(walk(**index), want) << "after operation " << op;
      Status check = (*index)->check();
      ASSERT_TRUE(check.is_ok()) << check.message();
    }
  }
  // What another process opens from the file is the same.
  auto again = CdxIndex::open_raw(disk.open_rw("/data/MODEL.cdx"), m.type);
  ASSERT_TRUE(again.is_ok());
  EXPECT_EQ(walk(**again), walk(**index));
  // Removing everything leaves an empty, working index.
  for (const auto& e : model) ASSERT_TRUE((*index)->remove(e.first.first, e.first.second).is_ok());
  CdxCursor c;
  ASSERT_TRUE((*index)->top(c).is_ok());
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE((*index)->check().is_ok());
  ASSERT_TRUE((*index)->insert(random_key(rng, m), 7).is_ok());
  EXPECT_EQ(walk(**index).size(), 1u);
  // The only entry has record 7, so any key with record 8 is missing and remove answers kNotFound.
  EXPECT_EQ((*index)->remove(random_key(rng, m), 8).code(), StatusCode::kNotFound);
}

const ModelCase kModels[] = {
    {"ShortTexts", KeyType::kCharacter, 6, 6000},
    {"LongTextsDeepTree", KeyType::kCharacter, 120, 3000},  // four keys per interior node
    {"Numbers", KeyType::kNumeric, 8, 6000},
};

INSTANTIATE_TEST_SUITE_P(Models, ModelTest, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CdxIndex, CursorsSurviveChangesAroundThem) {
  MemFiles disk;
  auto f_file = disk.open_rw("T.cdx");
  File& f = *f_file;
  CdxBuilder b(KeyType::kCharacter, 4, "K");
  // Keys run from "1002" (record 1) to "5000" (record 2000) in steps of 2, so "2000" is record
  // 500.
  for (std::uint32_t r = 1; r <= 2000; ++r) b.add(std::to_string(1000 + r * 2).substr(0, 4), r);
  ASSERT_TRUE(b.write(f, "T").is_ok());
  auto index = CdxIndex::open_raw(disk.open_rw("T.cdx"), KeyType::kCharacter);
  ASSERT_TRUE(index.is_ok());
  CdxCursor c;
  ASSERT_TRUE(*(*index)->seek(c, std::string_view("2000"), SeekMode::kExact));
  std::uint32_t at = c.recno();
  ASSERT_TRUE((*index)->insert("2001", 5000).is_ok());  // right after the cursor
  ASSERT_TRUE((*index)->remove("2000", at).is_ok());    // the cursor's own entry
  // The cursor's own entry is gone, so next finds it again by ("2000", 500) and moves to the first
  // entry after it, "2001".
  ASSERT_TRUE((*index)->next(c).is_ok());
  EXPECT_EQ(c.key(), "2001");
  ASSERT_TRUE((*index)->prev(c).is_ok());
  EXPECT_EQ(c.key(), "1998");
  ASSERT_TRUE((*index)->bottom(c).is_ok());
  ASSERT_TRUE((*index)->next(c).is_ok());
  EXPECT_TRUE(c.eof());
  // prev at eof goes to the bottom, record 2000's key "5000"; next at bof below goes to the top,
  // "1002".
  ASSERT_TRUE((*index)->prev(c).is_ok());
  EXPECT_EQ(c.key(), "5000");
  ASSERT_TRUE((*index)->top(c).is_ok());
  ASSERT_TRUE((*index)->prev(c).is_ok());
  EXPECT_TRUE(c.bof());
  ASSERT_TRUE((*index)->next(c).is_ok());
  EXPECT_EQ(c.key(), "1002");
}

TEST(CdxIndex, SharedIndexSeesAnotherProcessChanges) {
  MemFiles disk;
  {
    auto f_file = disk.open_rw("S.cdx");
  File& f = *f_file;
    CdxBuilder b(KeyType::kCharacter, 5, "K");
    // Keys "K1001" to "K4000", all five bytes, records 1 to 3000.
    for (std::uint32_t r = 1; r <= 3000; ++r) b.add("K" + std::to_string(1000 + r), r);
    ASSERT_TRUE(b.write(f, "S").is_ok());
  }
  auto reader = CdxIndex::open_raw(disk.open_rw("S.cdx"), KeyType::kCharacter);
  auto writer = CdxIndex::open_raw(disk.open_rw("S.cdx"), KeyType::kCharacter);
  ASSERT_TRUE(reader.is_ok() && writer.is_ok());
  (*reader)->set_shared(true);
  (*writer)->set_shared(true);
  CdxCursor c;
  // "K0500" is below every key, so the soft seek finds nothing and lands on "K1001", leaving nodes
  // in the reader's cache.
  ASSERT_FALSE(*(*reader)->seek(c, std::string_view("K0500"), SeekMode::kSoft));  // nodes now cached

  // A shared index changes only under the update lock, so this insert is refused and changes
  // nothing.
  EXPECT_EQ((*writer)->insert("K0500", 9000).code(), StatusCode::kInvalid);  // no lock, no change
  ASSERT_TRUE(*(*writer)->try_lock_for_update());
  EXPECT_FALSE(*(*reader)->try_lock_for_update());  // one writer at a time
  // Inserts "K0100" to "K0499" with records 9000 to 9399; "K0499" is r = 399, record 9399, and the
  // order now holds 3000 + 400 = 3400 entries.
  for (std::uint32_t r = 0; r < 400; ++r) ASSERT_TRUE((*writer)->insert("K0" + std::to_string(100 + r), 9000 + r).is_ok());
  ASSERT_TRUE((*writer)->unlock_after_update().is_ok());

  // The file's counter moved, so the reader drops its cached nodes before this seek.
  EXPECT_TRUE(*(*reader)->seek(c, std::string_view("K0499"), SeekMode::kExact));
  EXPECT_EQ(c.recno(), 9399u);
  std::size_t count = 0;
  for (Status s = (*reader)->top(c); s && c.on_key(); s = (*reader)->next(c)) ++count;
  EXPECT_EQ(count, 3400u);

  // Another process builds the file anew (as the register's name and status
  // indexes are at every opening); the reader follows.
  {
    auto f_file = disk.open_rw("S.cdx");
  File& f = *f_file;
    CdxBuilder b(KeyType::kCharacter, 5, "K");
    b.add("K0001", 1);
    // The builder continues the old file's change counter, so the reader's next operation sees a
    // change and finds its tag again.
    ASSERT_TRUE(b.write(f, "S").is_ok());
  }
  ASSERT_TRUE((*reader)->top(c).is_ok());
  EXPECT_EQ(c.key(), "K0001");
  ASSERT_TRUE((*reader)->next(c).is_ok());
  EXPECT_TRUE(c.eof());
  {
    auto f_file = disk.open_rw("S.cdx");
  File& f = *f_file;
    // A rebuild with key length 6 and another expression changes the tag's key, which the reader
    // refuses with kInvalid.
    CdxBuilder b(KeyType::kCharacter, 6, "K+L");
    ASSERT_TRUE(b.write(f, "S").is_ok());
  }
  EXPECT_EQ((*reader)->top(c).code(), StatusCode::kInvalid);
}

// A writer killed at any byte of an insert, split or not (the first split is
// the root's): the file opens, every walk and lookup reads each old entry
// exactly once, the new one at most once, every node pointer stays inside
// the file; only the structure check may object.
TEST(CdxIndex, AKilledWriterLeavesAtWorstTheNewKeyMissing) {
  MemFiles disk;
  {
    auto f = disk.open_rw("K.cdx");
    CdxBuilder b(KeyType::kCharacter, 20, "K");
    ASSERT_TRUE(b.write(*f, "K").is_ok());
  }
  // Twenty bytes: "KEY", five digits of i * 7919 % 100000 and twelve of i, which scatters
  // successive keys across the order.
  auto key_of = [](int i) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "KEY%05d%012d", (i * 7919) % 100000, i);
    return std::string(buf);
  };
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  int splits = 0;
  // Goes on until three inserts have split a node.
  for (int i = 1; splits < 3; ++i) {
    const std::string before = disk.bytes("K.cdx");
    const std::string key = key_of(i);
    // A plain insert first gives the file after the change and shows whether it split.
    auto index = CdxIndex::open_raw(disk.open_rw("K.cdx"), KeyType::kCharacter);
    ASSERT_TRUE(index.is_ok());
    ASSERT_TRUE((*index)->insert(key, static_cast<std::uint32_t>(i)).is_ok());
    // Destroying the exclusive index writes its change counter.
    index->reset();
    // New nodes are only appended, so a longer file means a split.
    const bool split = disk.bytes("K.cdx").size() > before.size();
    // The budgets tried run from 0 to this many bytes in steps of 4: one page plus 16 bytes, and
    // two pages per page the insert added; a split adding two pages gives 16 + 512 * 5 = 2576.
    const long written = 16 + 512 * static_cast<long>(1 + (disk.bytes("K.cdx").size() - before.size()) / 512 * 2);
    std::vector<std::pair<std::string, std::uint32_t>> with = entries;
    with.emplace_back(key, i);
    std::sort(with.begin(), with.end());
    // Only splitting inserts and every fiftieth insert are cut at each budget.
    if (split || i % 50 == 0) {
      for (long budget = 0; budget <= written; budget += 4) {
        SCOPED_TRACE("insert " + std::to_string(i) + ", killed after " + std::to_string(budget) + " bytes");
        // Each cut starts from the file as it was before this insert.
        disk.bytes("K.cdx") = before;
        auto writer = CdxIndex::open_raw(disk.open_rw("K.cdx"), KeyType::kCharacter);
        ASSERT_TRUE(writer.is_ok());
        disk.write_budget = budget;
        (void)(*writer)->insert(key, static_cast<std::uint32_t>(i));
        // With budget 0 the destructor's writes do not reach the file either.
        disk.write_budget = 0;  // killed: nothing more reaches the file
        writer->reset();
        // -1 lifts the limit, so the reopened index reads and writes freely.
        disk.write_budget = -1;
        auto after = CdxIndex::open_raw(disk.open_rw("K.cdx"), KeyType::kCharacter);
        ASSERT_TRUE(after.is_ok()) << after.status().message();
        const auto forward = walk(**after);
        ASSERT_TRUE(forward == entries || forward == with) << forward.size() << " entries";
        std::vector<std::pair<std::string, std::uint32_t>> backward;
        CdxCursor c;
        // Walks bottom to top, putting each entry in front, so the list compares with the forward
        // order.
        for (Status st = (*after)->bottom(c); c.on_key(); st = (*after)->prev(c)) {
          ASSERT_TRUE(st.is_ok()) << st.message();
          backward.emplace(backward.begin(), std::string(c.key()), c.recno());
        }
        ASSERT_TRUE(backward == entries || backward == with) << backward.size() << " entries";
        // Each entry from before the insert must still be found by its key and record number.
        for (const auto& [k, r] : entries) {
          auto found = (*after)->find(c, k, r);
          ASSERT_TRUE(found.is_ok() && *found) << k;
        }
      }
    }
    entries = std::move(with);
    if (split) ++splits;
  }
}

// The other engines keep the change counter in the file's first header, big
// endian, and leave the tag's header alone: a change marked there alone is
// seen, and ours are marked there.
TEST(CdxIndex, ChangesAreMarkedAndSeenWhereTheOtherEnginesKeepThem) {
  MemFiles disk;
  {
    auto f = disk.open_rw("S.cdx");
    CdxBuilder b(KeyType::kCharacter, 5, "K");
    for (std::uint32_t r = 1; r <= 500; ++r) b.add("K" + std::to_string(1000 + r), r);
    ASSERT_TRUE(b.write(*f, "S").is_ok());
  }
  // A reference into the in-memory file, so later reads through it see the writer's bytes.
  const std::string& bytes = disk.bytes("S.cdx");
  // The file's change counter, big-endian at byte 8 of the first header.
  const std::uint32_t start = cdx::get_be32(bytes.data() + 8);
  auto reader = CdxIndex::open_raw(disk.open_rw("S.cdx"), KeyType::kCharacter);
  auto writer = CdxIndex::open_raw(disk.open_rw("S.cdx"), KeyType::kCharacter);
  ASSERT_TRUE(reader.is_ok() && writer.is_ok());
  (*reader)->set_shared(true);
  (*writer)->set_shared(true);
  CdxCursor c;
  // The keys run from "K1001" to "K1500", so "K0001" is not there yet; the seek leaves nodes in
  // the reader's cache.
  ASSERT_FALSE(*(*reader)->seek(c, std::string_view("K0001"), SeekMode::kExact));  // nodes now cached
  // The tag's header begins at 0x600: the first header's 1024 bytes (0x400) and the tag
  // directory's 512-byte node (0x200). Its first 12 bytes hold the root, free list and tag
  // counter.
  const std::string tag_header = bytes.substr(0x600, 12);
  ASSERT_TRUE(*(*writer)->try_lock_for_update());
  for (std::uint32_t r = 1; r <= 3; ++r) ASSERT_TRUE((*writer)->insert("K000" + std::to_string(r), 600 + r).is_ok());
  ASSERT_TRUE((*writer)->unlock_after_update().is_ok());
  // Three inserts raise the file's counter by three.
  EXPECT_EQ(cdx::get_be32(bytes.data() + 8), start + 3);
  // Restoring the tag header's first 12 bytes leaves the change marked only in the file's counter,
  // which the reader must still notice.
  disk.bytes("S.cdx").replace(0x600, 12, tag_header);  // as the other engines leave it (root unchanged)
  EXPECT_TRUE(*(*reader)->seek(c, std::string_view("K0001"), SeekMode::kExact));
  EXPECT_EQ(c.recno(), 601u);
}

// --- damage ----------------------------------------------------------------

Status open_and_walk(std::string bytes) {
  // The path is what each damaged case's message must name.
  auto index = CdxIndex::open_raw(mem_file(std::move(bytes), "/d/ZEP509.cdx"), KeyType::kCharacter);
  if (!index) return index.status();
  CdxCursor c;
  Status s = (*index)->top(c);
  // The step cap turns a walk that never ends into a status of its own instead of a hang.
  for (int steps = 0; s && c.on_key(); ++steps) {
    if (steps > 100000) return Status::invalid("walk does not end");
    s = (*index)->next(c);
  }
  if (!s) return s;
  // Then the backward walk, a soft seek and the structure check; the first failing step's status
  // is returned.
  for (s = (*index)->bottom(c); s && c.on_key();) s = (*index)->prev(c);
  if (!s) return s;
  Result<bool> found = (*index)->seek(c, std::string_view("0072"), SeekMode::kSoft);
  if (!found) return found.status();
  return (*index)->check();
}

TEST(CdxIndex, DamagedFilesGiveAStatusNamingTheFile) {
  const std::string good = read_bytes(fixture_dir() + "ZEP509.cdx");
  ASSERT_TRUE(open_and_walk(good).is_ok());
  auto le32 = [](std::string& b, std::size_t at, std::uint32_t v) { cdx::put_le32(b.data() + at, v); };
  auto be32 = [](std::string& b, std::size_t at, std::uint32_t v) { cdx::put_be32(b.data() + at, v); };
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  // Each case cuts the file or writes a wild value at a fixed offset of this fixture; 0x29C10 is
  // 16 bytes past a page boundary and 0x7FFFFE00 lies far beyond the file's end.
  const Case cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"cut in the headers", [](std::string& b) { b.resize(1200); }},
      {"cut in the nodes", [](std::string& b) { b.resize(b.size() / 2 + 100); }},
      {"root out of the file", [&](std::string& b) { le32(b, 0x600, 0x7FFFFE00); }},
      {"root not on a page", [&](std::string& b) { le32(b, 0x600, 0x29C10); }},
      {"tag list root wild", [&](std::string& b) { le32(b, 0, 0x12345600); }},
      {"child pointer wild", [&](std::string& b) { be32(b, 0x29C00 + 12 + 24, 0x00FFFE00); }},
      {"child points to the root", [&](std::string& b) { be32(b, 0x29C00 + 12 + 24, 0x29C00); }},
      {"leaf chain loops back", [&](std::string& b) { le32(b, 0x1000 + 8, 0xA00); }},
      {"leaf chain loops on itself", [&](std::string& b) { le32(b, 0xC00 + 8, 0xC00); }},
      {"leaf chain into the interior", [&](std::string& b) { le32(b, 0xC00 + 8, 0xE00); }},
      {"key count too big", [&](std::string& b) { cdx::put_le16(b.data() + 0xC00 + 2, 400); }},
      {"leaf packing bad", [&](std::string& b) { b[0xC00 + 23] = 9; }},
      {"not a compound index", [&](std::string& b) { b[14] = 0; }},
      {"interior keys swapped", [&](std::string& b) { std::swap_ranges(b.begin() + 0xE00 + 12, b.begin() + 0xE00 + 40, b.begin() + 0xE00 + 40); }},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    Status s = open_and_walk(bytes);
    EXPECT_FALSE(s.is_ok()) << c.name;
    EXPECT_EQ(s.code(), StatusCode::kCorrupt) << c.name << ": " << s.message();
    // The message must carry the path given at open.
    EXPECT_NE(s.message().find("/d/ZEP509.cdx"), std::string::npos) << c.name << ": " << s.message();
  }
}

// Orders this engine cannot keep in step are refused when opened, by name,
// rather than changed wrongly.
TEST(CdxIndex, OrdersItCannotKeepAreRefused) {
  const std::string good = read_bytes(fixture_dir() + "ZEP509.cdx");
  const struct {
    const char* name;
    std::function<void(std::string&)> change;
  } cases[] = {
      {"unique", [](std::string& b) { b[0x600 + 14] = static_cast<char>(b[0x600 + 14] | 0x01); }},
      {"FOR", [](std::string& b) { b[0x600 + 14] = static_cast<char>(b[0x600 + 14] | 0x08); }},
      {"descending", [](std::string& b) { cdx::put_le16(b.data() + 0x600 + 502, 1); }},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    c.change(bytes);
    Status s = open_and_walk(bytes);
    // Refused with kInvalid rather than kCorrupt, the message naming the file.
    EXPECT_EQ(s.code(), StatusCode::kInvalid) << c.name << ": " << s.message();
    EXPECT_NE(s.message().find("ZEP509.cdx"), std::string::npos) << c.name << ": " << s.message();
  }
}

TEST(CdxIndex, RandomByteDamageNeverCrashesOrHangs) {
  const std::string good = read_bytes(fixture_dir() + "ZEP909.cdx");
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    // Each round overwrites 1 to 8 random bytes (1 + round % 8); any status is accepted, only a
    // walk that never ends fails.
    for (int k = 0; k < 1 + round % 8; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    Status s = open_and_walk(bytes);
    EXPECT_NE(s.message(), "walk does not end");
  }
}

TEST(CdxIndex, ShortReadsAndFailedWritesAreReported) {
  MemFiles disk;
  disk.bytes("ZEP909.cdx") = read_bytes(fixture_dir() + "ZEP909.cdx");
  disk.read_budget = 700;  // the headers, not the tag list
  auto index = CdxIndex::open_raw(disk.open_rw("ZEP909.cdx"), KeyType::kCharacter);
  ASSERT_FALSE(index.is_ok());
  // A read that gets fewer bytes than it asked for is reported with "cut short".
  EXPECT_NE(index.status().message().find("cut short"), std::string::npos) << index.status().message();

  disk.read_budget = -1;
  disk.write_budget = 0;
  index = CdxIndex::open_raw(disk.open_rw("ZEP909.cdx"), KeyType::kCharacter);
  // Reads are unlimited again, so the open succeeds; only writes fail.
  ASSERT_TRUE(index.is_ok());
  // With no byte allowed to be written, the insert reports kIoError.
  Status s = (*index)->insert("12345678901", 4000);
  EXPECT_EQ(s.code(), StatusCode::kIoError);
  CdxBuilder b(KeyType::kCharacter, 11, "CPF");
  b.add("12345678901", 1);
  auto f_file = disk.open_rw("ZEP909.cdx");
  File& f = *f_file;
  EXPECT_EQ(b.write(f, "ZEP909").code(), StatusCode::kIoError);
}

TEST(CdxIndex, ExpressionThatDoesNotFitTheFileIsRefused) {
  TinyDbf dbf = read_dbf(fixture_dir() + "ZEP909.dbf");
  std::vector<FieldDesc> fields = dbf.fields;
  for (FieldDesc& f : fields) {
    // The stored expression names CPF; at length 10 the compiled key no longer fits the file's key
    // length and the open is refused with kInvalid.
    if (f.name == "CPF") f.length = 10;
  }
  std::string path = fixture_dir() + "ZEP909.cdx";
  auto index = CdxIndex::open(mem_file(read_bytes(path), path), fields);
  ASSERT_FALSE(index.is_ok());
  EXPECT_EQ(index.status().code(), StatusCode::kInvalid);
  fields.erase(fields.begin());  // no CPF at all
  index = CdxIndex::open(mem_file(read_bytes(path), path), fields);
  ASSERT_FALSE(index.is_ok());
  EXPECT_NE(index.status().message().find("unknown field CPF"), std::string::npos);
}

TEST(CdxIndex, TagNamesComeFromFileNames) {
  EXPECT_EQ(cdx_tag_name("/w/zep909b.cdx"), "ZEP909B");
  // Either separator ends the directory part, and the name is put in upper case without its
  // extension.
  EXPECT_EQ(cdx_tag_name("C:\\W\\HELPATXT.CDX"), "HELPATXT");
  // A base name longer than 10 characters is cut to its first 10.
  EXPECT_EQ(cdx_tag_name("ABCDEFGHIJKL.cdx"), "ABCDEFGHIJ");
}

}  // namespace
}  // namespace runtime::table
