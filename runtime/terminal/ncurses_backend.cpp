// The only file that talks to curses.
#include "runtime/terminal/ncurses_backend.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "runtime/codepage/cp860.h"
#include "runtime/keys/key_decoder.h"

namespace runtime::terminal {
namespace {

// Turns on xterm mouse reports (button press/release, SGR coordinates).
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
// Mouse off, normal attributes, cursor shown, back from the alternate screen.
constexpr char kReset[] = "\x1b[?1000l\x1b[?1006l\x1b[0m\x1b[?25h\x1b[?1049l\r\n";

// The terminal modes before we took over. The signal handler needs them and
// can reach nothing else: this is the one static of the program.
struct SavedTerminal {
  bool valid = false;
  termios modes{};
};
SavedTerminal g_saved;
volatile sig_atomic_t g_resized = 0;

void write_all(const char* s, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, s, n);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return;
    }
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: only write() and tcsetattr().
void restore_from_signal(int sig) {
  write_all(kReset, sizeof kReset - 1);
  if (g_saved.valid) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.modes);
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_resize(int) { g_resized = 1; }

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Our colour order (CGA: black, blue, green, cyan, red, magenta, brown, white)
// to curses' (black, red, green, yellow, blue, magenta, cyan, white).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

struct NcursesBackend::Rep {
  SCREEN* term = nullptr;
  bool full_colour = false;  // 16 × 16 colour pairs; otherwise 8 × 8 and bold
  keys::KeyDecoder decoder;
  std::deque<keys::Key> ready;
  std::uint64_t shown_version = ~0ull;
  bool too_small = false;
  Screen last;  // as last shown, to draw again after a resize

  short pair_for(Attr a) const {
    int fg = foreground(a), bg = background(a);
    if (full_colour) return static_cast<short>(1 + a);
    // Pair 0 is the terminal's white on black, so white on black gets index 0.
    return static_cast<short>((bg & 7) * 8 + (7 - (fg & 7)));
  }

  void init_colours() {
    if (!has_colors()) return;
    start_color();
    full_colour = COLORS >= 16 && COLOR_PAIRS >= 257;
    if (full_colour) {
      for (int a = 0; a < 256; ++a) {
        short fg = static_cast<short>(kCursesColour[a & 7] + ((a & 8) ? 8 : 0));
        short bg = static_cast<short>(kCursesColour[(a >> 4) & 7] + ((a & 128) ? 8 : 0));
        init_pair(static_cast<short>(1 + a), fg, bg);
      }
    } else {
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg) {
          short p = static_cast<short>(bg * 8 + (7 - fg));
          if (p != 0) init_pair(p, kCursesColour[fg], kCursesColour[bg]);
        }
    }
  }

  void check_size() {
    if (g_resized) {
      g_resized = 0;
      winsize ws{};
      if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) resize_term(ws.ws_row, ws.ws_col);
      shown_version = ~0ull;
      clearok(curscr, TRUE);
    }
    too_small = LINES < Screen::kRows || COLS < Screen::kCols;
  }

  void draw(const Screen& screen) {
    if (&screen != &last) last = screen;
    check_size();
    if (too_small) {
      erase();
      attrset(A_NORMAL);
      mvaddstr(0, 0, "ZEP2009: aumente o terminal para 80 x 25");
      curs_set(0);
      refresh();
      shown_version = ~0ull;
      return;
    }
    if (screen.version() != shown_version) {
      for (int r = 0; r < Screen::kRows; ++r)
        for (int c = 0; c < Screen::kCols; ++c) {
          Cell cell = screen.at(r, c);
          wchar_t wc[2] = {static_cast<wchar_t>(codepage::glyph(cell.ch)), L'\0'};
          attr_t attrs = A_NORMAL;
          if (!full_colour && (foreground(cell.attr) & 8)) attrs |= A_BOLD;
          cchar_t cc;
          setcchar(&cc, wc, attrs, pair_for(cell.attr), nullptr);
          mvadd_wch(r, c, &cc);
        }
      shown_version = screen.version();
    }
    curs_set(screen.cursor_visible() ? 1 : 0);
    move(screen.cursor_row(), screen.cursor_col());
    refresh();
  }
};

