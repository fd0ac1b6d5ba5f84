// The first track through the filter and the prescan's consumer in one pass of the event reader.
#include "cut/first_track.h"

#include "cut/copy.h"
#include "filter/channel.h"
#include "smf/event.h"
#include "tempo/prescan.h"

namespace tracksnip {

namespace {

// Each event goes to the prescan's consumer, then to the filter; neither stops the reading,
// since the filter has no end bound here. The pass notes whether the filter raised the error that
// ended the reading, as the prescan's consumer raises none.
struct first_track_pass {
  first_track_prescan& prescan;
  copy_filter& filter;
  bool filter_failed = false;

  template <class Handle>
  [[gnu::always_inline]] void to_filter(Handle handle) {
    try {
      handle();
    } catch (...) {
      filter_failed = true;
      throw;
    }
  }
  bool at(int32_t time) {
    prescan.at(time);
    to_filter([&] { filter.at(time); });
    return true;
  }
  [[gnu::always_inline]] void chanmessage(int status, int c1, int c2) {
    to_filter([&] { filter.chanmessage(status, c1, c2); });
  }
  void metaevent(int type) {
    prescan.metaevent(type);
    to_filter([&] { filter.metaevent(type); });
  }
  void sysex() {
    to_filter([&] { filter.sysex(); });
  }
};

}  // namespace

bool reads_first_track_once(const run_context& run) {
  return run.header.ntrks > 0 && run.bounds.end_tick < 0 && !bounds_need_reading(run.opts) &&
         !copies_verbatim(run.bounds, run.chnflag, false);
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
  first_track_prescan prescan{run.msg, run.tempo, run.bars};
  first_track_pass pass{prescan, f};
  try {
    if (!f.open_track(in)) {
      f.report_to(run.texts);
      return false;
    }
    read_events(in, run.msg, pass);
    pass.to_filter([&] { f.end_track(); });
  } catch (...) {
    f.report_to(run.texts);
    if (pass.filter_failed) run.texts.append(held);
    throw;
  }
  f.report_to(run.texts);
  run.texts.append(held);
  return true;
}

}  // namespace tracksnip
