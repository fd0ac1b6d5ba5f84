// libFuzzer target: one whole tracksnip run in-process. The first two bytes choose options
// from a table (both are used, so options combine); the rest is the input file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/run.h"

static const std::vector<std::vector<std::string>> option_table = {
    {},
    {"-trks", "1,3"},
    {"-trks", "2"},
    {"-chns", "1,10"},
    {"-from", "480"},
    {"-from", "1"},
    {"-to", "960"},
    {"-from", "0", "-to", "0"},
    {"-fromsec", "0.5"},
    {"-tosec", "1.5"},
    {"-frombeat", "1"},
    {"-tobeat", "4"},
    {"-replace", "0,3,144"},
    {"-replace", "1,0,0"},
    {"-from", "-5", "-to", "100000"},
    {"-chns", "17", "-from", "2147483647"},
};

static std::string work_dir;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/tracksnip-fuzz-XXXXXX";
  work_dir = mkdtemp(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string in = work_dir + "/in.mid", out = work_dir + "/out.mid";
  FILE* f = std::fopen(in.c_str(), "wb");
  std::fwrite(data + 2, 1, size - 2, f);
  std::fclose(f);

  std::vector<std::string> args{"tracksnip"};
  for (int pick : {data[0], data[1]})
    for (const std::string& o : option_table[pick % option_table.size()]) args.push_back(o);
  args.push_back(in);
  args.push_back(out);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  tracksnip_main(static_cast<int>(argv.size()), argv.data());
  return 0;
}
