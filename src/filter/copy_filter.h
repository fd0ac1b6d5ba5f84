// The copy filter: the consumer of the event reader that decides which events of a track are
// copied, re-times them onto the output's clock, tracks sounding notes and encodes every
// output event into the track buffer. One filter serves all tracks of a run; a split into pieces
// forks it, since a copy of its state goes on as a filter for a later interval would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/interval.h"
#include "common/messages.h"
#include "filter/chase.h"
#include "filter/note_table.h"
#include "filter/setup_events.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "smf/trackbuf.h"

namespace tracksnip {

class copy_filter {
 public:
  copy_filter(const interval& run_bounds, const std::array<bool, 16>& run_channels, track_buffer& out,
              message_buffer& event_data, messages& run_texts)
      : bounds(&run_bounds), channel_mask(&run_channels), track(&out), msg(&event_data), texts(&run_texts) {}

  // The filter reads its bounds and channels when a track opens and when it follows another
  // interval (they may still be unset when it is made); the per-event handlers use what it
  // read then.
  // The channels copied from now on (the selection of the run, or another for one track).
  void select_channels(const std::array<bool, 16>& channels) { channel_mask = &channels; }
  // Where the filter's warnings go from now on.
  void report_to(messages& report) { texts = &report; }
  // Where the event reader that feeds the filter puts an event's data, from now on.
  void read_data_from(message_buffer& event_data) { msg = &event_data; }
  // The track buffer the filter writes its tracks into from now on.
  void write_to(track_buffer& out) { track = &out; }

  // Reads the next track chunk through the filter into a fresh track buffer, stopping at the
  // first event after end_tick (flag_metaeot then tells so). Returns max_currtime after raising
  // it to the time reached, or -1 when the input ended before the chunk's tag (nothing is
  // touched then).
  tick_count readtrack(smf_input& in);
  // readtrack in two halves around the event reader, for a consumer that hands the events on:
  // open_track opens the chunk and starts the track (false as readtrack's -1), end_track
  // records where the reading stopped.
  bool open_track(smf_input& in);
  void end_track();

  // The filter goes on for another interval: b from now on, with the clocks that follow the
  // bounds set as a track's start sets them. Right while every event read so far lies before
  // b's start: the filter is then the one that had read them with b.
  void follow(const interval& b);
  // Puts into slot a copy of the whole state (sounding notes, clocks, channels, every setting)
  // that follows b, writes into out, which receives a copy of what this filter has written, and
  // reports to report: the filter a run with bounds b has after the same events, all before b's
  // start. The copy is made in place, since the state is large.
  void fork_into(std::optional<copy_filter>& slot, const interval& b, track_buffer& out, messages& report) const;

  // The event reader's consumer interface. The per-event handlers (channel.h, retime.h) are
  // always inlined, so that each event loop that calls them, the copy's and the split's, has
  // its own code for them and neither gets in the way of the other's optimisation.
  bool at(tick_count time) {
    Mf_currtime = time;
    if (!in_stretch(time, watch_low, watch_count)) [[unlikely]]
      return pass_watched_time();
    return true;
  }
  // The latest time at which at() still goes on.
  tick_count last_time() const { return last_tick; }

  // The quick channel handlers serve the times of the watched stretch (see watch_times()), at
  // which at() only notes the time: those before the interval's start, or inside the interval.
  enum class handlers { general, before, inside };
  handlers quick_handlers() const { return quick; }
  // The watched stretch from low to high; high is below low when every time is watched.
  tick_count watched_low() const { return watch_low; }
  tick_count watched_high() const { return watch_low + static_cast<tick_count>(watch_count) - 1; }
  // chanmessage for a time the quick handlers of either kind serve, and its decisions.
  [[gnu::always_inline]] void before_message(unsigned status, unsigned c1, unsigned c2);
  [[gnu::always_inline]] void inside_message(unsigned status, unsigned c1, unsigned c2);
  // inside_message without the note table, for a filter whose notes another one marks alike.
  [[gnu::always_inline]] void inside_unmarked(unsigned status, unsigned c1, unsigned c2);
  // With this filter inside its interval and lead before its start, both with their quick
  // handlers, every event marks the notes of the two alike when they copy the same channels:
  // then true when the same notes sound in both.
  bool notes_follow(const copy_filter& lead) const {
    return lead.before_bits == channel_bits && notechan.same_notes(lead.notechan);
  }
  [[gnu::always_inline]] void chanmessage(int status, int c1, int c2);
  void metaevent(int type);
  void sysex();

