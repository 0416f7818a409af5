// Printing through a real print server: the private CUPS daemon the tests
// start (private_cupsd.sh, CUPS_SERVER), whose default queue "zepcap"
// writes every job's bytes into ZEP_CUPS_JOBS.

#include <cups/cups.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/test_context.h"
#include "printing/COMUMIMP.h"
#include "printing/cups.h"
#include "printing/pdf_test_support.h"
#include "printing/targets.h"
#include "runtime/codepage/cp860.h"

namespace zep {
namespace {

using runtime::codepage::cp860;
using runtime::keys::Key;
using runtime::keys::KeyCode;
namespace fs = std::filesystem;

// The queue name SetUp puts in NOMEREDE; the destination checks and the remote job all compare
// against it.
constexpr const char* kQueue = "zepcap";

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// nothing is inserted into the stringstream.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An unset ZEP_CUPS_JOBS gives an empty path, and SetUp rejects that before any test body runs.
fs::path jobs_folder() {
  const char* dir = std::getenv("ZEP_CUPS_JOBS");
  return dir != nullptr ? fs::path(dir) : fs::path();
}

// The error_code overload makes a missing or unreadable folder give an empty list instead of
// throwing. The list is sorted by path, and next_job takes its last entry as the newest job.
std::vector<fs::path> jobs() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(jobs_folder(), ec))
    if (e.path().extension() == ".bin") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The bytes of the job that arrives after `before` jobs ("" after 20 s).
std::string next_job(std::size_t before) {
  // 400 polls 50 ms apart make the 20 s limit. Only the count of .bin files is compared, so any
  // new file ends the wait.
  for (int i = 0; i < 400; ++i) {
    const auto now = jobs();
    if (now.size() > before) return slurp(now.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// Stops or starts the queue, or makes it refuse or accept jobs.
void queue(ipp_op_t op) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", kQueue);
  ipp_t* request = ippNewRequest(op);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
  // Statuses up to IPP_STATUS_OK_CONFLICTING are the successful range, so a request that succeeded
  // with ignored or substituted attributes still passes. A fatal assertion here returns only from
  // queue, not from the calling test.
  ASSERT_LE(cupsLastError(), IPP_STATUS_OK_CONFLICTING) << cupsLastErrorString();
}

class PrintServer : public ::testing::Test {
 protected:
  // Resumes the queue and makes it accept jobs before anything else, so a test that paused or
  // rejected and then failed does not affect the next one. It then clears the system default
  // printer and sets the queue, model and pitch strings that print_sample and PREP_IMP use.
  void SetUp() override {
    ASSERT_FALSE(jobs_folder().empty()) << "run through ctest: the print server fixture sets ZEP_CUPS_JOBS";
    queue(IPP_OP_RESUME_PRINTER);
    queue(IPP_OP_CUPS_ACCEPT_JOBS);
    t.ctx.system.default_printer = {};
    auto& p = t.ctx.printing;
    p.NOMEREDE = kQueue;
    p.NOMEIMP = "Epson LX";
    p.STRING0 = "\x12";
    p.STRING1 = "\x0f";
  }
  // Restores the same ready state after each test, including one that ended while the queue was
  // paused or refusing jobs.
  void TearDown() override {
    queue(IPP_OP_RESUME_PRINTER);
    queue(IPP_OP_CUPS_ACCEPT_JOBS);
  }

  // A small printout: pitch sequences, accents, an overprint, two pages.
  void print_sample() {
    printing::PrintStream& s = print_stream(t.ctx);
    // STRING1 is one byte, so the column is 1 afterwards and the title written at column 1 follows
    // it with no blank.
    s.write(0, 0, t.ctx.printing.STRING1);
    s.write(0, 1, cp860("ANEXO DA ATIVIDADE RURAL - Imóveis"));
    // Column 59 and then column 0 on the same row makes the stream emit a bare CR, so CODIGO
    // overprints the line.
    s.write(3, 59, "X");
    s.write(3, 0, "CODIGO");
    // Row 0 is above row 3, so this starts the second page with FF CR.
    s.write(0, 0, "PAGINA 2");
    // After "PAGINA 2" the column is 8, so this empty write at column 0 still adds one CR.
    s.write(0, 0, "");
  }

  // The tests read the file target's RELATOR.TXT and the NAO-DOS.TXT file from this context's
  // folder.
  test_support::FolderContext t{"zep_cups"};
};

TEST_F(PrintServer, TheDefaultDestinationIsTheQueueAndItsStateIsReadiness) {
  EXPECT_EQ(default_printer_name(t.ctx), kQueue);
  EXPECT_EQ(printing::cups_destinations().front(), kQueue);
  // Port 1 with a ready queue is the passing case; port 0 fails even though the queue is ready.
  EXPECT_TRUE(LPT_OK(t.ctx, 1));
  EXPECT_FALSE(LPT_OK(t.ctx, 0)) << "no port, no printer";
  queue(IPP_OP_PAUSE_PRINTER);
  EXPECT_FALSE(LPT_OK(t.ctx, 1)) << "a stopped queue";
  queue(IPP_OP_RESUME_PRINTER);
  queue(IPP_OP_CUPS_REJECT_JOBS);
  EXPECT_FALSE(LPT_OK(t.ctx, 1)) << "a queue that refuses jobs";
  // The real queue accepts jobs again before this check, so only the unknown name can make it
  // fail.
  t.ctx.printing.NOMEREDE = "nao_existe";
  queue(IPP_OP_CUPS_ACCEPT_JOBS);
  EXPECT_FALSE(LPT_OK(t.ctx, 1));
}

TEST_F(PrintServer, ARawJobCarriesTheFileTargetsBytes) {
  auto& p = t.ctx.printing;
  // With both port numbers 0 the printout goes to RELATOR.TXT, and those bytes are the expected
  // job.
  p.NROLPT = p.NROCOM = 0;
  ASSERT_TRUE(PREP_IMP(t.ctx));
  print_sample();
  ASSERT_TRUE(close_print_target(t.ctx));
  const std::string file = slurp(t.folder / "RELATOR.TXT");
  ASSERT_FALSE(file.empty());

  p.LOCIMPR = "R";
  p.NROLPT = 1;
  // Counted before PREP_IMP, so the job this run produces is the one next_job waits for.
  const std::size_t before = jobs().size();
  ASSERT_TRUE(PREP_IMP(t.ctx));
  EXPECT_EQ(p.ARQ_IMP, kQueue);
  print_sample();
  ASSERT_TRUE(close_print_target(t.ctx));
  // The job must equal the file byte for byte, so sending through the queue adds or changes
  // nothing.
  EXPECT_EQ(next_job(before), file);
}

TEST_F(PrintServer, ThePrinterOffDialogWaitsForTheDefaultQueue) {
  // The dialog path needs port 1 to have no parallel device on this machine.
  if (!printing::parallel_device(1).empty()) GTEST_SKIP() << "this machine has a parallel port";
  auto& p = t.ctx.printing;
  p.LOCIMPR = "L";
  p.NROLPT = 1;
  p.NROCOM = 0;
  // "Pronto" after the queue is started again prints, to the default queue.
  queue(IPP_OP_PAUSE_PRINTER);
  std::size_t before = jobs().size();
  // These steps run while PREP_IMP shows its dialog: the first checks the message and resumes the
  // queue, then 'P' is typed.
  t.then([&] {
     EXPECT_NE(t.find("Impressora  desligada ou sem papel").first, -1);
     queue(IPP_OP_RESUME_PRINTER);
   }).then(Key::character('P'));
  ASSERT_TRUE(PREP_IMP(t.ctx));
  // Zero steps left shows that the dialog used every scripted step.
  EXPECT_EQ(t.steps_left(), 0u);
  print_sample();
  ASSERT_TRUE(close_print_target(t.ctx));
  EXPECT_FALSE(next_job(before).empty());

  // "Pronto" while it is still stopped shows the dialog again; "Abandona"
  // prints nothing.
  queue(IPP_OP_PAUSE_PRINTER);
  before = jobs().size();
  t.then(Key::character('P')).then([&] { EXPECT_NE(t.find("Verifique e tecle:").first, -1); }).then(
      Key::character('A'));
  // PREP_IMP answering false means no target was opened, so the sample's writes and the close send
  // nothing.
  EXPECT_FALSE(PREP_IMP(t.ctx));
  EXPECT_EQ(t.steps_left(), 0u);
  print_sample();
  EXPECT_TRUE(close_print_target(t.ctx)) << "nothing was open";
  queue(IPP_OP_RESUME_PRINTER);
  // The queue is resumed and given half a second, so a job held by the paused queue would have
  // time to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(jobs().size(), before);
}

TEST_F(PrintServer, AJobTheServerRefusesIsToldAndEndsTheRun) {
  auto& p = t.ctx.printing;
  p.LOCIMPR = "R";
  p.NROLPT = 1;
  p.NOMEREDE = "nao_existe";
  // The network option does not check the queue when the target is prepared, so the failure only
  // appears when the job is sent at close.
  ASSERT_TRUE(PREP_IMP(t.ctx)) << "the network option checks nothing first";
  print_sample();
  // At close an error dialog naming the queue must appear, and Enter dismisses it.
  t.then([&] { EXPECT_NE(t.find("nao_existe").first, -1); }).then(Key::plain(KeyCode::kEnter));
  EXPECT_FALSE(close_print_target(t.ctx));
  // CAN_IMP is left set after the refused job, which the test takes as the run being ended.
  EXPECT_TRUE(p.CAN_IMP);
  EXPECT_EQ(t.steps_left(), 0u);
}

// Runs the real nodosimp for IMP_TXT with `answers` typed on its input.
int run_nodosimp(const std::vector<std::string>& args, const std::string& answers) {
  // args[0] is replaced by the program path from ZEP_NODOSIMP, and every later argument is
  // single-quoted for the shell.
  std::string command = std::getenv("ZEP_NODOSIMP");
  for (std::size_t i = 1; i < args.size(); ++i) command += " '" + args[i] + "'";
  // The pipe is write-only and standard output goes to /dev/null, so `answers` is the program's
  // whole standard input.
  FILE* p = ::popen((command + " >/dev/null").c_str(), "w");
  if (p == nullptr) return -1;
  std::fputs(answers.c_str(), p);
  const int status = ::pclose(p);
  // A process ended by a signal, or a failed pclose, gives -1; otherwise the result is its exit
  // code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PrintServer, NodosimpSendsThePdfOfTheTextPrinterFile) {
  auto& p = t.ctx.printing;
  p.NOMEIMP = "NAO DOS";
  p.STRING0.clear();
  p.STRING1.clear();
  p.NROLPT = p.NROCOM = 0;
  struct Case {
    const char* mostel;
    const char* mosimp;
    const char* answers;
    bool printed;
  };
  // Each case gives MOSTEL and MOSIMP and the lines typed to nodosimp. Only MOSTEL "S" answered
  // with N is expected to print nothing.
  const Case cases[] = {
      {"N", "N", "", true},
      {"N", "S", "1\n", true},
      {"S", "S", "\nS\n\n", true},
      {"S", "N", "\nN\n", false},
  };
  for (const Case& c : cases) {
    p.MOSTEL = c.mostel;
    p.MOSIMP = c.mosimp;
    ASSERT_TRUE(PREP_IMP(t.ctx));
    print_sample();
    const std::size_t before = jobs().size();
    int status = -1;
    // IMP_TXT's program call goes to the real nodosimp through this hook, and its exit status is
    // kept for the check below.
    t.ctx.system.run_program = [&](const std::vector<std::string>& args) {
      return status = run_nodosimp(args, c.answers);
    };
    IMP_TXT(t.ctx);
    ASSERT_TRUE(close_print_target(t.ctx));
    EXPECT_EQ(status, 0) << c.mostel << c.mosimp;
    if (!c.printed) {
      // For the case that should not print, the test waits 300 ms and expects no new job file.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(jobs().size(), before);
      continue;
    }
    const std::string job = next_job(before);
    ASSERT_TRUE(job.starts_with("%PDF")) << c.mostel << c.mosimp;
    // Written to disk because pdf_page_texts reads a path. Each PDF page's text must match a page
    // of NAO-DOS.TXT as stream_page_texts splits it.
    std::ofstream(t.folder / "job.pdf", std::ios::binary) << job;
    const std::vector<std::string> pages = printing::pdf_page_texts(t.folder / "job.pdf");
    const std::vector<std::string> want = printing::stream_page_texts(slurp(t.folder / "NAO-DOS.TXT"), "");
    EXPECT_EQ(pages, want);
  }
}

}  // namespace
}  // namespace zep
