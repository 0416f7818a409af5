/*
 * Exercises the marks through real POSIX files in a scratch folder. It checks who is named per
 * location and per folder, how release and a repeated terminal number behave, that a killed
 * process leaves no mark behind, and the Portuguese list texts.
 */
#include "store/open_marks.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/test_context.h"

namespace zep {
namespace {

using runtime::table::posix_files;
using test_support::FolderContext;

constexpr const char* kCpf = "12345678909";

// Records a failed take as a test failure but still returns an empty mark, so the caller's held()
// assertion can stop the test.
DeclarationMark take(const std::string& folder, std::string_view key, std::string_view nusu) {
  runtime::Result<DeclarationMark> m = DeclarationMark::take(posix_files(), folder, key, nusu);
  EXPECT_TRUE(m) << m.status().message();
  return m ? std::move(*m) : DeclarationMark();
}

TEST(OpenMarks, NameTheOtherTerminalsOfADeclarationAndOfTheFolder) {
  FolderContext t;
  t.ctx.folders.NUSU = "05";
  const std::string folder = t.folder.path() + "/";
  // No marks' file yet: nobody has anything open.
  ASSERT_TRUE(other_terminals_with(t.ctx, kCpf, ""));
  EXPECT_TRUE(other_terminals_with(t.ctx, kCpf, "")->empty());

  DeclarationMark a = take(folder, std::string(kCpf) + " ", "02");
  DeclarationMark b = take(folder, std::string(kCpf) + "X", "07");
  // This is the test's own terminal (NUSU is "05"), so it must never appear in the answers below.
  DeclarationMark own = take(folder, std::string(kCpf) + " ", "05");
  DeclarationMark other = take(folder, "98765432100 ", "11");
  ASSERT_TRUE(a.held() && b.held() && own.held() && other.held());

  struct Case {
    const char* location;
    Terminals expected;
  } cases[] = {{" ", {"02"}}, {"X", {"07"}}, {"", {"02", "07"}}};
  for (const Case& c : cases) {
    runtime::Result<Terminals> who = other_terminals_with(t.ctx, kCpf, c.location);
    ASSERT_TRUE(who) << who.status().message();
    EXPECT_EQ(*who, c.expected) << "location '" << c.location << "'";
  }
  // Passed without its trailing slash to exercise with_slash. Terminal 11 is named because it has
  // another CPF's declaration open in this folder.
  runtime::Result<Terminals> in_folder = other_terminals_in_folder(t.ctx, t.folder.path());
  ASSERT_TRUE(in_folder);
  EXPECT_EQ(*in_folder, (Terminals{"02", "07", "11"}));

  // A terminal that closes its declaration is no longer named.
  a.release();
  EXPECT_EQ(*other_terminals_with(t.ctx, kCpf, ""), (Terminals{"07"}));
  EXPECT_EQ(*other_terminals_in_folder(t.ctx, folder), (Terminals{"07", "11"}));
  // The same terminal number twice gets no second mark.
  runtime::Result<DeclarationMark> twice = DeclarationMark::take(posix_files(), folder, "98765432100 ", "11");
  EXPECT_FALSE(twice);
}

TEST(OpenMarks, DieWithTheirProgram) {
  FolderContext t;
  t.ctx.folders.NUSU = "01";
  const std::string folder = t.folder.path() + "/";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    runtime::Result<DeclarationMark> m = DeclarationMark::take(posix_files(), folder, std::string(kCpf) + " ", "03");
    const char c = m ? '1' : '0';
    // The child writes to the pipe only after take returns, so the parent asks while the mark is
    // certainly held.
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::pause();  // killed below, the mark still held
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, '1');
  EXPECT_EQ(*other_terminals_with(t.ctx, kCpf, " "), (Terminals{"03"}));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(other_terminals_with(t.ctx, kCpf, " ")->empty());
  EXPECT_TRUE(other_terminals_in_folder(t.ctx, folder)->empty());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(OpenMarks, Texts) {
  struct Case {
    Terminals terminals;
    const char* plain;
    const char* at;
  } cases[] = {
      {{}, "", ""},
      {{"02"}, "terminal 02", "no terminal 02"},
      {{"02", "05"}, "terminais 02 e 05", "nos terminais 02 e 05"},
      {{"01", "02", "05"}, "terminais 01, 02 e 05", "nos terminais 01, 02 e 05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminals_text(c.terminals), c.plain);
    EXPECT_EQ(at_terminals_text(c.terminals), c.at);
  }
}

}  // namespace
}  // namespace zep
