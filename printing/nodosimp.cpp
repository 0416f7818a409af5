// nodosimp: prints a text-printer file on a printer that takes no raw text.
//
//   nodosimp FILE 80 [pre|sel|pre/sel]
//
// FILE holds the printout as a character printer would get it (code page
// 860, CR LF, FF between sheets). It is laid out as a PDF (printing/pdf.h:
// 80 columns, wider lines condensed) and sent to the print server as an
// ordinary PDF job, so the printer's own driver renders it. "80" is the
// width of the normal pitch and is the only width there is. With "pre" the
// text is shown a sheet at a time in the terminal before the question
// whether to print; with "sel" the user picks the destination from the
// server's list (the default first); otherwise it goes to the default
// destination. Questions are read from standard input, one line each.
//
// Exit status: 0 printed, or not printed because the user said so; 1 the
// file could not be read or laid out, or the server refused the job; 2 a
// wrong command line; 3 there is no destination.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "printing/cups.h"
#include "printing/pdf.h"
#include "runtime/codepage/cp860.h"

namespace {

using zep::printing::JobFormat;

std::string ask(const std::string& question) {
  std::cout << question << std::flush;
  std::string line;
  if (!std::getline(std::cin, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool yes(const std::string& answer) { return !answer.empty() && (answer[0] == 'S' || answer[0] == 's'); }

// The sheets of the file as the terminal shows them: UTF-8, CR and the
// other control bytes dropped, split at form feeds.
std::vector<std::string> sheets_of(const std::string& cp860) {
  std::vector<std::string> sheets(1);
  std::string plain;
  for (char c : cp860) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\f') {
      sheets.back() = runtime::codepage::to_utf8(plain);
      sheets.emplace_back();
      plain.clear();
    } else if (c == '\n' || (b >= 32 && b != 127)) {
      plain += c;
    }
  }
  sheets.back() = runtime::codepage::to_utf8(plain);
  if (sheets.size() > 1 && sheets.back().find_first_not_of(" \n") == std::string::npos) sheets.pop_back();
  return sheets;
}

// "pre": the sheets one after another; true when the user wants them printed.
bool preview(const std::string& text) {
  const std::vector<std::string> sheets = sheets_of(text);
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    std::cout << "\x1b[H\x1b[2J" << sheets[i] << "\n";
    if (i + 1 < sheets.size()) {
      const std::string a = ask("-- Folha " + std::to_string(i + 1) + " de " + std::to_string(sheets.size()) +
                                " -- Enter: próxima folha, F: fim da visualização ");
      if (!a.empty() && (a[0] == 'F' || a[0] == 'f')) break;
    }
  }
  return yes(ask("Imprimir o texto? (S/N) "));
}

// "sel": the destination the user picks; "" when none.
std::string choose(const std::vector<std::string>& names) {
  std::cout << "Impressoras:\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    std::cout << "  " << i + 1 << " - " << names[i] << (i == 0 ? "  (padrão)" : "") << "\n";
  for (;;) {
    const std::string a = ask("Número da impressora (Enter: 1, 0: não imprimir): ");
    if (a.empty()) return names.front();
    char* end = nullptr;
    const long n = std::strtol(a.c_str(), &end, 10);
    if (*end == '\0' && n == 0) return {};
    if (*end == '\0' && n >= 1 && n <= static_cast<long>(names.size())) return names[static_cast<std::size_t>(n - 1)];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "uso: nodosimp ARQUIVO 80 [pre|sel|pre/sel]\n";
    return 2;
  }
  const std::string file = argv[1];
  const std::string options = argc == 4 ? argv[3] : "";
  if (!options.empty() && options != "pre" && options != "sel" && options != "pre/sel") {
    std::cerr << "nodosimp: opção desconhecida \"" << options << "\" (pre, sel ou pre/sel)\n";
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    std::cerr << "nodosimp: não foi possível ler " << file << "\n";
    return 1;
  }
  const std::string text = bytes.str();
  if (options.starts_with("pre") && !preview(text)) return 0;

  const std::vector<std::string> names = zep::printing::cups_destinations();
  if (names.empty()) {
    std::cerr << "nodosimp: nenhuma impressora disponível no servidor de impressão\n";
    return 3;
  }
  const std::string destination = options.ends_with("sel") ? choose(names) : names.front();
  if (destination.empty()) return 0;

  auto pdf = zep::printing::render_pdf_bytes(text, {});
  if (!pdf) {
    std::cerr << "nodosimp: " << pdf.status().message() << "\n";
    return 1;
  }
  const std::string title = file.substr(file.rfind('/') + 1);
  if (const runtime::Status s = zep::printing::cups_print(destination, title, *pdf, JobFormat::kPdf); !s) {
    std::cerr << "nodosimp: a impressora " << destination << " recusou o trabalho: " << s.message() << "\n";
    return 1;
  }
  return 0;
}
