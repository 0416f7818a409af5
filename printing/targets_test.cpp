#include "printing/targets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "printing/pdf.h"
#include "printing/pdf_test_support.h"
#include "printing/print_stream.h"
#include "runtime/codepage/cp860.h"

namespace zep::printing {
namespace {

using runtime::codepage::cp860;
using test_support::TempFolder;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two pages of a printout: accents and box characters, a condensed line,
// an overprinted row, the final page break.
void write_sample(PrintStream& s, const Pitch& pitch) {
  s.write(0, 0, pitch.normal);
  s.write(0, 10, cp860("DEMONSTRATIVO DA ATIVIDADE RURAL - Ação"));
  s.write(2, 0, cp860("┌────────┐"));
  s.write(3, 0, cp860("│ Imóvel │"));
  s.write(4, 0, cp860("└────────┘"));
  s.write(6, 0, pitch.condensed);
  s.write(6, static_cast<int>(pitch.condensed.size()), std::string(120, '=') + "FIM");
  s.write(7, 0, pitch.normal);
  s.write(8, 40, "TOTAL");
  s.write(0, 0, "PAGINA 2");
  s.write(5, 3, cp860("Dívidas"));
  s.write(0, 0, "");
}

TEST(FileTarget, WritesTheStreamAndAPdfOfItsPages) {
  const Pitch cases[] = {{"\x12", "\x0f"}, {"", ""}};
  for (const Pitch& pitch : cases) {
    TempFolder dir("zep_print");
    const std::string path = dir.path() + "/RELATOR.TXT";
    auto target = open_file_target(path, &pitch);
    ASSERT_TRUE(target) << target.status().message();
    std::string expected;
    {
      PrintStream stream(**target);
      write_sample(stream, pitch);
      ASSERT_TRUE(stream.flush().is_ok());
      StringSink sink;
      PrintStream again(sink);
      write_sample(again, pitch);
      ASSERT_TRUE(again.flush().is_ok());
      expected = sink.bytes();
    }
    ASSERT_TRUE((*target)->close().is_ok());
    EXPECT_EQ(slurp(path), expected);
    const std::string pdf = dir.path() + "/RELATOR.pdf";
    EXPECT_EQ(pdf_path_for(path), pdf);
    EXPECT_EQ(pdf_page_count(pdf), 2) << "the final FF CR leaves no blank sheet";
    const std::vector<std::string> pages = pdf_page_texts(pdf);
    const std::vector<std::string> want = stream_page_texts(expected, pitch.normal + pitch.condensed);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(want.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(pages[i], want[i]) << "page " << i + 1;
    EXPECT_NE(pages[0].find("Ação"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("┌────────┐"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find(std::string(120, '=') + "FIM"), std::string::npos) << "the wide line fits the sheet";
  }
}

TEST(FileTarget, ASecondRunIsToldTheFileIsInUseAndLeavesItAlone) {
  TempFolder dir("zep_print");
  const std::string path = dir.path() + "/NAO-DOS.TXT";
  auto first = open_file_target(path, nullptr);
  ASSERT_TRUE(first);
  ASSERT_TRUE((*first)->write("primeira").is_ok());
  auto second = open_file_target(path, nullptr);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.status().code(), runtime::StatusCode::kLocked);
  EXPECT_EQ(slurp(path), "primeira");
  ASSERT_TRUE((*first)->close().is_ok());
  auto third = open_file_target(path, nullptr);
  ASSERT_TRUE(third) << "free once the first run closed it";
  EXPECT_EQ(slurp(path), "") << "a run starts with an empty file";
  ASSERT_TRUE((*third)->close().is_ok());
}

TEST(FileTarget, AFolderThatCannotBeWrittenIsAFailureNotAnEmptyPrint) {
  auto target = open_file_target("/nonexistent-folder/RELATOR.TXT", nullptr);
  ASSERT_FALSE(target);
  EXPECT_EQ(target.status().code(), runtime::StatusCode::kIoError);
}

}  // namespace
}  // namespace zep::printing
