// SPDX-License-Identifier: MIT
// The advice on which format to choose where, as each program gives it in
// its help, run as a user runs it: the core's table's, in the program's
// spelling, every way to formats 7 and 8 named.
#include <gtest/gtest.h>

#include <string>

#include "core/display.h"
#include "core/wrap.h"
#include "dosbox.h"
#include "run.h"
#include "text/string_sink.h"

namespace {

using namespace testing_run;
using testing_dosbox::DosCase;

std::string advice(core::Audience audience, const char* indent, std::size_t later) {
  return text::rendered([&](core::Sink& out) {
    core::Wrapper lines(out, core::kLineWidth, later);
    core::adviceLines(lines, audience, indent);
  });
}

// trelvan.exe, double-clicked, has no command line: its help names the
// launchers of formats 7 and 8 that sit beside it.
TEST(Options, HelpSaysWhichFormatToChooseWhere) {
  TempDir dir;
  const Result r = trelvan(dir.path(), {"--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  const core::Audience audience = againstWindows() ? core::Audience::Windows : core::Audience::Host;
  EXPECT_NE(r.out.find("\n" + advice(audience, "  ", 4)), std::string::npos) << r.out;
  for (const char* launcher : {"trelvan-format7.cmd", "trelvan-format8.cmd"}) {
    EXPECT_EQ(r.out.find(launcher) != std::string::npos, againstWindows()) << launcher;
  }
  EXPECT_NE(r.out.find("--format 7"), std::string::npos);
  EXPECT_EQ(r.out.find("svga_et4000 format"), std::string::npos);
}

TEST(Dos, HelpSaysWhichFormatToChooseWhere) {
  if (testing_dosbox::dosBuild().empty()) {
    GTEST_SKIP() << "TRELVAN_DOS_BUILD does not name the DOS build; scripts/check sets it";
  }
  DosCase help;
  help.name = "HELP";
  help.args = "/?";
  help.device = "NUL";
  const auto results = testing_dosbox::runUnderDosbox({help});
  ASSERT_EQ(results.size(), 1u);
  const std::string out = unixLines(results[0].out);
  EXPECT_EQ(results[0].status, "0");
  ASSERT_NE(out.find("ERRORLEVEL"), std::string::npos) << out;
  // Carried as it was made when the program was compiled, unwrapped.
  const std::string carried =
      text::rendered([](core::Sink& sink) { core::adviceLines(sink, core::Audience::Dos, ""); });
  EXPECT_NE(out.find("\n" + carried), std::string::npos) << out;
  EXPECT_NE(out.find("TRELVAN /F:n       converts to format n (1 to 8) without asking:\n"
                     "                   7 = SVGA 132 x 25 (mode 55h), 8 = SVGA 132 x 43 "
                     "(mode 54h)\n"
                     "TRELVAN /M:hh /R:n converts for text mode hh (14 to 7F) with n rows "
                     "(25-124)\n"),
            std::string::npos)
      << out;
}

}  // namespace
