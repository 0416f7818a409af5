#pragma once
// Work areas over dBASE tables: the engine the rest of the program uses.
//
// An Engine owns numbered work areas (the table number is the area number).
// An area holds one open table with its memo file and its index files, a
// current record, the end/beginning flags, a filter and the locks it took.
// The program is single-threaded; Engine and its areas are not thread safe.
//
// Position: recno() is 1-based. Past the last record (eof) the area stands
// on the phantom record reccount() + 1, whose fields read blank. Moving
// commands (go_top, go_bottom, skip, seek) pass over records the filter or
// the hiding of deleted records rejects; go_to does not.
//
// Sharing: a table opened shared may be open in other processes (and in
// other areas of this one). A record is written only under its record lock,
// the file lock or exclusive use; a change without one is refused with
// kLocked and nothing is written. Changes are buffered in the area and reach
// the file when the area leaves the record, unlocks, commits or closes.
// Records another process appended are seen on go_bottom, seek, reccount and
// when a move reaches the end. See internal/lock_scheme.h for the locks.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/table/internal/field.h"
#include "runtime/table/internal/files.h"

namespace runtime::table {

class Engine;
class WorkArea;

struct OpenOptions {
  bool exclusive = false;
  bool read_only = false;
  // The alias the area takes; empty: the file's base name in upper case.
  // The program's alias override (APELIDO) is passed here.
  std::string alias;
};

// A record's fields by name (upper case), for scatter and gather.
using NamedValues = std::map<std::string, Value, std::less<>>;
// Decides whether a record is visible; reads the area's current record.
using Filter = std::function<bool(WorkArea&)>;

class WorkArea {
 public:
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const;
  bool used() const;
  const std::string& alias() const;  // "" when unused
  const std::string& path() const;
  bool exclusive() const;

  // Opens path here, closing what was open. kLocked when another process
  // holds the table in a mode that excludes this one; kNotFound, kCorrupt...
  // Opened exclusively, no one else can be writing, so what a process that
  // died mid-write left is mended here, with a notice (Engine::set_notice):
  // whole records past the header's count are counted (the other engines
  // show them already), and an index that fails a quick look (a sound tree,
  // one key per record) is rebuilt from the table; open_index does the same.
  Status use(const std::string& path, const OpenOptions& options);
  // Writes pending changes, releases locks and closes the files.
  Status close();

  // --- position -----------------------------------------------------------
  std::uint32_t recno() const;
  // Re-reads the count from the header (other processes append).
  Result<std::uint32_t> reccount();
  bool eof() const;
  bool bof() const;
  bool found() const;  // result of the last seek
  Status go_to(std::uint32_t recno);
  Status go_top();
  Status go_bottom();
  Status skip(std::int64_t n = 1);

  // --- fields -------------------------------------------------------------
  const std::vector<FieldDesc>& fields() const;
  int field_index(std::string_view name) const;  // -1 when absent
  // Memo fields read as their text.
  Result<Value> get(std::string_view name);
  Result<Value> get(int index);
  Status put(std::string_view name, const Value& value);
  Status put(int index, const Value& value);
  Result<bool> deleted();
  Status delete_record();
  Status recall();
  // Appends a blank record, makes it current and holds its lock (releasing
  // the area's other locks). kLocked when the append or the new record's
  // lock is held elsewhere; nothing is appended then.
  Status append_blank();
  // A bulk append, for an area that has the table to itself (exclusive use
  // or the file lock; kInvalid otherwise; under the file lock the append
  // lock is taken for the whole of it, kLocked when another workstation is
  // appending): the records appended until end_bulk_append are held in
  // memory and written together, a megabyte at a time, each time records,
  // end mark and count, then their keys. Until they are written, moves in
  // an order do not meet them (in record order they are there). What a
  // process that dies in the middle leaves is the table as it was before,
  // or after the last write, which every engine reads. commit, unlock,
  // close and the whole-table and index work end it too.
  Status begin_bulk_append();
  Status end_bulk_append();
  bool bulk_appending() const;

  // --- locks (never wait; see net.h for the waiting routines) --------------
  // Locks the current record, releasing the area's other record locks.
  // Answers true at once on an exclusive table or a record already held.
  Result<bool> lock_record();
  Result<bool> lock_file();
  // Writes pending changes, then releases all the area's locks.
  Status unlock();
  bool holds_record_lock(std::uint32_t recno) const;
  bool holds_file_lock() const;
  // Writes pending changes and makes the table's bytes durable.
  Status commit();

