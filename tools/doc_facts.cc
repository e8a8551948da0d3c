// SPDX-License-Identifier: MIT
#include "doc_facts.h"

#include <utility>

#include "core/display.h"
#include "core/wrap.h"

namespace docs {
namespace {

// A Sink that collects what is put.
class Collected : public core::Sink {
 public:
  Collected() : Sink(buffer_, sizeof buffer_, append, &text_) {}
  std::string take() {
    flush();
    return std::exchange(text_, std::string());
  }

 private:
  static void append(void* context, const char* data, std::size_t length) {
    static_cast<std::string*>(context)->append(data, length);
  }
  std::string text_;
  char buffer_[256];
};

template <class Render>
std::string rendered(Render render) {
  Collected sink;
  render(sink);
  return sink.take();
}

bool misdrawsAny(const core::DisplayGroup& group) {
  for (const core::DisplayRow& row : group.rows) {
    for (const core::ModeFact& m : row.modes) {
      if (m.misdraws()) return true;
    }
  }
  return false;
}

std::string known(const core::DisplayGroup& group) {
  return rendered([&](core::Sink& out) { core::knownWords(out, group.known); });
}

std::string names(const core::DisplayGroup& group, const core::DisplayRow& row,
                  const core::Markup& markup) {
  return rendered([&](core::Sink& out) { core::rowNames(out, group, row, markup); });
}

// A row's modes, split into those that show right and those that misdraw
// ("misdraw: ..."), which the Markdown table puts in columns of their own.
std::pair<std::string, std::string> modes(const core::DisplayRow& row, core::Audience audience,
                                          const core::Markup& markup) {
  const std::string all =
      rendered([&](core::Sink& out) { core::rowModes(out, row, audience, markup); });
  const std::string mark = "misdraw: ";
  const std::size_t at = all.find(mark);
  if (at == std::string::npos) return {all, ""};
  const std::string right = all.substr(0, at >= 2 ? at - 2 : 0);
  return {right == "none" || at == 0 ? "none" : right, all.substr(at + mark.size())};
}

// The advice, formats and all: "format 7 (`--format 7`, `/F:7`, ...) or 8
// (...)", in Markdown.
std::string readmeFormats(unsigned formats) {
  std::string text = "format ";
  int left = 0;
  for (unsigned bits = formats; bits != 0; bits &= bits - 1) ++left;
  for (int f = 1; f <= patch::kFormatCount; ++f) {
    if ((formats >> (f - 1) & 1u) == 0) continue;
    const std::string n = std::to_string(f);
    text += n;
    if (f > patch::kMenuFormatCount) {
      text += " (`--format " + n + "`, `/F:" + n + "`, the page's button, or `trelvan-format" + n +
              ".cmd` on Windows)";
    }
    --left;
    if (left > 1) text += ", ";
    if (left == 1) text += " or ";
  }
  return text;
}

std::string readmeTable() {
  const core::Markup markup{"`", "`", "×"};
  std::string text;
  for (const core::DisplayGroup& group : core::kDisplays) {
    text += "**" + std::string(group.name) + "** (" + known(group) + ")";
    if (group.as != nullptr) {
      text += ": " + std::string(group.as) + ".\n\n";
      continue;
    }
    const bool misdraws = misdrawsAny(group);
    text += ":\n\n| " +
            std::string(group.setting != nullptr ? "`" + std::string(group.setting) + "`"
                        : group.known == core::Known::FromListing ? "adapter"
                                                                  : "emulator") +
            " | 132-column text modes that show right" + (misdraws ? " | modes that misdraw" : "") +
            " |\n|---|---|" + (misdraws ? "---|" : "") + "\n";
    for (const core::DisplayRow& row : group.rows) {
      const auto [right, wrong] = modes(row, core::Audience::Both, markup);
      text += "| " + names(group, row, markup) + " | " + right;
      if (misdraws) text += " | " + (wrong.empty() ? "—" : wrong);
      text += " |\n";
    }
    text += "\n";
  }
  text += "`TRELVAN /T`, run on the display itself, tells for sure what it shows.\n";
  return text;
}

std::string readmeAdvice() {
  std::string text;
  for (const core::Advice& advice : core::kAdvice) {
    text += "- **" + std::string(advice.where) + ":** " + readmeFormats(advice.formats()) + ".\n";
  }
  return text;
}

// roff: a "-" is a hyphen unless written "\-"; a line must not start with
// "." or "'".
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

std::string manTable() {
  const core::Markup markup{"\\fB", "\\fR", "x"};
  std::string text;
  for (const core::DisplayGroup& group : core::kDisplays) {
    text += ".PP\n\\fB" + roff(group.name) + "\\fR (" + roff(known(group)) + ")";
    if (group.setting != nullptr) text += ", by \\fB" + std::string(group.setting) + "\\fR";
    if (group.as != nullptr) {
      text += ": " + roff(group.as) + ".\n";
      continue;
    }
    text += ":\n";
    for (const core::DisplayRow& row : group.rows) {
      text += ".TP 4\n" + roff(names(group, row, markup)) + "\n";
      text += roff(rendered([&](core::Sink& out) {
                core::rowModes(out, row, core::Audience::Host, markup);
              })) +
              "\n";
    }
  }
  text += ".PP\n.B TRELVAN /T\n, run on the display itself, tells for sure what it shows.\n";
  return text;
}

std::string manAdvice() {
  std::string text;
  for (const core::Advice& advice : core::kAdvice) {
    text += ".IP \\(bu 2\n" + roff(advice.where) + ": " + roff(rendered([&](core::Sink& out) {
              core::putFormats(out, advice.formats(), core::Audience::Host);
            })) +
            ".\n";
  }
  return text;
}

std::string pageTable() {
  const core::Markup markup{"<code>", "</code>", "×"};
  std::string text;
  for (const core::DisplayGroup& group : core::kDisplays) {
    text += "    <h3>" + std::string(group.name) + " <span class=\"known\">(" + known(group) +
            ")</span></h3>\n";
    if (group.as != nullptr) {
      text += "    <p>" + std::string(group.as) + ".</p>\n";
      continue;
    }
    text += "    <table>\n      <thead><tr><th scope=\"col\">" +
            std::string(group.setting != nullptr ? "<code>" + std::string(group.setting) + "</code>"
                        : group.known == core::Known::FromListing ? "adapter"
                                                                  : "emulator") +
            "</th>\n        <th scope=\"col\">132-column text modes</th></tr></thead>\n"
            "      <tbody>\n";
    for (const core::DisplayRow& row : group.rows) {
      text += "        <tr><td>" + names(group, row, markup) + "</td>\n          <td>" +
              rendered([&](core::Sink& out) {
                core::rowModes(out, row, core::Audience::Page, markup);
              }) +
              "</td></tr>\n";
    }
    text += "      </tbody>\n    </table>\n";
  }
  return text;
}

std::string pageAdvice() {
  std::string text;
  for (const core::Advice& advice : core::kAdvice) {
    text += "        <li>" + std::string(advice.where) + ": " + rendered([&](core::Sink& out) {
              core::putFormats(out, advice.formats(), core::Audience::Page);
            }) +
            ".</li>\n";
  }
  return text;
}

// The advice as plain text: each line "<indent>where: formats", wrapped
// under itself.
std::string textAdvice(core::Audience audience, const char* indent, std::size_t later) {
  return rendered([&](core::Sink& out) {
    core::Wrapper lines(out, core::kLineWidth, later);
    core::adviceLines(lines, audience, indent);
  });
}

}  // namespace

std::vector<Part> parts() {
  const std::string md = "<!-- the display facts, from src/core/display.h: a test holds them -->";
  const std::string mdEnd = "<!-- the end of the display facts -->";
  const std::string man = ".\\\" the display facts, from src/core/display.h: a test holds them";
  const std::string manEnd = ".\\\" the end of the display facts";
  const std::string html = "    " + md;
  const std::string htmlEnd = "    " + mdEnd;
  const std::string li = "        " + md;
  const std::string liEnd = "        " + mdEnd;
  return {
      {"readme-table", "README.md", md, mdEnd, readmeTable()},
      {"readme-advice", "README.md", md + " (advice)", mdEnd + " (advice)", readmeAdvice()},
      {"man-table", "doc/trelvan.1", man, manEnd, manTable()},
      {"man-advice", "doc/trelvan.1", man + " (advice)", manEnd + " (advice)", manAdvice()},
      {"page-table", "src/web/page.html", html, htmlEnd, pageTable()},
      {"page-advice", "src/web/page.html", li, liEnd, pageAdvice()},
      {"dos-table", "doc/TRELVAN.TXT", "", "",
       rendered([](core::Sink& out) { core::displayTable(out, core::Audience::Dos); })},
      {"dos-advice", "doc/TRELVAN.TXT", "", "", textAdvice(core::Audience::Dos, "  - ", 4)},
      {"linux-advice", "doc/README-linux.txt", "", "", textAdvice(core::Audience::Host, "  ", 4)},
      {"windows-advice", "doc/README-windows.txt", "", "",
       textAdvice(core::Audience::Windows, "  ", 4)},
  };
}

std::string carried(const std::string& document, const Part& part) {
  if (part.begin.empty()) {
    return document.find(part.text) != std::string::npos ? part.text : std::string();
  }
  const std::size_t begin = document.find(part.begin + "\n");
  if (begin == std::string::npos) return "";
  const std::size_t from = begin + part.begin.size() + 1;
  const std::size_t end = document.find(part.end + "\n", from);
  if (end == std::string::npos) return "";
  return document.substr(from, end - from);
}

}  // namespace docs
