// The split's pass over one track into its pieces.
#include "split/splitter.h"

#include "cut/copy.h"

namespace tracksnip {

splitter::splitter(const run_context& r, const piece_plan& p, smf_input& input, message_buffer& data)
    : run(r), plan(p), in(input), msg(data) {
  // The fork is made once and serves all tracks of this splitter, so split_selected_track resets
  // its state before each one.
  run.filter.fork_into(setup, setup_bounds, setup_track, unheard);
  setup->read_data_from(msg);
}

void splitter::split_track(int i, messages& report, piece_chunks& out) {
  texts = &report;
  chunks = &out;
  bool tempo_track = i == 0 && run.keeps_tempo_track();
  // Pieces forked during this track take over the channel choice, which is put back afterwards for
  // the tracks that follow.
  if (tempo_track) setup->select_channels(tempo_track_channels);
  split_selected_track(i, tempo_track || run.track_selected(i));
  if (tempo_track) setup->select_channels(run.channel_mask);
}

void splitter::split_selected_track(int i, bool written) {
  track_index = i;
  selected = written;
  unheard = messages{};
  next = 1;
  setup_bounds = interval{plan.bounds(1).start_tick, -1};
  setup->no_channel_message = true;
  setup->init_notechan();
  setup->report_to(*texts);
  note_boundaries();
  bool present = setup->open_track(in);
  if (!present) {
    missing.note(*texts, i);
    for (int64_t k = 1; selected && k <= plan.count; k++) chunks->append_missing(k);
  }
  if (present || i + 1 == run.header.ntrks) missing.say(*texts);
  if (!present) return;
  read_track(in, msg);
  end_pieces();
  setup->end_track();  // its set-up phase closes, as every track's does
  in.ignore_rest_of_track();
}

void splitter::note_boundaries() {
  reader_count = 0;
  if (setup_active()) readers[reader_count++] = &*setup;
  for (int j = 0; j < opened.size(); j++) readers[reader_count++] = &*opened[j].filter;
  next_mark = setup_active() ? setup_bounds.start_tick : beyond_every_tick;
  last_mark = opened.size() > 0 ? opened[0].filter->last_time() : beyond_every_tick;
}

bool splitter::boundary(tick_count time) {
  auto end = [&](open_piece& p) { end_piece(p); };
  opened.sweep([&](open_piece& p) { return p.filter->at(time); }, end);
  while (setup_active() && time >= setup_bounds.start_tick) {
    open_piece& p = begin_piece();
    if (p.filter->at(time))
      opened.add(p);
    else
      end(p);
  }
  note_boundaries();
  if (!setup_active()) return opened.size() > 0;  // past the last piece's end: the track is cut
  setup->at(time);
  return true;
}

open_piece& splitter::begin_piece() {
  open_piece& p = opened.free_slot();
  p.number = next++;
  p.bounds = plan.bounds(p.number);
  // As next has already moved on, the last piece finds the set-up inactive and reports to texts
  // itself.
  setup->fork_into(p.filter, p.bounds, p.track, setup_active() ? unheard : *texts);
  if (setup_active()) {
    setup_bounds.start_tick = plan.bounds(next).start_tick;
    setup->follow(setup_bounds);
  }
  return p;
}

void splitter::end_piece(open_piece& p) {
  p.filter->end_track();
  close_filtered_track(*p.filter, track_index, !run.opts.nofiller);
  // Splitters on several threads may set the same flag, but they store only true, so their order
  // does not matter.
  if (selected && p.filter->notes_written > 0) plan.sounding[p.number - 1].store(true, std::memory_order_relaxed);
  if (selected) chunks->append(p.number, p.track);
  p.filter.reset();
}

void splitter::end_pieces() {
  opened.end_all([&](open_piece& p) { end_piece(p); });
  while (setup_active()) end_piece(begin_piece());
}

}  // namespace tracksnip
