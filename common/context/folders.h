#pragma once
// Context group: the terminal and its folders. Written by start-up (the
// terminal number, DIR2009, the terminal's CONFIG row) and by the change of
// working folder; read by the store (store/access.h builds every file name
// from them) and by whatever copies or backs up files.

#include <string>

namespace zep {

struct Folders {
  std::string NUSU = "00";       // this workstation's terminal number
  std::string DIRDEF{};          // the requested definitions folder (DIR2009)
  std::string ROTADEF{};         // definitions folder as resolved
  std::string ARQDEF{};          // ROTADEF with a trailing "/"
  std::string ROTATIVID{};       // working folder, from the configuration row
  std::string ROTA{};            // ROTATIVID trimmed
  std::string LOCARQ{};          // working folder with one trailing "/"
  std::string DIRORIG{};         // the working folder chosen at start-up
  std::string DIRTRAB{};         // temporary folder
  std::string LOCTRAB{};         // DIRTRAB with one trailing "/"
  std::string XDRIVE = "A";      // drive offered for copies and backups (CONFIG)
  bool MOS_MENS = false;         // show progress messages while opening tables
  std::string APELIDO{};         // alias override for the next opening
  std::string VERSAO = "Lib.V";  // version label of the title box and title screen
};

}  // namespace zep
