/*
 * Turns store failures into Portuguese dialogs. Each teller first hands the engine's status to
 * note_failure, then closes the message window and shows an AVISOSN dialog. reason_text supplies
 * the reason line: a known system error name in brackets at the end of the engine's message wins,
 * and otherwise the status code decides. tell_user dispatches a StoreStatus by its action, either
 * to the open and write tellers or to its own messages.
 */
#include "store/report.h"

#include <cctype>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "runtime/codepage/cp860.h"
#include "store/rows.h"

namespace zep {

using runtime::Status;
using runtime::StatusCode;
using runtime::codepage::cp860;

namespace {

bool ends_with_cdx(std::string_view file) {
  // Case-insensitive: "DADOS.CDX" and "x.cdx" both match, and names shorter than four characters
  // never do.
  if (file.size() < 4) return false;
  std::string end(file.substr(file.size() - 4));
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".cdx";
}

// Which file a failure names: the engine's messages start with the path.
std::string failed_file(const Status& s, std::string_view fallback) {
  const std::string& m = s.message();
  // A message "/d/CAD.DBF: bad header" names /d/CAD.DBF, converted from UTF-8. When the message
  // has no ": ", the caller's fallback is used.
  const auto colon = m.find(": ");
  if (colon == std::string::npos) return std::string(fallback);
  return runtime::codepage::from_utf8(m.substr(0, colon));
}

// The system's reason for a refused read or write, named in brackets at
// the end of the engine's message ("... [ENOSPC]"); "" when none is.
std::string system_reason(const Status& why) {
  const std::string& m = why.message();
  // For "write failed [ENOSPC]", open points at the space; the substring starts two characters
  // past it and drops the closing bracket, giving "ENOSPC". An empty message fails the rfind
  // first, so back() is never reached on it.
  const std::size_t open = m.rfind(" [E");
  if (open == std::string::npos || m.back() != ']') return {};
  const std::string name = m.substr(open + 2, m.size() - open - 3);
  // Several names share one text. Unknown names give an empty result, which lets reason_text fall
  // back on the status code.
  static const std::pair<const char*, const char*> kReasons[] = {
      {"ENOSPC", "Disco cheio: não há espaço livre para gravar."},
      {"EDQUOT", "Cota de disco esgotada: não há espaço livre para gravar."},
      {"EFBIG", "O arquivo chegou ao tamanho máximo que o sistema permite."},
      {"EACCES", "Sem permissão para ler ou gravar o arquivo."},
      {"EPERM", "Sem permissão para ler ou gravar o arquivo."},
      {"EROFS", "O disco só permite leitura."},
      {"EIO", "Erro de leitura ou gravação no disco."},
      {"ENOENT", "O arquivo ou a pasta não foi encontrado."},
      {"ENOTDIR", "Parte do caminho do arquivo não é uma pasta."},
      {"ENAMETOOLONG", "O nome do arquivo é longo demais."},
      {"EMFILE", "Arquivos abertos demais."},
      {"ENFILE", "Arquivos abertos demais no sistema."},
      {"ESTALE", "A conexão com o disco da rede foi perdida."},
      {"ENOTCONN", "A conexão com o disco da rede foi perdida."},
      {"EHOSTDOWN", "A conexão com o disco da rede foi perdida."},
      {"ETIMEDOUT", "A conexão com o disco da rede foi perdida."},
  };
  for (const auto& [code, text] : kReasons)
    if (name == code) return cp860(text);
  return {};
}

}  // namespace

std::string reason_text(const Status& why) {
  // A recognised system reason is more precise than the status code, so it is checked first.
  if (std::string system = system_reason(why); !system.empty()) return system;
  switch (why.code()) {
    case StatusCode::kOk:
      return {};
    case StatusCode::kNotFound:
      return cp860("O arquivo não foi encontrado.");
    case StatusCode::kCorrupt:
      return cp860("O conteúdo do arquivo está danificado.");
    case StatusCode::kIoError:
      return cp860("O sistema recusou a leitura ou a gravação (permissão ou espaço em disco).");
    case StatusCode::kLocked:
      return cp860("O arquivo ou o registro está em uso em outro terminal.");
    case StatusCode::kInvalid:
      return cp860("O programa pediu algo que a tabela não aceita.");
  }
  // Reached only for a code that none of the cases covers.
  return {};
}

void tell_open_failure(Context& ctx, const Status& why, std::string_view table) {
  note_failure(ctx, why);
  const std::string file = dialog_data(failed_file(why, table));
  MessageLines lines;
  // A damaged .cdx index can be rebuilt without touching the data, so it gets the reindex advice;
  // a damaged table gets the restore advice instead.
  if (why.code() == StatusCode::kCorrupt && ends_with_cdx(file)) {
    lines = {cp860("O índice ") + file + cp860(" está danificado."),
             cp860("Use \"Reindexar Dados\" para refazê-lo. Os dados não foram alterados.")};
  } else if (why.code() == StatusCode::kCorrupt) {
    lines = {cp860("O arquivo ") + file + cp860(" está danificado e não foi aberto."),
             cp860("Restaure-o de uma cópia de segurança. Nada foi gravado nele.")};
  } else {
    lines = {cp860("Não foi possível abrir o arquivo ") + file + ".", reason_text(why),
             cp860("Verifique se ele existe e se a pasta pode ser lida e gravada.")};
  }
  close_message_window(ctx);
  AVISOSN(ctx, lines, DialogKind::kOk);
}

void tell_write_failure(Context& ctx, const Status& why, std::string_view file, std::string_view action) {
  note_failure(ctx, why);
  close_message_window(ctx);
  // kInvalid: the program asked for something the table cannot take (a key
  // the engine refuses); the user cannot mend that.
  const std::string advice = why.code() == StatusCode::kInvalid
                                 ? cp860("Anote esta mensagem e avise o suporte do programa.")
                                 : cp860("Verifique se a pasta existe, se pode ser gravada e se há espaço livre.");
  // The action phrase ends with a space, so the file name follows it directly: "Não foi possível
  // criar o arquivo CAD.DBF.".
  AVISOSN(ctx, MessageLines{std::string(action) + dialog_data(file) + ".", reason_text(why), advice}, DialogKind::kOk);
}

void tell_user(Context& ctx, const StoreStatus& s) {
  // An ok status and a table held elsewhere both return here, before any action is looked at.
  if (s.is_ok() || s.held_elsewhere()) return;
  switch (s.action()) {
    case StoreAction::kNone:
      return;
    case StoreAction::kOpen:
      tell_open_failure(ctx, s.why(), s.file());
      return;
    case StoreAction::kNoLayout: {
      MensOptions options;
      options.row = 20;
      options.column = std::string("C");
      // fit_name keeps the whole line within 76 characters. The message waits for a key, and its
      // window is closed afterwards.
      MENS(ctx, MessageMode::kWaitKey, fit_name(cp860("Arquivo "), s.file(), cp860(" não localizado!"), 76), options);
      close_message_window(ctx);
      return;
    }
    case StoreAction::kFolderTooLong: {
      note_failure(ctx, s.why());
      const std::string folder = definitions_folder_text(ctx);
      // The length in the text comes from the DIRETOR field of the file's layout. With no layout
      // or no such field, the text shows 0.
      const TableLayout* list = find_layout(s.file());
      const FieldSpec* field = list == nullptr ? nullptr : find_field(*list, "DIRETOR");
      close_message_window(ctx);
      AVISOSN(ctx,
              MessageLines{cp860("A pasta de definições ") + dialog_data(folder),
                           cp860("tem mais de ") + std::to_string(field == nullptr ? 0 : field->length) +
                               cp860(" caracteres e não cabe em ") + s.file() + ".",
                           cp860("Use uma pasta de nome mais curto (variável DIR2009).")},
              DialogKind::kOk);
      return;
    }
    // Each remaining action goes through tell_write_failure and differs only in its opening
    // phrase.
    case StoreAction::kCreate:
      tell_write_failure(ctx, s.why(), s.file(), cp860("Não foi possível criar o arquivo "));
      return;
    case StoreAction::kFirstRow:
      tell_write_failure(ctx, s.why(), s.file(), cp860("Não foi possível gravar a linha inicial de "));
      return;
    case StoreAction::kPack:
      tell_write_failure(ctx, s.why(), s.file(), cp860("Não foi possível compactar o arquivo "));
      return;
    case StoreAction::kIndex:
      tell_write_failure(ctx, s.why(), s.file(), cp860("Não foi possível criar o índice "));
      return;
    case StoreAction::kClose:
      tell_write_failure(ctx, s.why(), s.file(), cp860("Não foi possível fechar o arquivo "));
      return;
    case StoreAction::kConvert:
      tell_write_failure(ctx, s.why(), s.file(), cp860("Não foi possível converter o arquivo "));
      return;
    case StoreAction::kReplace:
      tell_write_failure(ctx, s.why(), s.file(), cp860("Não foi possível substituir o arquivo "));
      return;
    case StoreAction::kRemove:
      tell_write_failure(ctx, s.why(), s.file(), cp860("Não foi possível apagar o índice antigo "));
      return;
  }
}

std::string misfit_text(const TableLayout& layout, std::string_view field) {
  const FieldSpec* f = find_field(layout, field);
  std::string size;
  if (f != nullptr) {
    // Length 40 with no decimals gives " (C 40)" for a C field, length 10 with 2 decimals shows
    // "10,2", and an unknown field gives no size at all.
    size = " (" + std::string(1, f->type) + " " + std::to_string(f->length);
    if (f->decimals > 0) size += "," + std::to_string(f->decimals);
    size += ")";
  }
  return cp860("O valor de ") + std::string(field) + cp860(" não cabe em ") + layout.base + size + ".";
}

void tell_not_saved(Context& ctx, const Status& why, std::string_view headline, std::string_view detail) {
  note_failure(ctx, why);
  close_message_window(ctx);
  AVISOSN(ctx,
          MessageLines{std::string(headline), detail.empty() ? reason_text(why) : std::string(detail),
                       cp860("O programa continua com os valores em uso.")},
          DialogKind::kOk);
}

void tell_not_read(Context& ctx, const Status& why, std::string_view headline) {
  note_failure(ctx, why);
  close_message_window(ctx);
  AVISOSN(ctx, MessageLines{std::string(headline), reason_text(why), cp860("Os valores em uso continuam os mesmos.")},
          DialogKind::kOk);
}

}  // namespace zep
