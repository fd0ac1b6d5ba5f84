// A batch's texts (the progress line, the summary line, the report's lines) and its
// runs on threads, through the library and the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch/report.h"
#include "batch/screen.h"
#include "helpers.h"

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
  EXPECT_EQ(summary_line(b), "3 files: 1 written, 2 failed, 1 warned\n");
  b.files.resize(1);
  b.files[0].warnings.clear();
  EXPECT_EQ(summary_line(b), "1 file: 1 written, 0 failed\n");
}

// A folder of songs, good and broken in turn, cut on threads: every input once, in input order,
// each output the single cut's bytes, through the library and through the command line (whose
// batch watches for signals on its own thread).
TEST(Batch, EveryInputOnThreadsInInputOrder) {
  bytes song = smf(1, 96, {from_hex("00 90 3C 40 60 80 3C 00 00 99 24 40 60 89 24 00 00 FF 2F 00")});
  temp_file first(song, "00.mid");
  std::vector<std::string> names;
  for (int k = 0; k < 12; k++) {
    std::string name = first.dir + "/" + (k < 10 ? "0" : "") + std::to_string(k) + ".mid";
    bytes data = k % 3 == 2 ? bytes(song.begin(), song.begin() + 30) : song;
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    names.push_back(name);
  }
  options opts;
  opts.channels = {10};
  result single = cut(opts, song);
  ASSERT_EQ(single.status, 0);
  std::string outdir = first.dir + "/out";
  batch_result b = cut_files(opts, {first.dir}, outdir, 4);
  ASSERT_FALSE(b.error);
  EXPECT_EQ(b.status, 1);
  ASSERT_EQ(b.files.size(), names.size());
  for (size_t k = 0; k < names.size(); k++) {
    EXPECT_EQ(b.files[k].input, names[k]);
    EXPECT_EQ(b.files[k].written, k % 3 != 2) << k;
    EXPECT_EQ(std::filesystem::exists(b.files[k].output), k % 3 != 2) << k;
    if (b.files[k].written) {
      EXPECT_EQ(read_file(b.files[k].output), single.bytes) << k;
    }
  }
  std::filesystem::remove_all(outdir);
  run_result r = run_args({"tracksnip", "-chns", "10", "-j", "3", "-outdir", outdir, first.dir});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("12 files: 8 written, 4 failed\n"), std::string::npos) << r.err;
  for (const file_result& f : b.files) {
    EXPECT_EQ(std::filesystem::exists(f.output), f.written) << f.output;
  }
}
