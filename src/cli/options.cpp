// Options are exact words found anywhere in argv; the last occurrence wins, and an option's
// value is the argument right after it. An option standing last has no value and counts as absent.
// The last two arguments are the input and the output; with -list, the last is the input.
#include "cli/options.h"

#include <cstdio>
#include <string>

namespace tracksnip {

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
  return std::string("tracksnip version ") + version_text +
         "\n\n"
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
         "-replace trk,loc,val\n"
         "-list  list what the file (or the cut) holds\n"
         "-json  with -list: as JSON\n";
}

// Up to twelve comma-separated integers, as many as scan.
static std::vector<int> scan_list(const char* text) {
  int v[12];
  int n = std::sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3],
                      &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
  return std::vector<int>(v, v + (n > 0 ? n : 0));
}

// A bound in seconds or beats: its value, if it scans, goes to target; flag is set either way.
static void read_real(const char* name, float& target, bool& flag, int argc, char** argv) {
  if (const char* v = value_of(name, argc, argv)) {
    std::sscanf(v, "%f", &target);
    flag = true;
  }
}

parse_result parse_command_line(int argc, char** argv) {
  parse_result r;
  if (present("-ver", "--version", argc, argv)) {
    r.out_text = std::string(version_text) + "\n";
    return r;
  }
  if (present("-h", "--help", argc, argv) || argc < 3) {
    r.status = 1;
    r.out_text = usage_text();
    return r;
  }
  options& o = r.opts;
  if (const char* v = value_of("-trks", argc, argv)) o.tracks = scan_list(v);
  if (const char* v = value_of("-chns", argc, argv)) o.channels = scan_list(v);
  if (const char* v = value_of("-from", argc, argv)) std::sscanf(v, "%d", &o.start_tick);
  if (const char* v = value_of("-to", argc, argv)) std::sscanf(v, "%d", &o.end_tick);
  read_real("-fromsec", o.start_seconds, o.use_seconds, argc, argv);
  read_real("-tosec", o.end_seconds, o.use_seconds, argc, argv);
  read_real("-frombeat", o.start_beats, o.use_beats, argc, argv);
  read_real("-tobeat", o.end_beats, o.use_beats, argc, argv);
  if (const char* v = value_of("-replace", argc, argv)) {
    options::replace_request q;
    if (std::sscanf(v, "%d,%d,%d", &q.trk, &q.loc, &q.val) != 3) {
      r.status = 1;
      r.err_text = "Error: -replace needs trk,loc,val\n";
      return r;
    }
    o.replace = q;
  }
  o.list = present("-list", nullptr, argc, argv);
  o.json = present("-json", nullptr, argc, argv);
  if (o.list) {
    r.input = argv[argc - 1];
  } else {
    r.input = argv[argc - 2];
    r.output = argv[argc - 1];
  }
  r.proceed = true;
  return r;
}

}  // namespace tracksnip
