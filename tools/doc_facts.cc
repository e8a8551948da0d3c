// SPDX-License-Identifier: MIT
#include "doc_facts.h"

#include <utility>

#include "core/display.h"
#include "core/wrap.h"
#include "text/string_sink.h"

namespace docs {
namespace {

using text::rendered;

// Decides whether readmeTable() gives a group its third column. One misdrawing mode in one row is
// enough, and a group without rows gives false.
bool misdrawsAny(const core::DisplayGroup& group) {
  for (const core::DisplayRow& row : group.rows) {
    for (const core::ModeFact& m : row.modes) {
      if (m.misdraws()) return true;
    }
  }
  return false;
}

// The words stay in core, which writes them to a Sink; rendered() collects them in a string, here
// and in the helpers below.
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
  // The split goes by the words that core::rowModes() writes. If "misdraw: " changes there,
  // everything lands in the first column and the second stays empty.
  const std::string all =
      rendered([&](core::Sink& out) { core::rowModes(out, row, audience, markup); });
  const std::string mark = "misdraw: ";
  const std::size_t at = all.find(mark);
  if (at == std::string::npos) return {all, ""};
  // Drops the two characters of separator before the mark: "A; misdraw: B" has the mark at 3 and
  // gives "A" and "B". With the mark at 0 nothing shows right, and the first column says "none".
  const std::string right = all.substr(0, at >= 2 ? at - 2 : 0);
  return {right == "none" || at == 0 ? "none" : right, all.substr(at + mark.size())};
}

// The advice, formats and all: "format 7 (`--format 7`, `/F:7`, ...) or 8
// (...)", in Markdown.
std::string readmeFormats(unsigned formats) {
  // Bit f - 1 stands for format f, so 0x45 names formats 1, 3 and 7.
  std::string text = "format ";
  int left = 0;
  // Each turn clears the lowest set bit, so this counts the formats. No bit above kFormatCount may
  // be set: it would be counted here but not named below, and the text would end in a separator.
  for (unsigned bits = formats; bits != 0; bits &= bits - 1) ++left;
  for (int f = 1; f <= engine::kFormatCount; ++f) {
    if ((formats >> (f - 1) & 1u) == 0) continue;
    const std::string n = std::to_string(f);
    text += n;
    if (f > engine::kMenuFormatCount) {
      text += " (`--format " + n + "`, `/F:" + n + "`, the page's button, or `trelvan-format" + n +
              ".cmd` on Windows)";
    }
    // What is left now is still to come: of three formats, the first is followed by ", ", the
    // second by " or " and the last by nothing.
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
    // A group with `as` set is told in one sentence; its rows, if it has them, are not shown.
    if (group.as != nullptr) {
      text += ": " + std::string(group.as) + ".\n\n";
      continue;
    }
    // Heading, rule and rows must all go by this one value, as a Markdown table needs the same
    // number of columns in its heading and its rule.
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
    // The empty line ends the table; without it, Markdown would take the next group's title as one
    // more row.
    text += "\n";
  }
  text += "`TRELVAN /T`, run on the display itself, tells for sure what it shows.\n";
  return text;
}

// Spells out the formats with readmeFormats(), where manAdvice() and pageAdvice() leave the words
// to core::putFormats() for their audience.
std::string readmeAdvice() {
  std::string text;
  for (const core::Advice& advice : core::kAdvice) {
    text += "- **" + std::string(advice.where) + ":** " + readmeFormats(advice.formats()) + ".\n";
  }
  return text;
}

// roff: a "-" is a hyphen unless written "\-"; a line must not start with
// "." or "'". A switch, and "132 x 43", are not broken across lines nor
// hyphenated: their spaces are "\ " (a switch is in bold, or follows "("),
// and "\%" goes before a word with a "-".
std::string roff(const std::string& text) {
  std::string out;
  bool bold = false, opened = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (text.compare(i, 3, "\\fB") == 0) bold = true;
    if (text.compare(i, 3, "\\fR") == 0) bold = false;
    // A flag, not a depth: the first ")" or ";" ends it, however many "(" came before.
    if (c == '(') opened = true;
    if (c == ')' || c == ';') opened = false;
    // At the start of a word, looks ahead to the next space, or to the end of the text, for a "-";
    // "\%" has to come before the word's first character.
    if (i == 0 || text[i - 1] == ' ') {
      const std::size_t end = text.find(' ', i);
      if (text.substr(i, end == std::string::npos ? end : end - i).find('-') != std::string::npos) {
        out += "\\%";
      }
    }
    if (c == '-') out += '\\';
    const bool joined =
        bold || (opened && i + 1 < text.size() && text[i + 1] != '(') ||
        text.compare(i, 3, " x ") == 0 || text.compare(i, 3, " = ") == 0 ||
        (i >= 2 && (text.compare(i - 2, 3, " x ") == 0 || text.compare(i - 2, 3, " = ") == 0));
    out += c == ' ' && joined ? std::string("\\ ") : std::string(1, c);
  }
  return out;
}

