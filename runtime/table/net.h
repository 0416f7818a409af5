#pragma once
// The waiting routines of shared use: opening by mode, record lock, file
// lock and append, each retried in half-second steps with the status-line
// messages the users know, and the network-drive test.
//
// The engine's own locks never wait (table.h); these routines add the waits
// and talk to the user through WaitUi, which the window layer implements on
// the status line. A step ends early when a key is pressed, and that key is
// used up; where a wait can be cancelled, Esc pressed during an earlier step
// of the same wait ends it before the next one. A key typed ahead, still
// waiting in the keyboard queue, counts as pressed during the first step.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/status.h"
#include "runtime/keys/key.h"
#include "runtime/table/table.h"

namespace runtime::table {

class WaitUi {
 public:
  virtual ~WaitUi() = default;
  // Texts are code page 860.
  virtual void status_centered(std::string_view text) = 0;
  virtual void status_from_col1(std::string_view text) = 0;
  virtual void clear_status() = 0;
  // Waits up to ms for a key and uses it up; kNone when the time ran out.
  virtual keys::Key wait_key(int ms) = 0;
};

constexpr int kWaitStepMs = 500;

// Opens file in the engine's current area, exclusively or shared, under
// alias_override when it is not empty (the program's APELIDO). True at once
// when the area already holds the table under that alias. seconds < 0 gives
// false; a table held elsewhere gives false at once, without retrying. why,
// when given, receives the reason of a failure.
bool NETUSE(Engine& engine, const std::string& file, bool exclusive, double seconds,
            std::string_view alias_override = {}, Status* why = nullptr);

// Locks the current record of the current area, waiting up to seconds.
bool REC_LOCK(Engine& engine, WaitUi& ui, double seconds = 2);
// Locks the current area's table; seconds 0 waits for ever and ignores Esc;
// nullopt waits 2 seconds.
bool FIL_LOCK(Engine& engine, WaitUi& ui, std::optional<double> seconds = std::nullopt);
// Appends a blank record to the current area and leaves it current and
// locked; seconds 0 waits for ever. why receives the reason of a failure.
bool ADD_REC(Engine& engine, WaitUi& ui, double seconds, Status* why = nullptr);

// True when the folder (the program's current one by default) lies on a
// network file system: NFS, SMB/CIFS, 9p, FUSE (sshfs and the like), AFS...
bool TA_NA_REDE(const std::string& folder = ".");

}  // namespace runtime::table