  // Closing a track.
  void init_notechan();
  // Writes a note-off (velocity 0) for every sounding note, channel 0 note 0 first, at the
  // interval's end for a track cut there, else at the track's last time.
  void turn_off_all_playing_notes();
  // The filler note pair: a silent note on channel 16 that gives a track a channel message.
  void write_filler_pair();
  // At the interval's end bound, each pedal the output holds down is let up (set to 0): the
  // sustain, sostenuto and soft pedals in that order, each for the channels in order.
  void lift_pedals();
  // The end-of-track event: at the interval's end bound; without one, where the input's own
  // stood (at the start at the earliest), or 10 ticks after the last event written for a track
  // without one.
  void copy_metaeot();

  // True when the current event lies before the interval, or beyond its end.
  bool cut_beginning() const { return Mf_currtime < track_bounds.start_tick; }
  bool cut_ending() const { return track_bounds.end_tick > 0 && Mf_currtime > track_bounds.end_tick; }
  // True at the interval's end bound, where nothing may start.
  bool at_end_bound() const { return track_bounds.end_tick > 0 && Mf_currtime == track_bounds.end_tick; }

  tick_count Mf_currtime = 0;      // absolute time of the input event being handled
  tick_count Mf_currcopytime = 0;  // input time up to which the output track has been written
  tick_count max_currtime = 0;     // latest time reached by any parsed track
  bool no_channel_message = true;  // no channel message of this track at or after start_tick
  bool flag_metaeot = false;       // this track was cut at the interval's end
  bool input_ended = false;        // the track's own end-of-track event was read, at input_end
  int64_t notes_written = 0;       // the note-ons with a velocity written into this track
  tick_count input_end = 0;
  bool chase = false;     // -chase: what still holds at the start is carried to it
  bool restrike = false;  // -restrike: the notes sounding at the start are struck again

  // Re-timing and the general writers.
  [[gnu::always_inline]] uint32_t delta_to(tick_count now);
  [[gnu::always_inline]] uint32_t delta_step();
  // A gap longer than the largest delta time is bridged by empty text events, each at most that
  // far from the one before; the delta left to the next event is returned.
  [[gnu::cold, gnu::noinline]] uint32_t bridge_gap(tick_count gap);
  [[gnu::always_inline]] void mf_write_midi_event(unsigned kind, int channel, const unsigned char* data, int size);
  void mf_write_meta_event(int type, const unsigned char* data, size_t size);
  [[gnu::always_inline]] void write2(unsigned kind, int channel, int c1, int c2);
  [[gnu::always_inline]] void write1(unsigned kind, int channel, int c1);

  // The channel handlers.
  [[gnu::always_inline]] void copy_noteoff(int channel, int note, int velocity);
  [[gnu::always_inline]] void copy_noteon(int channel, int note, int velocity);
  [[gnu::always_inline]] void copy_pressure(int channel, int note, int pressure);
  [[gnu::always_inline]] void copy_parameter(int channel, int controller, int value);
  [[gnu::always_inline]] void copy_program(int channel, int program);
  [[gnu::always_inline]] void copy_chanpressure(int channel, int pressure);
  [[gnu::always_inline]] void copy_pitchbend(int channel, int c1, int c2);
  [[gnu::always_inline]] void open_note(int channel, int note, int velocity);
  [[gnu::always_inline]] void close_note(int channel, int note);
  // The quick handlers, for a track whose set-up phase is closed, at times from 0 on away from
  // the interval's end bound: they make the decisions of the channel handlers above, which hold
  // for every event before the interval's start (keep_before) or inside it (copy_inside), once.
  [[gnu::always_inline]] void keep_before(unsigned status, unsigned c1, unsigned c2);
  [[gnu::always_inline]] void copy_inside(unsigned status, unsigned c1, unsigned c2);
  // A note-on, note-off or controller change in the note table, without a branch on the kind of
  // message: any other message marks one of the table's spare entries.
  [[gnu::always_inline]] void mark_note(unsigned status, unsigned c1, unsigned c2);
  // A channel message inside the interval, its data bytes as they came.
  [[gnu::always_inline]] void write_inside(tick_count now, unsigned status, unsigned c1, unsigned c2);
  // The note's index in the table, or -1 (reported) for a note number it has no entry for.
  [[gnu::always_inline]] int note_entry(int channel, int note);
  [[gnu::cold]] void illegal_note(int channel, int note);

