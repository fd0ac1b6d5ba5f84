// The first track through the filter and the prescan's consumer in one pass of the event reader.
#include "cut/first_track.h"

#include "cut/copy.h"
#include "filter/channel.h"
#include "smf/event.h"
#include "tempo/prescan.h"

namespace tracksnip {

namespace {

// Each event goes to the prescan's consumer, then to the filter; neither stops the reading,
// since the filter has no end bound here.
struct first_track_pass {
  first_track_prescan& prescan;
  copy_filter& filter;

  bool at(tick_count time) {
    prescan.at(time);
    filter.at(time);
    return true;
  }
  [[gnu::always_inline]] void chanmessage(int status, int c1, int c2) { filter.chanmessage(status, c1, c2); }
  void metaevent(int type) {
    prescan.metaevent(type);
    filter.metaevent(type);
  }
  void sysex() { filter.sysex(); }
};

}  // namespace

bool reads_first_track_once(const run_context& run) {
  return run.header.ntrks > 0 && run.bounds.end_tick < 0 && !run.plan.prescan && !run.plan.verbatim(run.bounds);
}

// The filter's warnings are held until the chunk has been read, where readtrack after the
// prescan would give them; an error ends the one reading where it is met. The filter's error
// comes after its warnings from the events before it; an error of the reader, which the prescan
// would have met before the filter read the track, comes without them.
bool read_first_track_once(run_context& run) {
  smf_input& in = run.in;
  copy_filter& f = run.filter;
  messages held;
  f.report_to(held);
  bool filter_failed = false;  // the prescan's consumer raises no error: a handler's is the filter's
  try {
    if (!f.open_track(in)) {
      f.report_to(run.texts);
      return false;
    }
    first_track_prescan prescan{run.msg, run.tempo, run.bars};
    first_track_pass pass{prescan, f};
    event_place place;
    try {
      read_event_loop(in, run.msg, pass, place);
    } catch (run_failure& failure) {
      filter_failed = name_event(failure, in, place);
      throw;
    }
    filter_failed = true;
    f.end_track();
  } catch (...) {
    f.report_to(run.texts);
    if (filter_failed) run.texts.append(held);
    throw;
  }
  f.report_to(run.texts);
  run.texts.append(held);
  return true;
}

}  // namespace tracksnip
