#include "maintenance/backup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/test_context.h"
#include "maintenance/EXPORTA.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::table::WorkArea;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Backup : public ::testing::Test {
 protected:
  Backup() {
    for (const char* f : {"/work", "/media"}) fs::create_directory(dir + f);
    ctx.folders.LOCARQ = dir + "/work/";
    ctx.folders.ROTATIVID = dir + "/work";
    fill("11111111111", 3);
  }
  // A declaration of `cpf` with `entries` cash-book entries and one record
  // in each other table, the register row included.
  void fill(const std::string& cpf, int entries) {
    for (const TableLayout* layout : declaration_layouts()) {
      const int n = layout->number;
      ASSERT_TRUE(ABERTURA(ctx, n));
      WorkArea& a = t.engine.area(n);
      const int count = n == number(Table::kZep509) ? entries : 1;
      for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(a.append_blank().is_ok());
        ASSERT_TRUE(a.put("CPF", Value{cpf}).is_ok());
      }
      ASSERT_TRUE(a.unlock().is_ok());
    }
    ASSERT_TRUE(t.engine.close_all().is_ok());
  }
  // Every record of the seven tables as the export writes them, in record
  // order: what another program reads of the folder.
  std::string contents(const std::string& folder) {
    std::string out;
    WorkArea& a = t.engine.area(200);
    for (const std::string& file : backup_table_files()) {
      EXPECT_TRUE(a.use(folder + "/" + file, {.exclusive = false, .read_only = true, .alias = "PEEK"}).is_ok()) << file;
      auto text = export_text(a);
      EXPECT_TRUE(text.is_ok());
      out += file + ":" + (text ? *text : std::string()) + "\n";
      EXPECT_TRUE(a.close().is_ok());
    }
    return out;
  }
  // Every file of a folder with its bytes.
  std::map<std::string, std::string> bytes_of(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out[e.path().filename().string()] = read_file(e.path().string());
    return out;
  }
  std::string backup_now() {
    BackupResult r = make_backup(ctx, dir + "/media");
    EXPECT_TRUE(r.ok()) << r.why.message();
    return r.path;
  }

  test_support::FolderContext t{"zep_backup"};
  Context& ctx = t.ctx;
  std::string dir = t.folder.path();
};

TEST(Manifest, ReadsBackWhatItWritesAndRefusesAnIncompleteOne) {
  BackupManifest m{.folder = "/dados/zep", .made = "2009-04-30 10:00", .entries = {}};
  for (const std::string& f : backup_table_files()) m.entries.push_back({f, 3, 1234, std::string(64, 'a')});
  auto back = decode_manifest(encode_manifest(m));
  ASSERT_TRUE(back.is_ok());
  EXPECT_EQ(back->made, m.made);
  EXPECT_EQ(back->entries.size(), 7u);
  m.entries.pop_back();
  EXPECT_FALSE(decode_manifest(encode_manifest(m)).is_ok());
  EXPECT_FALSE(decode_manifest("something else\n").is_ok());
}

// A dated backup with its manifest, never over an older one; the restore
// brings back exactly what it held, the index files rebuilt.
TEST_F(Backup, RoundTripAndNamesThatNeverOverwrite) {
  const std::string before = contents(dir + "/work");
  const std::string first = backup_now();
  EXPECT_EQ(first, dir + "/media/ZEP2009-work-2009-04-30-1000");
  EXPECT_TRUE(fs::exists(first + "/MANIFEST.txt"));
  EXPECT_EQ(contents(first), before);
  EXPECT_EQ(backup_now(), first + "-2");
  for (const auto& e : fs::directory_iterator(dir + "/media")) EXPECT_NE(e.path().extension(), ".tmp");
  ASSERT_EQ(find_backups(dir + "/media").size(), 2u);
  EXPECT_EQ(find_backups(first).size(), 1u);

  fill("22222222222", 5);  // changes after the backup
  ASSERT_NE(contents(dir + "/work"), before);
  BackupResult r = restore_backup(ctx, first);
  ASSERT_TRUE(r.ok()) << r.why.message();
  ASSERT_TRUE(t.engine.close_all().is_ok());
  EXPECT_EQ(contents(dir + "/work"), before);
  EXPECT_FALSE(fs::exists(dir + "/work/RESTAURA.jnl"));
  EXPECT_FALSE(fs::exists(dir + "/work/ZEP909.cdx"));  // rebuilt by the next opening
}

