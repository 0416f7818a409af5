/*
 * Drives the folder dialogs through scripted keys on a test context. Each test queues keys, typed
 * text and screen checks with then and type before calling the dialog. SetUp makes a Work folder
 * holding ZEP109.dbf to ZEP609.dbf, an Empty folder, and a Link symbolic link to Work. It points
 * ROTATIVID and LOCARQ at Work, so Work is the folder the dialogs offer. The tests cover each
 * refusal message, creation after confirmation, a restore's start values, same_folder, NOVA_ROTA's
 * kept and new answers, and folder_writable.
 */
#include "maintenance/folder_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/test_context.h"
#include "common/utilities.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using test_support::FolderContext;
using test_support::TempFolder;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);
// It is sent before typing an origin, so the offered working folder is replaced rather than added
// to.
const Key kClear = Key::ctrl('Y');

class FolderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"Work", "Empty"}) fs::create_directories(root / f);
    // The extension is lower case while VEJA_ARQ2 asks for ".DBF". The test that creates a
    // destination passes check 4 only if these names are found.
    for (int n = 1; n <= 6; ++n) std::ofstream(root / ("Work/ZEP" + std::to_string(n) + "09.dbf")) << "";
    fs::create_directory_symlink(root / "Work", root / "Link");
    t.ctx.folders.ROTATIVID = root / "Work";
    // LOCARQ has a trailing slash and ROTATIVID none. ROTATIVID is not empty, so it is the one
    // offered.
    t.ctx.folders.LOCARQ = root / "Work/";
  }
  // Seen anywhere on the screen now.
  bool shows(std::string_view text) { return t.find(text).first >= 0; }

  TempFolder root{"fdlg"};
  FolderContext t{"fdlgctx"};
};

TEST_F(FolderDialogTest, EachCheckTellsItsMessageAndTheFieldsAreEditedAgain) {
  struct Case {
    const char* origin;       // under root; "" keeps the working folder offered
    std::string destination;  // under root unless it starts with "/" or "="
    const char* message;      // a piece of the message expected
  };
  // The cases run in check order. A link to Work and a dotted path to Work are both the same
  // folder. Then come a missing origin, a destination whose first folder is missing, an origin
  // without the ZEP files, and a relative path that ESPCIF refuses before any check.
  const Case cases[] = {
      {"", "Link", "ATENCAO! As Pastas não podem ser iguais"},
      {"", "Empty/../Work/", "ATENCAO! As Pastas não podem ser iguais"},
      {"Nope", "Empty", "inexistente"},
      {"", "/zep_no_such_drive_4711/x", "Foi colocado o Disquete?"},
      {"Empty", "New", "Não encontrado o Arquivo"},
      {"", "=relative/path", "Especifique a pasta completa, começando por /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (*c.origin) t.then(kClear).type(root / c.origin);
    t.then(kEnter);
    const std::string& d = c.destination;
    // A destination starting with "/" is typed as it is, one starting with "=" is typed without
    // the "=", and any other is taken as a folder under root.
    t.type(d.starts_with('/') ? d : d.starts_with('=') ? d.substr(1) : root / d).then(kEnter);
    bool seen = false;
    // The screen is read while the message is up. Enter dismisses it and returns to the fields,
    // and Esc then leaves the dialog with nullopt.
    t.then([&] { seen = shows(c.message); }).then(kEnter).then(kEsc);
    EXPECT_FALSE(folder_pair_dialog(t.ctx, FolderDialogKind::kTransfer));
    EXPECT_TRUE(seen);
    // New is the destination of the case that fails check 4, and creation belongs to check 5, so
    // no case may create it.
    EXPECT_FALSE(fs::exists(root / "New"));
  }
}

TEST_F(FolderDialogTest, AMissingDestinationIsCreatedAfterConfirmation) {
  const std::string dest = root / "Dest/Sub";
  bool asked = false;
  // The keys are Enter past the offered origin, the new destination, and Enter to finish; the
  // confirmation question is then looked for.
  t.then(kEnter).type(dest).then(kEnter).then([&] { asked = shows("Diretório novo para ZEP2009? Cria-o ?"); });
  t.then(kEnter);  // Sim
  std::optional<FolderPair> pair = folder_pair_dialog(t.ctx, FolderDialogKind::kTransfer);
  ASSERT_TRUE(pair);
  EXPECT_TRUE(asked);
  // ORIGEM has no trailing slash and ORIG has one. Dest/Sub is two levels deep, so Dest is created
  // along with Sub.
  EXPECT_EQ(pair->ORIGEM, root / "Work");
  EXPECT_EQ(pair->DESTINO, dest);
  EXPECT_EQ(pair->ORIG, root / "Work/");
  EXPECT_EQ(pair->DEST, dest + "/");
  EXPECT_TRUE(fs::is_directory(dest));
}

TEST_F(FolderDialogTest, RestoreOffersTheWorkingFolderAsDestination) {
  t.then([&] {
     // Row 3 is the first box's top edge, which carries the title. Row 7 from column 37 is the
     // destination field.
     EXPECT_NE(t.row(3).find("Drive e diretório Origem"), std::string::npos);
     EXPECT_NE(t.text(7, 37, 40).find(root / "Work"), std::string::npos);
   }).then(kEsc);
  EXPECT_FALSE(folder_pair_dialog(t.ctx, FolderDialogKind::kRestore));
}

TEST_F(FolderDialogTest, SameFolderFollowsTheFileSystem) {
  EXPECT_TRUE(same_folder(root / "Work", root / "Link/"));
  EXPECT_TRUE(same_folder(root / "Work", "  " + std::string(root / "Empty/../Work") + "  "));
  // Neither path exists, so the check goes through weakly_canonical, and both normalise to
  // root/Missing.
  EXPECT_TRUE(same_folder(root / "Missing", root / "Empty/../Missing/"));
  EXPECT_FALSE(same_folder(root / "Work", root / "Empty"));
  EXPECT_FALSE(same_folder(root / "Missing", root / "Missing2"));
}

TEST_F(FolderDialogTest, TheTemporaryFolderKeepsItsValueOnEscAndTakesANewFolderAfterConfirmation) {
  const std::string current = root / "Work";
  // Row 4 shows the current folder; Esc then keeps it.
  t.then([&] { EXPECT_NE(t.text(4, 37, 40).find(current), std::string::npos); }).then(kEsc);
  EXPECT_EQ(trim(NOVA_ROTA(t.ctx, current)), current);

  // Temp does not exist yet, so the confirmation question comes up.
  t.type(root / "Temp").then(kEnter).then(kEnter);  // Sim to creating it
  const std::string chosen = NOVA_ROTA(t.ctx, current);
  EXPECT_EQ(chosen.size(), 40U);
  EXPECT_EQ(trim(chosen), root / "Temp");
  EXPECT_TRUE(fs::is_directory(root / "Temp"));
}

TEST_F(FolderDialogTest, AFolderThatCannotBeWrittenIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::create_directories(root / "ReadOnly");
  // The owner may read and list the folder but not create in it, so the probe's open fails.
  fs::permissions(root / "ReadOnly", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(folder_writable(root / "ReadOnly"));
  EXPECT_TRUE(folder_writable(root / "Work"));
  fs::permissions(root / "ReadOnly", fs::perms::owner_all);
}

}  // namespace
}  // namespace zep
