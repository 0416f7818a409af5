#include "runtime/table/internal/area.h"

namespace runtime::table {

std::string upper_name(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string file_base_name(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool has_file_extension(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

std::string resolve_file(Files& files, const std::string& path, std::string_view ext) {
  if (has_file_extension(path)) return path;
  std::string lower = path + "." + std::string(ext);
  if (files.exists(lower)) return lower;
  std::string up = path + "." + upper_name(ext);
  if (files.exists(up)) return up;
  return lower;
}

std::string memo_path(Files& files, const std::string& dbf_path) {
  std::string stem = dbf_path.substr(0, dbf_path.size() - (has_file_extension(dbf_path) ? 4 : 0));
  bool upper_ext = dbf_path.size() >= 4 && dbf_path.substr(dbf_path.size() - 3) == "DBF";
  std::string first = stem + (upper_ext ? ".DBT" : ".dbt");
  std::string second = stem + (upper_ext ? ".dbt" : ".DBT");
  if (!files.exists(first) && files.exists(second)) return second;
  return first;
}

Result<bool> lock_briefly(File& file, const LockRange& r, Clock& clock, LockKind kind) {
  for (int i = 0; i < 2000; ++i) {
    auto got = file.try_lock(r.offset, r.length, kind);
    if (!got || *got) return got;
    clock.sleep_ms(1);
  }
  return false;
}


}  // namespace runtime::table