// A held table or a damaged backup: the folder stays byte for byte.
TEST_F(Backup, HeldTableOrDamagedBackupLeavesTheFolderAsItWas) {
  const std::string backup = backup_now();
  fill("22222222222", 2);
  ASSERT_TRUE(t.engine.close_all().is_ok());
  const auto as_it_was = bytes_of(dir + "/work");

  runtime::table::Engine other(runtime::table::posix_files(), t.clock);
  ASSERT_TRUE(other.area(1).use(dir + "/work/ZEP509.dbf", {}).is_ok());
  BackupResult held = restore_backup(ctx, backup);
  EXPECT_EQ(held.why.code(), runtime::StatusCode::kLocked) << held.why.message();
  ASSERT_TRUE(other.close_all().is_ok());
  ASSERT_TRUE(t.engine.close_all().is_ok());
  EXPECT_EQ(bytes_of(dir + "/work"), as_it_was);

  {
    std::fstream f(backup + "/ZEP509.dbf", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-3, std::ios::end);
    f.put('#');
  }
  BackupResult damaged = restore_backup(ctx, backup);
  EXPECT_EQ(damaged.why.code(), runtime::StatusCode::kCorrupt) << damaged.why.message();
  ASSERT_TRUE(t.engine.close_all().is_ok());
  EXPECT_EQ(bytes_of(dir + "/work"), as_it_was);
}

// A backup taken while another workstation holds a table is refused and
// leaves nothing behind.
TEST_F(Backup, HeldTableStopsTheBackupWithNothingLeft) {
  runtime::table::Engine other(runtime::table::posix_files(), t.clock);
  ASSERT_TRUE(other.area(3).use(dir + "/work/ZEP309.dbf", {}).is_ok());
  ASSERT_TRUE(other.area(3).lock_file().is_ok());
  BackupResult r = make_backup(ctx, dir + "/media");
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(fs::is_empty(dir + "/media"));
  ASSERT_TRUE(other.close_all().is_ok());
}

// A backup of an earlier version: the seven tables without a manifest.
TEST_F(Backup, TablesWithoutAManifestRestoreAfterTheyOpen) {
  const std::string backup = backup_now();
  fs::remove(backup + "/MANIFEST.txt");
  const std::string held = contents(backup);
  fill("33333333333", 1);
  ASSERT_EQ(find_backups(backup).size(), 1u);
  EXPECT_FALSE(find_backups(backup).front().manifest);
  BackupResult r = restore_backup(ctx, backup);
  ASSERT_TRUE(r.ok()) << r.why.message();
  ASSERT_TRUE(t.engine.close_all().is_ok());
  EXPECT_EQ(contents(dir + "/work"), held);
  fs::remove(backup + "/ZEP609.dbf");
  EXPECT_TRUE(find_backups(backup).empty());
}

// The process killed at every step of a restore: once what was stopped is
// finished (as the next start does), the folder is all old or all new.
TEST_F(Backup, KilledAtEveryStepTheFolderIsAllOldOrAllNew) {
  const std::string backup = backup_now();
  const std::string fresh = contents(dir + "/work");
  for (int stop = 0;; ++stop) {
    fill("44444444444", 4);
    ASSERT_TRUE(t.engine.close_all().is_ok());
    const std::string old = contents(dir + "/work");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int step = 0;
      BackupResult r = restore_backup(ctx, backup, [&](BackupStep) {
        if (step++ == stop) ::raise(SIGKILL);
      });
      ::_exit(r.ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(finish_restore(ctx, ctx.folders.LOCARQ).is_ok());
    const std::string now = contents(dir + "/work");
    const bool killed = WIFSIGNALED(status);
    EXPECT_TRUE(now == old || now == fresh) << "stopped at step " << stop;
    EXPECT_EQ(now == fresh, !killed || stop >= 1) << "stopped at step " << stop;
    for (const auto& e : fs::directory_iterator(dir + "/work")) EXPECT_NE(e.path().extension(), ".rst");
    if (!killed) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      break;
    }
  }
}

}  // namespace
}  // namespace zep
