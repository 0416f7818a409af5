/*
 * Runs a one-row pick list over a work area on top of the shared browse. pick remembers the
 * selected area and lets an OrderKept guard record the order in force. It then opens a window
 * slot, or draws its own frame over a saved screen region, and runs a browse that leaves only on
 * Enter or Esc. Teardown runs in reverse: the window or screen comes back, the order comes back as
 * the guard leaves its block, then the old selection.
 */
#include "entry/pick_list.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "common/windows.h"
#include "runtime/table/table.h"

namespace zep {

using runtime::browse::Browse;
using runtime::browse::Column;
using runtime::browse::Step;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

namespace {

// A single frame, the inside blanked.
void frame(runtime::terminal::Screen& s, int top, int left, int bottom, int right, runtime::terminal::Attr attr) {
  // Blanks the whole rectangle, edges included, before the edge and corner cells are drawn over
  // it.
  s.fill(top, left, bottom, right, ' ', attr);
  for (int c = left + 1; c < right; ++c) {
    s.put(top, c, {0xC4, attr});
    s.put(bottom, c, {0xC4, attr});
  }
  for (int r = top + 1; r < bottom; ++r) {
    s.put(r, left, {0xB3, attr});
    s.put(r, right, {0xB3, attr});
  }
  s.put(top, left, {0xDA, attr});
  s.put(top, right, {0xBF, attr});
  s.put(bottom, left, {0xC0, attr});
  s.put(bottom, right, {0xD9, attr});
}

// Home and End: the first and the last row.
Step first_or_last(Browse& b, const Key& k) {
  WorkArea& a = b.area();
  const runtime::Status s = k.is(KeyCode::kHome) ? a.go_top() : a.go_bottom();
  // On an empty or fully filtered area, go_top or go_bottom lands on eof, so the browse is not
  // moved; the key never ends the list.
  if (s && !a.eof()) b.go_to_record(a.recno());
  return Step::kContinue;
}

// The order in force before, put back however the list ends.
class OrderKept {
 public:
  // The order is captured here, at construction, so the destructor can restore what was in force
  // before pick changed it.
  OrderKept(Context& ctx, WorkArea& area, bool keep) : ctx_(ctx), area_(area), order_(area.order()), keep_(keep) {}
  ~OrderKept() {
    if (!keep_ || area_.order() == order_) return;
    // A destructor cannot return the failure, so it is only noted.
    if (runtime::Status s = area_.set_order(order_); !s) note_failure(ctx_, s);
  }
  OrderKept(const OrderKept&) = delete;
  OrderKept& operator=(const OrderKept&) = delete;

 private:
  Context& ctx_;
  WorkArea& area_;
  int order_;
  bool keep_;
};

}  // namespace

bool pick(Context& ctx, const PickList& list) {
  const int was = ctx.engine.selected();
  WorkArea& area = ctx.engine.area(list.area);
  bool taken = false;
  {
    OrderKept kept(ctx, area, list.keep_order);
    // An order number above order_count is ignored, and the current order stays.
    if (list.order && *list.order <= area.order_count())
      if (runtime::Status s = area.set_order(*list.order); !s) note_failure(ctx, s);
    // Without an order, from_top or eof, the list opens on the record the area already stands on.
    if (list.order || list.from_top || area.eof()) (void)area.go_top();

    auto& screen = ctx.console.screen();
    std::optional<runtime::terminal::SavedRegion> under;
    if (list.slot != 0) {
      const auto& c = list.frame_colours;
      DEFINEJAN(ctx, list.slot, c.text, c.frame, c.title, list.top, list.left, list.bottom, list.right,
                WindowKind::kFramedEdge);
      ABREJAN(ctx, list.slot);
    } else {
      under = screen.save(list.top, list.left, list.bottom, list.right);
      frame(screen, list.top, list.left, list.bottom, list.right, list.colour);
    }
    if (list.decorate) list.decorate();

    runtime::browse::Options o;
    o.top = list.top;
    o.left = list.left;
    o.bottom = list.bottom;
    o.right = list.right;
    o.head_join = list.head_join;
    o.colour = list.colour;
    o.cursor_colour = list.cursor_colour;
    o.enter_last = -1;
    o.deletable = false;
    o.exit_keys = {Key::plain(KeyCode::kEnter), Key::plain(KeyCode::kEsc)};
    std::vector<Column> columns = list.columns;
    // The columns are copied, so the caller's list is untouched; every when answers false, so
    // typing edits no cell.
    for (Column& c : columns) c.when = [] { return false; };
    Browse b(ctx.console, area, std::move(columns), o);
    for (const auto& [key, handler] : list.keys) b.bind(key, handler);
    // The caller's keys are bound first, and Home or End gets first_or_last only when the caller
    // bound no key of that code, so a caller's Home wins.
    for (KeyCode k : {KeyCode::kHome, KeyCode::kEnd})
      if (std::none_of(list.keys.begin(), list.keys.end(), [k](const auto& kh) { return kh.first.is(k); }))
        b.bind(Key::plain(k), first_or_last);
    const Key how = b.edit();
    // Enter on an empty list leaves the area at eof, so nothing counts as taken.
    taken = how.is(KeyCode::kEnter) && b.record() != 0 && !area.eof();

    if (list.slot != 0)
      FECHAJAN(ctx, list.slot);
    else
      screen.restore(*under);
  }
  ctx.engine.select(was);
  return taken;
}

}  // namespace zep
