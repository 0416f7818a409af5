// The print run's output: opening the target, the readiness and abandon
// checks, closing, and the hand-over to the text-printer utility.
//
// Invariants:
//   (1) ctx.printing.output is empty or holds the one open target of the run;
//       PREP_IMP replaces it only after closing the one before.
//   (2) a failure of the output (open, write, job) is told to the user once
//       and sets CAN_IMP: nothing reports it as printed.
//   (3) a file target is held for the whole run (printing/targets.h), so two
//       workstations sharing the temporary folder never interleave one file.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "printing/COMUMIMP.h"
#include "printing/cups.h"
#include "printing/targets.h"
#include "runtime/codepage/cp860.h"
#include "store/ROTIRUR.h"
#include "store/report.h"
#include "store/tables.h"

namespace zep {

using runtime::Status;
using runtime::codepage::cp860;

// The open target and the stream over it; a PrintOutput without a target
// discards what is written.
class PrintOutput {
 public:
  // A null target binds the stream to discard_. discard_ is declared before stream_, so it is
  // constructed before the stream binds to it, and reordering these members would bind the stream
  // to an unconstructed sink.
  explicit PrintOutput(std::unique_ptr<printing::Target> target)
      : target_(std::move(target)), stream_(target_ ? static_cast<printing::ByteSink&>(*target_) : discard_) {}

  printing::PrintStream& stream() { return stream_; }
  bool open() const { return target_ != nullptr; }
  // Valid only while open() is true.
  const std::string& name() const { return target_->name(); }
  bool failure_told = false;  // invariant (2)

  // Flushes before closing, then drops the target, and a flush error takes precedence over the
  // close error. Afterwards open() is false and a further close returns OK.
  Status close() {
    if (!target_) return Status::ok();
    Status s = stream_.flush();
    Status closed = target_->close();
    target_.reset();
    return s ? closed : s;
  }