  // The interval's start in a track that begins before it, with -chase or -restrike. Before
  // the start the set-up is written and chased; at the first event at or after it the notes
  // held across it are struck again; at the first event past it (or at the track's end) the
  // set-up events that no longer hold are taken out of the track buffer.
  enum class setup_phase { closed, before_start, at_start };
  void open_setup();
  void pass_start();
  void reach_start();
  void close_setup();
  bool chasing() const { return chase && phase == setup_phase::before_start; }
  // Writes a controller, bend or key pressure from before the start and keeps its place.
  setup_events::id write_chased(unsigned kind, int channel, int c1, int c2);
  // An event at the start of a note held across it ends the held note, and withdraws its
  // re-strike. True when the note had been struck again: a note-off then is not written.
  bool end_held_note(int channel, int note);

  // The meta and system-exclusive writers.
  void mf_write_tempo(int tempo);
  void copy_metaseqnum(int number);
  void copy_timesig(int nn, int dd, int cc, int bb);
  void copy_keysig(int sf, int mi);
  void copy_smpte_offset();
  void copy_sysex(size_t length, const unsigned char* data);

 private:
  // Where the output clock starts and how far the parser reads, as a track's start sets them;
  // the copies of the bounds and the channels that the per-event handlers read.
  void start_clocks();
  // The stretch of times around Mf_currtime over which at() has nothing to do but note the time:
  // the set-up phase does not move, the reading goes on, and the channel handlers decide alike,
  // so that a quick case of them may stand in (see chanmessage). Every event is watched past
  // the last tick read and at the end bound.
  void watch_times();
  // at() for an event outside the watched stretch.
  bool pass_watched_time();
  static uint32_t copied_channel_bits(const std::array<bool, 16>& channels) {
    uint32_t bits = 0;
    for (size_t c = 0; c < channels.size(); c++) bits |= static_cast<uint32_t>(channels[c]) << c;
    return bits;
  }

  const interval* bounds;
  const std::array<bool, 16>* channel_mask;  // channel c (from 0) is copied
  // The bounds and channels as a track's start (or follow) reads them from the above: what the
  // filter works with while it reads the track.
  interval track_bounds;
  uint32_t channel_bits = 0;  // bit c: channel c is copied
  // The watched stretch (see watch_times()): watch_count times from watch_low on; a count of 0
  // watches every time.
  tick_count watch_low = 0;
  uint64_t watch_count = 0;
  handlers quick = handlers::general;  // which channel handlers serve the watched stretch
  uint32_t before_bits = 0;            // channel_bits while the quick handlers are the before ones, else 0
  track_buffer* track;
  message_buffer* msg;       // the data of the meta or system-exclusive event being handled
  tick_count last_tick = 0;  // the latest time the parser reads on to: end_tick, or beyond_every_tick
  // No event at or after the interval's start has been read yet: the controllers marked so far
  // were written only where -chase carried them.
  bool ahead_of_start = false;
  messages* texts;

 public:
  note_table notechan;
  setup_phase phase = setup_phase::closed;

 private:
  // What -chase and -restrike keep between the set-up and the start. It is made when a track
  // first opens the set-up phase, so that a run without them, and each piece a split forks,
  // carries none of it; a copy of the filter copies it.
  struct start_state {
    note_table held;                                            // the notes held across the start and not ended at it
    std::array<setup_events::id, note_table::size> restruck{};  // each held note's re-strike
    setup_events setup;
    chase_table chased;
  };
  class start_box {
   public:
    start_box() = default;
    start_box(const start_box& other) : state(other.state ? std::make_unique<start_state>(*other.state) : nullptr) {}
    start_box& operator=(const start_box&) = delete;
    void make() {
      if (!state) state = std::make_unique<start_state>();
    }
    start_state* operator->() const { return state.get(); }

   private:
    std::unique_ptr<start_state> state;
  };
  start_box start;  // set while the phase is open, and after
};

[[noreturn, gnu::cold]] void channel_out_of_range();

}  // namespace tracksnip
