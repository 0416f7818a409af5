#include <iostream>

#include "runtime/table/internal/files.h"
#include "tools/zepdb/zepdb.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  runtime::SystemClock clock;
  return tools::zepdb::run(args, std::cin, std::cout, std::cerr, runtime::table::posix_files(), clock);
}