 private:
  // Accepts and drops every write, answering OK.
  class Discard : public printing::ByteSink {
    Status write(std::string_view) override { return Status::ok(); }
  };
  Discard discard_;
  std::unique_ptr<printing::Target> target_;
  printing::PrintStream stream_;
};

namespace {

// The model name is compared after trimming, so "NAO DOS" followed by blanks also selects
// text-printer mode.
bool text_printer_mode(const Context& ctx) { return trim(ctx.printing.NOMEIMP) == "NAO DOS"; }

void tell(Context& ctx, const MessageLines& lines) { AVISOSN(ctx, lines, DialogKind::kOk); }

// Tells a failed output once (invariant 2) and ends the run.
void tell_output_failure(Context& ctx, PrintOutput& out, const std::string& name, const Status& why) {
  // CAN_IMP is set on every failure, but the note and the message come only with the first failure
  // of this output.
  ctx.printing.CAN_IMP = true;
  if (out.failure_told) return;
  out.failure_told = true;
  note_failure(ctx, why);
  tell(ctx, {cp860("A impressão em ") + name + cp860(" não foi concluída:"), reason_text(why),
             cp860("A impressão foi interrompida.")});
}

// The text printed by a raw job: the run's own name.
std::string job_title(const Context& ctx) { return "ZEP2009 " + ctx.folders.NUSU; }

// Opens the target PREP_IMP chose; false (told) when it cannot be opened.
bool open_target(Context& ctx, std::unique_ptr<printing::Target>& target, bool append) {
  // Chooses the target in a fixed order: text-printer mode writes NAO-DOS.TXT; no LPT and no COM
  // port writes a file named by SAIDAPR; remote location "R" opens a job on NOMEREDE; an LPT port
  // is checked by PRONTO and then opens its device or a default-destination job; otherwise the COM
  // serial device.
  auto& p = ctx.printing;
  const printing::Pitch pitch{p.STRING0, p.STRING1};
  auto open_file = [&](const std::string& path, bool at_end) {
    auto t = printing::open_file_target(path, &pitch, at_end);
    if (!t) {
      note_failure(ctx, t.status());
      // kLocked means another run holds the file under invariant (3) and gets its own message; any
      // other error shows its reason.
      if (t.status().code() == runtime::StatusCode::kLocked)
        tell(ctx, {cp860("O arquivo ") + path + cp860(" está em uso por outra impressão."),
                   cp860("Aguarde o fim dela e tente de novo.")});
      else
        tell(ctx, {cp860("Não foi possível abrir o arquivo ") + path, reason_text(t.status())});
      return false;
    }
    target = std::move(*t);
    return true;
  };
  if (text_printer_mode(ctx)) {
    // SAIDAPR is overwritten with the fixed name, and this file is always truncated whatever
    // append asks.
    p.SAIDAPR = "NAO-DOS.TXT";
    return open_file(ctx.folders.LOCTRAB + "NAO-DOS.TXT", false);
  }
  if (p.NROLPT == 0 && p.NROCOM == 0) {
    const std::string stem = trim(p.SAIDAPR);
    if (!valid_file_stem(stem)) {
      tell(ctx, {cp860("O nome do arquivo de impressão \"") + stem + cp860("\" não serve:"),
                 cp860("use só letras, algarismos, \"-\" e \"_\" (Porta de saída).")});
      return false;
    }
    // A blank stem falls back to RELATOR; a SAIDAPR of eight blanks writes RELATOR.TXT, and "LISTA
    // " writes LISTA.TXT, both in LOCTRAB.
    return open_file(ctx.folders.LOCTRAB + (stem.empty() ? std::string("RELATOR") : stem) + ".TXT", append);
  }
  if (p.LOCIMPR == "R") {
    // A job target is returned with no readiness check and no open failure of its own.
    target = printing::open_job_target(trim(p.NOMEREDE), job_title(ctx));
    return true;
  }
  std::string device;
  if (p.NROLPT > 0) {
    // PRONTO may keep asking the user; choosing to abandon ends the open with false.
    if (!PRONTO(ctx)) return false;
    device = printing::parallel_device(p.NROLPT);
    if (device.empty()) {
      // No port of that number here: the port is captured by the default printer.
      target = printing::open_job_target(printing::cups_default_destination(), job_title(ctx));
      return true;
    }
  } else {
    // Reached when NROLPT is not positive and the two ports are not both zero.
    device = printing::serial_device(p.NROCOM);
  }
  auto t = printing::open_device_target(device);
  if (!t) {
    note_failure(ctx, t.status());
    tell(ctx, {cp860("Não foi possível abrir a porta ") + device, reason_text(t.status()),
               cp860("A impressão foi interrompida.")});
    return false;
  }
  target = std::move(*t);
  return true;
}

// The utility's file: beside the running program, else on PATH.
std::string nodosimp_program() {
  // Resolves the running executable through /proc/self/exe and prefers an executable nodosimp
  // beside it; otherwise the bare name lets execvp search PATH.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = self.parent_path() / "nodosimp";
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return "nodosimp";
}

// Runs a program in the terminal and waits; its exit status, 127 when it
// could not be started.
int run_program(Context& ctx, const std::vector<std::string>& args) {
  // The hook replaces the whole spawn, including the console suspend and resume.
  if (ctx.system.run_program) return ctx.system.run_program(args);
  // The console is suspended so the child has the terminal, and it is resumed whether or not fork
  // succeeded.
  ctx.console.backend().suspend();
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Preset to exit code 127 in waitpid's encoding, so a waitpid that fails without EINTR still
  // reads as not started.
  int status = 127 << 8;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid > 0)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  ctx.console.backend().resume();
  if (pid < 0) return 127;
  // A child ended by a signal reads as 128.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

// Rejects stems that could leave LOCTRAB: separators, NUL, control characters or any "..". For
// example "../x" and "a\\b" fail, while "" and "RELAT-01" pass.
bool valid_file_stem(std::string_view stem) {
  if (stem == "." || stem == "..") return false;
  for (char c : stem)
    if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 32) return false;
  return stem.find("..") == std::string_view::npos;
}

// Closes the previous open target first, keeping invariant (1). If that close fails, the old
// output is already gone and the call fails without opening another. If the new open fails, output
// is reset, so later writes get a discarding stream.
bool PREP_IMP(Context& ctx, bool append) {
  CallFrame frame(ctx, "PREP_IMP", __LINE__, __FILE__);
  if (ctx.printing.output && ctx.printing.output->open() && !close_print_target(ctx)) return false;
  std::unique_ptr<printing::Target> target;
  if (!open_target(ctx, target, append)) {
    ctx.printing.output.reset();
    return false;
  }
  // ARQ_IMP keeps the target's name, which IMP_TXT later uses to find the file.
  ctx.printing.ARQ_IMP = target->name();
  ctx.printing.output = std::make_shared<PrintOutput>(std::move(target));
  return true;
}

bool LPT_OK(Context& ctx, int port) {
  // Only ports 1 to 9 pass, and readiness is asked of the NOMEREDE destination rather than of the
  // port itself.
  return port >= 1 && port <= 9 && printing::cups_destination_ready(trim(ctx.printing.NOMEREDE));
}

bool PRONTO(Context& ctx) {
  CallFrame frame(ctx, "PRONTO", __LINE__, __FILE__);
  // Serial and remote targets are never checked.
  if (ctx.printing.NROCOM > 0 || ctx.printing.LOCIMPR == "R") return true;
  for (;;) {
    if (LPT_OK(ctx, ctx.printing.NROLPT)) return true;
    // Loops until the printer is ready or the user picks Abandona (1, false) or Ignore (3, true);
    // Pronto (2) checks again.
    const int button = ALERT(ctx, MessageLines{"Impressora  desligada ou sem papel", "      Verifique e tecle:          "},
                             std::vector<std::string>{"&Abandona", "&Pronto", "&Ignore"});
    if (button == 1) return false;
    if (button == 3) return true;
  }
}

bool PAREIMP(Context& ctx) {
  auto& out = ctx.printing.output;
  // A failed stream is told here, so the run stops through CAN_IMP even without Esc.
  if (out && out->open() && !out->stream().status()) tell_output_failure(ctx, *out, out->name(), out->stream().status());
  bool escape = false;
  // Drains every pending key without waiting, stopping at the first Esc; other keys are dropped.
  while (auto key = ctx.console.poll_key(0)) {
    if (key->code == runtime::keys::KeyCode::kEsc) {
      escape = true;
      break;
    }
  }
  if (escape) {
    ctx.console.screen().show_cursor(false);
    // Only an answer of 'S' leaves CAN_IMP true; any other answer sets it false.
    ctx.printing.CAN_IMP = AVISOSN(ctx, cp860("Abandona a impressão ???"), DialogKind::kYesNo) == 'S';
  }
  return ctx.printing.CAN_IMP;
}

printing::PrintStream& print_stream(Context& ctx) {
  // With no run output, a discarding one is created, so callers can always write.
  if (!ctx.printing.output) ctx.printing.output = std::make_shared<PrintOutput>(nullptr);
  return ctx.printing.output->stream();
}

bool close_print_target(Context& ctx) {
  CallFrame frame(ctx, "close_print_target", __LINE__, __FILE__);
  // The output is moved out of the context first, so afterwards the context holds none, whether
  // the close fails or not.
  std::shared_ptr<PrintOutput> out = std::move(ctx.printing.output);
  if (!out || !out->open()) return true;
  const std::string name = out->name();
  const Status s = out->close();
  if (s) return true;
  tell_output_failure(ctx, *out, name, s);
  return false;
}

void set_divider_lines(Context& ctx) {
  const bool text = text_printer_mode(ctx);
  // Text-printer mode uses underscores at 80 and 135 columns; other models use dashes at 79 and
  // 132.
  ctx.printing.LIN_DIV1 = text ? std::string(80, '_') : std::string(79, '-');
  ctx.printing.LIN_DIV2 = text ? std::string(135, '_') : std::string(132, '-');
}

void write_laser_preamble(Context& ctx) {
  // Only when TEM_LASER is nonzero: resets QLIN and writes two control sequences, the second at
  // the position the first leaves.
  if (ctx.printing.TEM_LASER == 0) return;
  ctx.printing.QLIN = 0;
  printing::PrintStream& stream = print_stream(ctx);
  stream.write(0, 0, "\x1b&l74P");
  stream.write(stream.row(), stream.column(), "\x1b(s0P");
}

// Opens the file for update and reports whether it is non-empty. A form feed in the second-last
// byte is overwritten in place with a blank, so "TEXTO\f\r" becomes "TEXTO \r", while a one-byte
// file is left as it is. A failed write or close makes the file count as unusable.
bool READSTREAM(Context&, const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool usable = ::fstat(fd, &st) == 0 && st.st_size > 0;
  if (usable && st.st_size >= 2) {
    char byte = 0;
    const off_t at = st.st_size - 2;
    if (::pread(fd, &byte, 1, at) == 1 && byte == '\f') usable = ::pwrite(fd, " ", 1, at) == 1;
  }
  return ::close(fd) == 0 && usable;
}

// Does nothing unless reprinting or in text-printer mode. It flushes the run's own file when it is
// the one named, blanks that file's final form feed, then runs nodosimp with the file, width 80
// and an optional flag, and waits for it.
void IMP_TXT(Context& ctx, bool reprint) {
  CallFrame frame(ctx, "IMP_TXT", __LINE__, __FILE__);
  if (!reprint && !text_printer_mode(ctx)) return;
  FECHAJAN(ctx, 3);
  const std::string file = trim(ctx.printing.ARQ_IMP);
  if (file.empty()) return;
  // The run's own file is still held: its bytes go to disk first.
  if (auto& out = ctx.printing.output; out && out->open() && out->name() == file) {
    if (Status s = out->stream().flush(); !s) {
      tell_output_failure(ctx, *out, file, s);
      return;
    }
  }
  // A missing file skips READSTREAM and still goes to the utility; an existing but empty file is
  // nothing to print.
  if (LF_ISFILE(file) && !READSTREAM(ctx, file)) {
    AVISOSN(ctx, "Nada para imprimir!!", DialogKind::kOk);
    return;
  }
  MENS(ctx, MessageMode::kStatusLine, "Aguarde! Preparando impressao Nao DOS.....");
  std::vector<std::string> args{nodosimp_program(), file, "80"};
  const bool preview = ctx.printing.MOSTEL == "S", choose = ctx.printing.MOSIMP == "S";
  // MOSTEL adds preview and MOSIMP adds selection: both give "pre/sel", one alone gives "pre" or
  // "sel", and neither adds no fourth argument.
  if (preview || choose) args.push_back(preview && choose ? "pre/sel" : preview ? "pre" : "sel");
  // 127 is read as the program not being found, and any other nonzero exit is shown with its
  // number.
  if (const int status = run_program(ctx, args); status != 0) {
    tell(ctx, {cp860("A impressão Nao DOS não foi concluída."),
               status == 127 ? cp860("O programa nodosimp não foi encontrado.")
                             : cp860("O programa nodosimp terminou com erro ") + std::to_string(status) + "."});
  }
  MENS(ctx);
}

void reprint_text_file(Context& ctx) {
  CallFrame frame(ctx, "reprint_text_file", __LINE__, __FILE__);
  // Always the text-printer file in LOCTRAB, whatever the last run's target was.
  ctx.printing.ARQ_IMP = ctx.folders.LOCTRAB + "NAO-DOS.TXT";
  if (!LF_ISFILE(ctx.printing.ARQ_IMP)) {
    AVISOSN(ctx, cp860("Selecione a impressora Nao DOS antes"), DialogKind::kOk);
    return;
  }
  // Every table is closed while the utility runs, and afterwards only ZEP909 and DIRET are
  // reopened.
  close_all_tables(ctx);
  IMP_TXT(ctx, true);
  ABERTURA(ctx, Table::kZep909);
  ABERTURA(ctx, Table::kDiret);
}

}  // namespace zep