std::string manTable() {
  // The font switches go in as markup before roff() runs, since it reads them to know which spaces
  // are in bold.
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
      // .TP takes the next line as the tag and what follows as its indented text, so the names
      // must stay on one line. roff() does not escape a "." or "'" at the start, so neither text
      // may begin with one.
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
    // The .IP request with its bullet is written outside roff(), which would escape nothing in it
    // but could join its spaces.
    text += ".IP \\(bu 2\n" + roff(advice.where) + ": " + roff(rendered([&](core::Sink& out) {
              core::putFormats(out, advice.formats(), core::Audience::Host);
            })) +
            ".\n";
  }
  return text;
}

std::string pageTable() {
  // Names and modes go into the HTML without escaping, so the table's texts must hold no bare "<"
  // or "&". Modes that misdraw stay in the one column, as core::rowModes() words them.
  const core::Markup markup{"<code>", "</code>", "×"};
  std::string text;
  for (const core::DisplayGroup& group : core::kDisplays) {
    text += "    <h3>" + std::string(group.name) + " (" + known(group) + ")</h3>\n";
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

// Gives the list items alone; the list element around them belongs to the page, outside the
// markers.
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

// Renders every part anew at each call, from core's tables as they are compiled in.
std::vector<Part> parts() {
  // Each part between comment lines that name it and how it is made.
  const auto md = [](const char* indent, const char* name, std::string text) {
    // The name is in both markers, which keeps the two parts of one file apart. If this wording
    // changes, put() no longer finds the markers already in the documents, and they must be
    // changed there by hand.
    return Part{name, "",
                std::string(indent) + "<!-- made by trelvan_doc_facts " + name +
                    " from src/core/display.h; a test holds it -->",
                std::string(indent) + "<!-- the end of " + name + " -->", std::move(text)};
  };
  const auto man = [](const char* name, std::string text) {
    return Part{name, "doc/trelvan.1",
                std::string(".\\\" made by trelvan_doc_facts ") + name +
                    " from src/core/display.h; a test holds it",
                std::string(".\\\" the end of ") + name, std::move(text)};
  };
  const auto file = [](Part part, const char* name) {
    part.file = name;
    return part;
  };
  return {
      file(md("", "readme-advice", readmeAdvice()), "README.md"),
      file(md("", "readme-table", readmeTable()), "README.md"),
      man("man-advice", manAdvice()),
      man("man-table", manTable()),
      file(md("        ", "page-advice", pageAdvice()), "src/web/page.html"),
      file(md("    ", "page-table", pageTable()), "src/web/page.html"),
      {"dos-table", "doc/TRELVAN.TXT", "", "",
       rendered([](core::Sink& out) { core::displayTable(out, core::Audience::Dos); })},
      {"dos-advice", "doc/TRELVAN.TXT", "", "", textAdvice(core::Audience::Dos, "  - ", 4)},
      {"linux-advice", "doc/README-linux.txt", "", "", textAdvice(core::Audience::Host, "  ", 4)},
      {"windows-advice", "doc/README-windows.txt", "", "",
       textAdvice(core::Audience::Windows, "  ", 4)},
  };
}

namespace {

// Where the text between a part's markers starts and ends in `document`,
// each marker a line of its own; false without them.
bool between(const std::string& document, const Part& part, std::size_t& from, std::size_t& to) {
  if (part.begin.empty()) return false;
  // The added "\n" lets a marker match on the very first line. It also shifts the positions by
  // one, so `begin` is where the marker itself starts in `document`, and `from` is just past its
  // line end.
  const std::size_t begin = ("\n" + document).find("\n" + part.begin + "\n");
  if (begin == std::string::npos) return false;
  from = begin + part.begin.size() + 1;
  // The search starts at the line end of the first marker, so an end marker on the next line is
  // found, with `to` equal to `from`. The end marker needs a "\n" after it too, even as the last
  // line.
  to = ("\n" + document).find("\n" + part.end + "\n", from);
  return to != std::string::npos;
}

}  // namespace

std::string carried(const std::string& document, const Part& part) {
  if (part.begin.empty()) {
    // Gives back part.text itself, so that callers can compare the result with it for both kinds
    // of part.
    return document.find(part.text) != std::string::npos ? part.text : std::string();
  }
  std::size_t from = 0, to = 0;
  if (!between(document, part, from, to)) return "";
  return document.substr(from, to - from);
}

bool put(std::string& document, const Part& part) {
  std::size_t from = 0, to = 0;
  if (!between(document, part, from, to)) return false;
  // part.text must be empty or end in "\n". Otherwise the end marker no longer starts a line, and
  // the next between() misses it.
  document.replace(from, to - from, part.text);
  return true;
}

}  // namespace docs
