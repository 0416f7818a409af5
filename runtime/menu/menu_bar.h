#pragma once
// A pull-down menu bar on the top screen row.
//
//   MenuBar menu(parse_colour_set("GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B"));
//   menu.add(cp860(" Dec&laracao "),
//            {{.caption = cp860(" Atividade no &Brasil "), .shortcut = Key::alt('B'),
//              .description = cp860("Contribuinte com ..."), .code = 11},
//             MenuItem::separator(),
//             {.caption = cp860(" &Terminar"), .shortcut = Key::alt('T'), .code = 16}});
//   Selection s = menu.run(console, 0);
//
// Captions and descriptions are code-page-860 bytes. The letter after the
// first "&" of a caption is its hot letter; the "&" is not shown. An item
// whose caption is the single line character "─" is a separator.
//
// Screen. The bar fills row 0, columns 0 to 79; each bar item shows as a
// blank, its caption without "&" and a blank, the bar items one after the
// other from column 0. A pull-down opens below its bar item: a single-line
// frame from row 1 whose left edge is the bar item's first column, shifted
// left when it would pass column 79; inside, one row per item, each caption
// padded with blanks to the widest caption. A separator is a line across the
// pull-down joined to the frame ("├───┤"). The description of the current
// pull-down item fills row 24 (the status line), padded with blanks; on the
// bare bar row 24 is blank. The cells under a pull-down are put back when it
// closes. Pull-downs are not scrolled: one of more than 21 items would run
// into the status line.
//
// Colours: the six pairs of the colour set, in order: the bar and unselected
// items; the selected item (the current bar item and the current pull-down
// item); the hot letter of unselected items; the hot letter of the selected
// item; disabled items and the separator line; the frame of the pull-downs.
// A missing pair falls back to the first.
//
// Keys while the menu runs (first rule that matches wins):
//   an item's shortcut      chooses that item, wherever the menu stands
//   Alt + a bar hot letter  goes to that bar item and opens its pull-down
//   Left, Right             the previous / next bar item, wrapping; an open
//                           pull-down stays open (the new one opens)
//   Down, Enter (bare bar)  opens the current bar item's pull-down
//   Up, Down (pull-down)    the previous / next item, wrapping, passing over
//                           separators and disabled items
//   Home, End (pull-down)   the first / last item that can be chosen
//   Enter (pull-down)       chooses the current item
//   a letter (pull-down)    chooses the first item, from the top, whose hot
//                           letter it is (either case)
//   Esc                     closes the open pull-down; on the bare bar the
//                           menu returns Selection::kLeft
//   left mouse click        on a bar item goes there and opens its pull-down;
//                           on an item of the open pull-down chooses it
// Other keys are ignored. Disabled items and separators are never chosen, by
// any key or click. Global bindings (Ctrl+F12) are run by Console::read_key
// and never reach the menu.
//
// After run() returns the pull-down is closed (its cells put back), the bar
// stays drawn with no item selected and row 24 keeps the description of the
// chosen item (commands read on as their own status line), or blank after
// Esc. The cursor's visibility is as before the call.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/keys/key.h"
#include "runtime/terminal/colour.h"
#include "runtime/terminal/console.h"

namespace runtime::menu {

struct MenuItem {
  std::string caption;                  // code page 860, "&" before the hot letter
  std::optional<keys::Key> shortcut{};  // chooses the item from anywhere in the menu
  std::string description{};            // shown on row 24 while the item is current
  int code = 0;                         // handed back when the item is chosen
  bool enabled = true;

  // The caption "─" alone: a line across the pull-down, never chosen.
  static MenuItem separator();
  bool is_separator() const;
  // A separator or a disabled item cannot be current or chosen.
  bool selectable() const { return enabled && !is_separator(); }
};

// A caption as shown (the first "&" dropped) and the offset of its hot letter
// in that text (-1 when there is none).
struct ShownCaption {
  std::string text;
  int hot = -1;
};
ShownCaption shown_caption(std::string_view caption);

// How a run of the menu ended.
struct Selection {
  enum class Kind { kChosen, kLeft };
  Kind kind = Kind::kLeft;
  int bar = 0;    // the bar item (from 0) holding the chosen item, or current at Esc
  int item = -1;  // the chosen item in that pull-down (from 0); -1 when left
  int code = 0;   // the chosen item's code; 0 when left

  bool chosen() const { return kind == Kind::kChosen; }
};

class MenuBar {
 public:
  // The status line colour of the program's window layer ("GR+/B").
  static constexpr terminal::Attr kStatusAttr = 30;
  static constexpr int kStatusRow = 24;

  explicit MenuBar(terminal::ColourSet colours, terminal::Attr status_attr = kStatusAttr)
      : colours_(std::move(colours)), status_attr_(status_attr) {}

  // Appends a bar item with its pull-down; returns its index (from 0).
  int add(std::string caption, std::vector<MenuItem> items);

  int size() const { return static_cast<int>(bars_.size()); }
  const std::string& caption(int bar) const { return bars_.at(bar).caption; }
  const std::vector<MenuItem>& items(int bar) const { return bars_.at(bar).items; }
  // The item to change between runs (captions, enabled flag).
  MenuItem& item(int bar, int index) { return bars_.at(bar).items.at(index); }
  // Where the first item with this code stands.
  struct Place {
    int bar = 0;
    int item = 0;
  };
  std::optional<Place> find(int code) const;

  // Runs the menu until an item is chosen or Esc is pressed on the bare bar.
  // Starts with bar item `bar` current (clamped to the bar); with `item`
  // its pull-down opens with that item current (or, when that item cannot be
  // chosen, the next one that can), without it on the bare bar.
  // REQUIRES: at least one bar item.
  Selection run(terminal::Console& console, int bar, std::optional<int> item = std::nullopt);

  // Draws the bar with no item selected (also what run() leaves behind).
  void draw_bar(terminal::Screen& screen) const { draw_bar(screen, -1); }

 private:
  struct BarItem {
    std::string caption;
    std::vector<MenuItem> items;
  };
  struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;  // inclusive, frame included
  };
  class Session;

  terminal::Attr colour(int pair) const { return colours_.at(pair); }
  int length_of(int bar) const { return static_cast<int>(bars_[bar].items.size()); }
  // First column of each bar item, and one past the last.
  std::vector<int> bar_columns() const;
  void draw_bar(terminal::Screen& screen, int current) const;
  Frame frame_of(int bar) const;
  void draw_pulldown(terminal::Screen& screen, int bar, int current) const;
  void draw_status(terminal::Screen& screen, std::string_view text) const;
  // Writes a caption at (row, col) padded to width, hot letter coloured.
  void draw_caption(terminal::Screen& screen, int row, int col, int width, std::string_view caption,
                    terminal::Attr attr, terminal::Attr hot_attr) const;

  terminal::ColourSet colours_;
  terminal::Attr status_attr_;
  std::vector<BarItem> bars_;
};

}  // namespace runtime::menu
