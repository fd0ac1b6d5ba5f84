// The first track through the filter and the prescan's consumer in one pass of the event reader.
#include "cut/first_track.h"

#include <exception>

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

  bool at(int32_t time) {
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

// The prescan reads the chunk first and returns to its start: once its reading has left the
// window it began in, the copy reads the chunk again in windows counted from its start, and so
// do the tracks after it. The pass leaves the input's window where the copy would have left it,
// so that every later refill, and any offset an error names, is as it would have been.
bool read_first_track_once(run_context& run) {
  smf_input& in = run.in;
  copy_filter& f = run.filter;
  const smf_input::mark before = in.here();
  copy_filter fresh(f);  // the filter as the track finds it
  messages held;         // the filter's warnings, given once the chunk has been read
  f.report_to(held);
  try {
    if (!f.open_track(in)) {
      f.report_to(run.texts);
      return false;
    }
    first_track_prescan prescan{run.msg, run.tempo, run.bars};
    first_track_pass pass{prescan, f};
    read_events(in, run.msg, pass);
    f.end_track();
    if (in.here().base != before.base && !in.anchor_window(before.position)) premature_eof(in);
  } catch (...) {
    // Read as the prescan and then the copy would have read: a prescan error comes first, the
    // filter's error stands where the copy meets it.
    std::exception_ptr failure = std::current_exception();
    if (!in.return_to(before)) std::rethrow_exception(failure);
    run.tempo.reset_tempo_map();
    run.bars = bar_map(run.header.division);
    prescan_first_track(in, run.msg, run.tempo, run.bars);
    fresh.readtrack(in);
    std::rethrow_exception(failure);  // the same events end the same way
  }
  f.report_to(run.texts);
  run.texts.append(held);
  return true;
}

}  // namespace tracksnip
