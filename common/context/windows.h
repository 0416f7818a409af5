#pragma once
// Context group: the numbered text windows and the message window kept open.
// Written and read by the window layer and MENS (common/windows.h,
// common/messages.h); nothing else touches them.

#include <string>
#include <vector>

#include "runtime/terminal/colour.h"
#include "runtime/terminal/screen.h"

namespace zep {

using runtime::terminal::Attr;

// The message window every routine shows its messages in; slot 0 is the
// status line.
inline constexpr int kMessageSlot = 10;

// How a window is drawn.
enum class WindowKind : int {
  kPlain = 0,       // no frame
  kFramed = 1,      // frame one row above and one column left of the text
  kFramedEdge = 2,  // frame on the rectangle's edge
  kShadowed = 7,    // plain, with a shadow two rows deep below it
};

// One numbered text window. Colours are attributes; rows and columns are
// screen positions (inclusive). For the shadowed kind the bottom row already
// includes the two rows added at definition.
struct WindowSlot {
  int number = 0;
  Attr colour[3] = {7, 7, 7};  // colour 1, 2, 3
  int top = 0, left = 0, bottom = 0, right = 0;
  WindowKind kind = WindowKind::kPlain;
  std::string last_text{};  // cp860, repeats expanded, colour switches removed
};

// The cells under an open window, put back when it closes. At most one per
// slot; the stack's order is the order of opening.
struct SavedScreen {
  int slot = 0;
  runtime::terminal::SavedRegion region{};
};

struct Windows {
  std::vector<WindowSlot> slots{};           // in order of first definition
  std::vector<SavedScreen> saved_screens{};  // of the open ones
  int TAM_OLD = 0;                           // kept message window: width (0: none kept)
  int NL_OLD = 0;                            //   its number of lines
  WindowKind CONT_OLD = WindowKind::kPlain;  //   its window kind
  int message_slot = 0;                      //   the slot it was opened in
};

}  // namespace zep
