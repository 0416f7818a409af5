#pragma once
// The mechanism of the table store: opening a table file or a layout in a
// mode and folder, creating a table from its layout, locks and appends. Each
// operation answers what happened and tells the user nothing about a
// failure; the progress notes the opening shows with MOS_MENS on, and the
// creation messages of the layouts, are part of the work and do show.
//
// The routines of the Parts (ABERTURA, ABREARQ, CRIA, NETUSE, REC_LOCK,
// FIL_LOCK, ADD_REC in store/ROTIRUR.h) are thin entry points over these:
// they tell the user what went wrong (store/report.h) and answer true/false.
// Code that needs the reason (a table held elsewhere, say) calls these.
//
// File names follow ROTIRUR.h: folders keep their case, base names are upper
// case, extensions lower case, an existing file is found whatever its case;
// paths are code page 860.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/context.h"
#include "runtime/base/status.h"
#include "store/tables.h"

namespace zep {

// The step of the store's work that failed.
enum class StoreAction {
  kNone,           // nothing failed
  kOpen,           // opening a table or an index file
  kNoLayout,       // a missing table the program does not create
  kCreate,         // creating a table file
  kFirstRow,       // writing the first row of a new table or an empty list
  kFolderTooLong,  // the definitions folder does not fit a folder list
  kPack,           // packing before the first index is built
  kIndex,          // building an index file
  kClose,          // closing (writing what a table held)
  kConvert,        // copying the old assets table into the new layout
  kReplace,        // putting the converted table in place
  kRemove,         // deleting an old index file
};

// What the store did: OK, or the step that failed, the file it failed on
// (code page 860) and the engine's reason.
class [[nodiscard]] StoreStatus {
 public:
  StoreStatus() = default;
  StoreStatus(StoreAction action, std::string file, runtime::Status why)
      : action_(action), file_(std::move(file)), why_(std::move(why)) {}

  bool is_ok() const { return action_ == StoreAction::kNone; }
  explicit operator bool() const { return is_ok(); }
  StoreAction action() const { return action_; }
  const std::string& file() const { return file_; }
  const runtime::Status& why() const { return why_; }
  // Another workstation holds the table (the opening gives up without a word).
  bool held_elsewhere() const { return why_.code() == runtime::StatusCode::kLocked && action_ == StoreAction::kOpen; }

 private:
  StoreAction action_ = StoreAction::kNone;
  std::string file_;
  runtime::Status why_;
};

// What ABREARQ opens: a table file and up to three index files.
struct OpenRequest {
  int area = 0;
  bool exclusive = false;
  std::string name;  // folder and base name; ".dbf" added unless the base holds a dot
  std::string key1;  // first index file's key; empty: no orders
  std::string key2;
  std::optional<std::string> name2;  // without a value: name + "B" when key2 is given
  std::string key3;
  std::string name3;
};

// Opens `file` into the current work area, exclusively or shared, under
// APELIDO when set (NETUSE's work, no retry).
StoreStatus use_table(Context& ctx, const std::string& file, bool exclusive);

// Creates `file` with the layout of table `number`, showing the layout's
// creation message; DEFINE (43) is opened in the current area and gets its
// row. kNoLayout for a number the program does not create. What the call
// made is removed again when a later step fails. Closes the message window.
StoreStatus create_table(Context& ctx, int number, const std::string& file);

// ABREARQ's work: the table (created when missing, from the layout of the
// area's number; kNoLayout leaves the area empty), the first index file
// (built when missing, after packing, with the table held alone for the
// moment), the second and third (built afresh), order 1 on the first record.
StoreStatus open_table(Context& ctx, const OpenRequest& request);

// A table by its layout, from the layout's folder, with all its index files.
StoreStatus open_layout(Context& ctx, const TableLayout& layout, bool exclusive);

// A folder list (DIRAR, DIRET) by its layout; an empty list gets its row.
StoreStatus open_folder_list(Context& ctx, Table table, bool exclusive);

// Closes a work area, writing what it holds.
StoreStatus close_area(Context& ctx, int area);

// The waits of shared use, on the current work area, with their status-line
// texts (runtime/table/net.h). kLocked when the record, the table or the new
// record was not obtained in the time given.
runtime::Status lock_record(Context& ctx, double seconds);
runtime::Status lock_file(Context& ctx, std::optional<double> seconds);
runtime::Status add_record(Context& ctx, double seconds);

// The folder a layout's tables live in, with its trailing "/".
std::string folder_of(const Context& ctx, const TableLayout& layout);

// The name as this program writes its files (see ROTIRUR.h).
std::string normalise(std::string_view name);
// The name without the extension of its base name.
std::string stem_of(const std::string& name);
// Context paths are code page 860; the file system and the engine take UTF-8.
std::string os_path(std::string_view path);
std::string shown_path(std::string_view os);

}  // namespace zep