  // --- filter -------------------------------------------------------------
  void set_filter(Filter filter);
  void clear_filter();

  // --- indexes (one compound index file holds one order, its tag named
  //     after the file) -------------------------------------------------------
  // Builds (or rebuilds) path from the key expression and adds it as an
  // order; answers the order's number (1-based). Does not change the
  // active order.
  Result<int> index_on(std::string_view key_expression, const std::string& path);
  // Opens an existing index file as the next order (the same file again:
  // its existing number).
  Result<int> open_index(const std::string& path);
  Status close_indexes();
  // 0 is record order. Keeps the current record.
  Status set_order(int order);
  int order() const;
  int order_count() const;
  // The active order's key expression ("" in record order).
  std::string order_key() const;
  // The active order's key of the current record, as stored.
  Result<std::string> current_key();
  // Seeks in the active order. A text value matches keys that start with it;
  // numbers and dates match equal keys. Exact: on failure the area goes to
  // eof; soft: to the first key after the value (eof past the end).
  // found() tells the outcome, which the result repeats.
  Result<bool> seek(const Value& key, bool soft = false);

  // --- whole-table work ---------------------------------------------------
  // Both need exclusive use; the open indexes are rebuilt.
  Status pack();
  Status zap();
  Result<NamedValues> scatter();
  // Writes the fields named in values that the table has; others are left.
  Status gather(const NamedValues& values);
  // Appends the visible records of another table, fields matched by name.
  Status append_from(const std::string& path);
  // Writes the visible records into a new table of the same fields.
  Status copy_to(const std::string& path);
  // record length x records + header length + 1 bytes, counting the records
  // other workstations appended (the last count read when the header cannot
  // be read).
  std::uint64_t size_estimate();

 private:
  friend class Engine;
  WorkArea(Engine& engine, int number);
  struct Rep;
  std::unique_ptr<Rep> rep_;
};

// Moves area by up to n visible records and answers how many it moved
// (negative backwards), as the list browsers step: n = 0 re-reads the
// current record; forwards, a step past the last record counts only with
// end_flag (the browser's empty row for appending) and otherwise is taken
// back; backwards, reaching the beginning stops without counting. An empty
// table, or a failed move, answers the steps made so far.
std::int64_t SKIPPED(WorkArea& area, std::int64_t n, bool end_flag);

class Engine {
 public:
  static constexpr int kMaxArea = 250;

  // files and clock outlive the engine.
  Engine(Files& files, Clock& clock);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // REQUIRES: 1 <= n <= kMaxArea.
  WorkArea& area(int n);
  void select(int n);
  int selected() const;
  WorkArea& current() { return area(selected()); }
  // The open area with this alias (case ignored), or nullptr.
  WorkArea* find(std::string_view alias);
  Status close_all();

  // Hiding of deleted records, on by default, for every area.
  void set_hide_deleted(bool hide) { hide_deleted_ = hide; }
  bool hide_deleted() const { return hide_deleted_; }

  // Creates (or empties) a table from a field list, with its memo file when a
  // field is M; kLocked when the table is open anywhere. structural_cdx sets
  // the header mark of a table kept with its compound index of the same name
  // (index_on sets it when it builds that index).
  Status create_table(const std::string& path, std::vector<FieldDesc> fields,
                      bool structural_cdx = false);

  // The tag names an index file holds (upper case), read without opening
  // it as an order: whether a file kept by another program holds orders
  // this program would not keep up to date.
  Result<std::vector<std::string>> index_tags(const std::string& path);

  Files& files() { return files_; }
  Clock& clock() { return clock_; }

  // Receives the status-line text (code page 860) when an exclusive open
  // mends what a process that died in the middle of a write left behind
  // (see WorkArea::use). Without a receiver the mending is silent.
  void set_notice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
  void notify(const std::string& text) {
    if (notice_) notice_(text);
  }

 private:
  Files& files_;
  Clock& clock_;
  std::function<void(const std::string&)> notice_;
  bool hide_deleted_ = true;
  int selected_ = 1;
  std::vector<std::unique_ptr<WorkArea>> areas_;
};

}  // namespace runtime::table