Result<std::unique_ptr<NcursesBackend>> NcursesBackend::open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return Status::invalid("zep2009 precisa de um terminal (standard input and output must be a terminal)");
  std::setlocale(LC_ALL, "");
  if (tcgetattr(STDIN_FILENO, &g_saved.modes) == 0) g_saved.valid = true;
  auto rep = std::make_unique<Rep>();
  rep->term = newterm(nullptr, stdout, stdin);
  if (!rep->term) return Status::invalid("the terminal type in TERM is not known to curses");
  set_term(rep->term);
  raw();  // the break key is an ordinary byte: it stops nothing
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  rep->init_colours();
  write_all(kMouseOn, sizeof kMouseOn - 1);

  struct sigaction sa {};
  sa.sa_handler = restore_from_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT})
    sigaction(sig, &sa, nullptr);
  struct sigaction wa {};
  wa.sa_handler = on_resize;
  sigemptyset(&wa.sa_mask);
  sigaction(SIGWINCH, &wa, nullptr);
  signal(SIGINT, SIG_IGN);
  return std::unique_ptr<NcursesBackend>(new NcursesBackend(std::move(rep)));
}

NcursesBackend::NcursesBackend(std::unique_ptr<Rep> rep) : rep_(std::move(rep)) {}

NcursesBackend::~NcursesBackend() {
  endwin();
  write_all(kReset, sizeof kReset - 1);
  if (g_saved.valid) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.modes);
  delscreen(rep_->term);
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGWINCH})
    signal(sig, SIG_DFL);
}

void NcursesBackend::show(const Screen& screen) { rep_->draw(screen); }

void NcursesBackend::bell() { beep(); }

void NcursesBackend::suspend() {
  constexpr char kMouseOff[] = "\x1b[?1000l\x1b[?1006l";
  write_all(kMouseOff, sizeof kMouseOff - 1);
  def_prog_mode();
  endwin();
}

void NcursesBackend::resume() {
  reset_prog_mode();
  write_all(kMouseOn, sizeof kMouseOn - 1);
  clearok(curscr, TRUE);
  rep_->shown_version = ~0ull;
  rep_->draw(rep_->last);
}

std::optional<keys::Key> NcursesBackend::read_key(int timeout_ms) {
  std::int64_t start = now_ms();
  for (;;) {
    if (!rep_->ready.empty()) {
      keys::Key k = rep_->ready.front();
      rep_->ready.pop_front();
      return k;
    }
    std::int64_t now = now_ms();
    std::int64_t wait = -1;
    if (timeout_ms >= 0) wait = std::max<std::int64_t>(0, start + timeout_ms - now);
    if (auto due = rep_->decoder.deadline()) {
      std::int64_t until = std::max<std::int64_t>(0, *due - now);
      wait = wait < 0 ? until : std::min(wait, until);
    }
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    int n = ::poll(&pfd, 1, static_cast<int>(wait));
    std::vector<keys::Key> out;
    if (n > 0) {
      char buf[256];
      ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
      if (got == 0) throw InputClosed();
      if (got > 0) rep_->decoder.feed(std::string_view(buf, static_cast<std::size_t>(got)), now_ms(), out);
    } else if (n < 0 && errno != EINTR) {
      throw InputClosed();
    }
    rep_->decoder.tick(now_ms(), out);
    // Draw again at once after a resize so the user sees the screen.
    if (g_resized) rep_->draw(rep_->last);
    // While the terminal is too small nothing the program shows can be
    // seen, so no key acts unseen: keys are dropped with a beep until it is
    // 80 x 25 again; only Esc passes, to back out of the question at hand.
    rep_->check_size();
    for (const auto& k : out) {
      if (rep_->too_small && !k.is(keys::KeyCode::kEsc)) {
        beep();
        continue;
      }
      rep_->ready.push_back(k);
    }
    if (rep_->ready.empty() && timeout_ms >= 0 && now_ms() - start >= timeout_ms) return std::nullopt;
  }
}

}  // namespace runtime::terminal
