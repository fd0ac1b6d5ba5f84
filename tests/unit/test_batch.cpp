// A batch's texts: the progress line, the summary line, the report's and catalog's lines.
#include <gtest/gtest.h>

#include "batch/report.h"
#include "batch/screen.h"

using namespace tracksnip;

TEST(Batch, ProgressLine) {
  struct {
    size_t done, failed, total;
    double elapsed;
    const char* line;
  } cases[] = {
      {0, 0, 8460, 0.0, "0 of 8460 files, 0 failed"},  // no rate before the first file
      {120, 2, 8460, 0.25, "120 of 8460 files, 2 failed, 480 files/s, 0:18 left"},
      {10, 0, 100000, 1.0, "10 of 100000 files, 0 failed, 10 files/s, 2:46:39 left"},
      {5, 5, 5, 2.0, "5 of 5 files, 5 failed, 3 files/s, 0:00 left"},
  };
  for (const auto& c : cases) EXPECT_EQ(progress_text(c.done, c.failed, c.total, c.elapsed), c.line);
}

TEST(Batch, ReportAndSummaryLines) {
  batch_result b;
  b.files.push_back({"songs/a.mid", "out/a.mid", true, 12.5, {"warning: the cut holds no note"}, std::nullopt});
  b.files.push_back({"songs/b.mid", "out/b.mid", false, 0.0, {}, run_error{"premature EOF", 2, 67, ""}});
  b.files.push_back({"songs/c.mid", "out/c.mid", false, 0.0, {}, run_error{"cannot open input file", 0, {}, ""}});
  EXPECT_EQ(report_line(b.files[0]),
            "{\"input\": \"songs/a.mid\", \"output\": \"out/a.mid\", \"status\": \"written\", \"seconds\": 12.5, "
            "\"warnings\": [\"warning: the cut holds no note\"], \"error\": null}\n");
  EXPECT_EQ(report_line(b.files[1]),
            "{\"input\": \"songs/b.mid\", \"output\": \"out/b.mid\", \"status\": \"failed\", \"seconds\": null, "
            "\"warnings\": [], \"error\": {\"message\": \"premature EOF\", \"track\": 2, \"offset\": 67}}\n");
  EXPECT_EQ(unlisted_line("songs/c.mid", *b.files[2].error),
            "{\"file\": \"songs/c.mid\", \"error\": {\"message\": \"cannot open input file\", \"track\": null, "
            "\"offset\": null}}\n");
  EXPECT_EQ(summary_line(b), "3 files: 1 written, 2 failed, 1 warned\n");
  b.files.resize(1);
  b.files[0].warnings.clear();
  EXPECT_EQ(summary_line(b), "1 file: 1 written, 0 failed\n");
}
