#pragma once
// Reading a PDF copy back in tests, with poppler's tools (pdfinfo,
// pdftotext), and the text a stream's pages should show, to compare the two.
// Texts are compared line by line with runs of blanks made one and empty
// lines dropped: the PDF's spacing is the font's business.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/codepage/cp860.h"

namespace zep::printing {

inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Lines with blanks squeezed, empty lines dropped, joined by "\n".
inline std::string squeeze(std::string_view text) {
  std::string out, line;
  auto end_line = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) out += line + "\n";
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') {
      end_line();
    } else if (c == ' ' || c == '\t') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  end_line();
  return out;
}

inline int pdf_page_count(const std::string& pdf) {
  const std::string info = command_output("pdfinfo '" + pdf + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// Each page's text, squeezed.
inline std::vector<std::string> pdf_page_texts(const std::string& pdf) {
  const std::string text = command_output("pdftotext -layout -enc UTF-8 '" + pdf + "' - 2>/dev/null");
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (std::size_t ff; (ff = text.find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(squeeze(text.substr(from, ff - from)));
  return pages;
}

// What each page of a stream shows (UTF-8, squeezed): the stream split at
// form feeds, a last piece without text dropped; CR returns to column 0 and
// later text overwrites; control bytes and the pitch bytes print nothing.
inline std::vector<std::string> stream_page_texts(std::string_view stream, std::string_view silent) {
  std::vector<std::string> pages;
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  auto end_page = [&] {
    std::string text;
    for (const std::string& l : lines) text += runtime::codepage::to_utf8(l) + "\n";
    pages.push_back(squeeze(text));
    lines.assign(1, {});
  };
  for (char c : stream) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\f') {
      end_page();
    } else if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
    } else if (b >= 32 && b != 127 && silent.find(c) == std::string_view::npos) {
      std::string& l = lines.back();
      if (l.size() <= column) l.resize(column + 1, ' ');
      l[column++] = c;
    }
  }
  end_page();
  if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

}  // namespace zep::printing
