// The run sequence.
#include "cli/run.h"

#include <cstdio>

#include "cli/copy.h"
#include "cli/files.h"
#include "cli/options.h"
#include "cli/replace.h"
#include "common/run_end.h"
#include "common/state.h"
#include "smf/input.h"
#include "smf/output.h"
#include "smf/trackbuf.h"
#include "tempo/tempo_map.h"
#include "tempo/window.h"

// The header counts exactly the chunks that follow: the selected tracks the input declares.
static int copy_track_count() {
  if (!trkflag) return ntrks;
  int count = 0;
  for (int i = 0; i < 32 && i < ntrks; i++) count += tocopy[i] != 0;
  return count;
}

static void run(int argc, char** argv) {
  command_line cl = read_options(argc, argv);
  open_input(cl.input);
  open_output(cl.output);
  readheader();
  if (use_beats) convert_beat_bounds();
  const replace_request& r = cl.replace;
  if (r.wanted) {
    int n = cl.list_count > 0 ? cl.list_count : ntrks;
    mf_write_header_chunk(format, n, division);
    reset_tempo_map();
    replace_byte_in_file(r.trk, r.loc, r.val, fp, n);
  } else {
    mf_write_header_chunk(format, copy_track_count(), division);
    mfwrite(ntrks, fp);
  }
  free_trackdata();
  close_input();
  commit_output(cl.output);
  report_duration();
}

int tracksnip_main(int argc, char** argv) {
  reset_run_state();
  try {
    run(argc, argv);
    std::fflush(msg_out);
    return 0;
  } catch (const run_end& end) {
    discard_output();
    close_input();
    std::fflush(stdout);
    std::fputs(end.message.c_str(), end.on_error_stream ? stderr : msg_out);
    std::fflush(end.on_error_stream ? stderr : msg_out);
    return end.status;
  }
}
