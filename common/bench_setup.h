#pragma once
// The benchmarks' set-ups: a step that fails stops the run, saying what
// failed and why, so that nothing is ever measured on half-built data.
//   must(cash.append_blank(), "append to the scratch cash book");
//   const int order = must(cash.index_on("cpf", cdx), "index the scratch cash book");

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "runtime/base/status.h"

namespace zep::bench_support {

[[noreturn]] inline void stop(const runtime::Status& why, std::string_view what) {
  std::fprintf(stderr, "benchmark set-up failed: %.*s: %s\n", static_cast<int>(what.size()), what.data(),
               why.message().c_str());
  std::exit(1);
}

inline void must(const runtime::Status& done, std::string_view what) {
  if (!done) stop(done, what);
}

template <class T>
T must(runtime::Result<T> done, std::string_view what) {
  if (!done) stop(done.status(), what);
  return std::move(*done);
}

}  // namespace zep::bench_support
