// Options are exact words found anywhere in argv; the last occurrence wins, and an option's
// value is the argument right after it. An option standing last has no value and counts as absent.
#include "cli/options.h"

#include <cstdio>
#include <string>

#include "common/run_end.h"
#include "common/state.h"

static const char version_text[] = "1.10 September 22 2006";

int getarg(const char* name, int argc, char** argv) {
  int found = -1;
  for (int k = 1; k <= argc; k++)
    if (std::string(argv[k - 1]) == name) found = k;
  return found;
}

static bool present(const char* name, const char* alias, int argc, char** argv) {
  return getarg(name, argc, argv) >= 0 || (alias && getarg(alias, argc, argv) >= 0);
}

static const char* value_of(const char* name, int argc, char** argv) {
  int k = getarg(name, argc, argv);
  return k >= 0 && k < argc ? argv[k] : nullptr;
}

static std::string usage_text() {
  char head[64];
  std::snprintf(head, sizeof head, "tracksnip version %s\n\n", version_text);
  return std::string(head) +
         "tracksnip copies selected tracks, channels, time \n"
         "interval of the input midi file to the output file.\n\n"
         "usage:\ntracksnip <options> input.mid output.mid\n\n"
         "options:\n"
         "-ver  version information\n"
         "-trks n1,n2,..(starting from 1)\n"
         "-chns n1,n2,..(starting from 1)\n"
         "-from n (in midi ticks)\n"
         "-to n   (in midi ticks)\n"
         "-fromsec %f (in seconds)\n"
         "-tosec %f (in seconds)\n"
         "-frombeat %f\n"
         "-tobeat %f\n"
         "-replace trk,loc,val\n";
}

// Scans up to twelve comma-separated integers; returns how many were read.
static int scan_list(const char* text, int v[12]) {
  int n = std::sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3],
                      &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
  return n > 0 ? n : 0;
}

// A list selects entries 1..size (counted from 1); other numbers select nothing.
static int read_selection(const char* text, int* table, int size) {
  int v[12];
  int n = scan_list(text, v);
  if (n == 0) return 0;
  for (int i = 0; i < size; i++) table[i] = 0;
  for (int i = 0; i < n; i++)
    if (v[i] >= 1 && v[i] <= size) table[v[i] - 1] = 1;
  return n;
}

// A bound in seconds or beats: its value, if it scans, goes to target; flag is set either way.
static void read_real(const char* name, float& target, int& flag, int argc, char** argv) {
  if (const char* v = value_of(name, argc, argv)) {
    std::sscanf(v, "%f", &target);
    flag = 1;
  }
}

command_line read_options(int argc, char** argv) {
  if (present("-ver", "--version", argc, argv))
    throw run_end{0, std::string(version_text) + "\n", false};
  if (present("-h", "--help", argc, argv) || argc < 3) throw run_end{1, usage_text(), false};

  command_line cl;
  if (const char* v = value_of("-trks", argc, argv)) {
    cl.list_count = read_selection(v, tocopy, 32);
    if (cl.list_count > 0) trkflag = 1;
  }
  if (const char* v = value_of("-chns", argc, argv))
    if (read_selection(v, ctocopy, 16) > 0) chnflag = 1;
  if (const char* v = value_of("-from", argc, argv)) std::sscanf(v, "%d", &start_tick);
  if (const char* v = value_of("-to", argc, argv)) std::sscanf(v, "%d", &end_tick);
  read_real("-fromsec", start_seconds, use_seconds, argc, argv);
  read_real("-tosec", end_seconds, use_seconds, argc, argv);
  read_real("-frombeat", start_beats, use_beats, argc, argv);
  read_real("-tobeat", end_beats, use_beats, argc, argv);
  if (const char* v = value_of("-replace", argc, argv)) {
    replace_request& r = cl.replace;
    if (std::sscanf(v, "%d,%d,%d", &r.trk, &r.loc, &r.val) != 3)
      throw run_end{1, "Error: -replace needs trk,loc,val\n", true};
    r.wanted = true;
  }
  cl.input = argv[argc - 2];
  cl.output = argv[argc - 1];
  return cl;
}
