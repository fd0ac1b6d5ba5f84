// The options of a cut read from their names and texts, and checked together.
#include "api/given_options.h"

#include <algorithm>
#include <cstdio>

#include "api/option_values.h"
#include "common/text.h"

namespace tracksnip {

void option_reader::read_value(options& o, const std::string& name, const std::string& value) {
  const char* n = name.c_str();
  given_bounds& b = bounds;
  if (name == "-trks") {
    o.tracks = number_list(n, value);
  } else if (name == "-notrks") {
    o.exclude_tracks = number_list(n, value);
  } else if (name == "-chns") {
    o.channels = channel_list(n, value);
  } else if (name == "-nochns") {
    o.exclude_channels = channel_list(n, value);
  } else if (name == "-from" || name == "-to") {
    (name == "-from" ? b.from : b.to) = ticks(n, value);
  } else if (name == "-fromsec" || name == "-tosec") {
    (name == "-fromsec" ? b.fromsec : b.tosec) = seconds(n, value);
  } else if (name == "-frombeat" || name == "-tobeat") {
    (name == "-frombeat" ? b.frombeat : b.tobeat) = decimal(n, value);
  } else if (name == "-frombar" || name == "-tobar") {
    (name == "-frombar" ? b.frombar : b.tobar) = bar_position(n, value);
  } else if (name == "-frommarker" || name == "-tomarker") {
    (name == "-frommarker" ? b.frommarker : b.tomarker) = value;
  } else if (name == "-replace") {
    options::replace_request q;
    if (std::sscanf(value.c_str(), "%d,%d,%d", &q.trk, &q.loc, &q.val) != 3) refuse("-replace needs trk,loc,val");
    o.replace = q;
  } else if (name == "-every") {
    o.every = piece_length_value(value);
  } else if (name == "-hop") {
    o.hop = piece_length_value(value, name);
  } else if (name == "-maxpieces") {
    o.max_pieces = piece_count(n, value);
  } else {
    refuse("unknown option " + shown_in_message(name));
  }
  given.push_back(name);
}

std::optional<bound> option_reader::resolve(bool start) const {
  const auto& sec = start ? bounds.fromsec : bounds.tosec;
  const auto& beat = start ? bounds.frombeat : bounds.tobeat;
  const auto& tick = start ? bounds.from : bounds.to;
  const auto& bar = start ? bounds.frombar : bounds.tobar;
  const auto& mark = start ? bounds.frommarker : bounds.tomarker;
  if (bar) return bound{*bar};
  if (mark) return bound{bound::marker_name{*mark}};
  if (sec) return bound{*sec};
  if (beat) return bound{bound::beats{*beat}};
  if (tick) return bound{bound::ticks{*tick}};
  return std::nullopt;
}

// Two options for one end would leave a guess at which one is meant (the same option again just
// wins, as any option does).
void option_reader::check_one_bound(const char* const (&names)[5]) const {
  std::vector<std::string> used;
  for (const std::string& g : given)
    for (const char* n : names)
      if (g == n && std::find(used.begin(), used.end(), g) == used.end()) used.push_back(g);
  if (used.size() > 1)
    refuse(std::string("give one ") + (names[0][1] == 'f' ? "start" : "end") + " bound, not both " + used[0] + " and " +
           used[1]);
}

void option_reader::finish(options& o) const {
  if (o.hop && !o.every) refuse("-hop goes with -every");
  static const char* const starts[5] = {"-from", "-fromsec", "-frombeat", "-frombar", "-frommarker"};
  static const char* const ends[5] = {"-to", "-tosec", "-tobeat", "-tobar", "-tomarker"};
  check_one_bound(starts);
  check_one_bound(ends);
  o.start = resolve(true);
  o.end = resolve(false);
}

std::optional<options> read_options(const std::vector<given_option>& given, std::string& error) {
  options o;
  option_reader reader;
  try {
    for (const given_option& g : given) reader.read_value(o, g.name, g.value);
    reader.finish(o);
  } catch (const bad_value& bad) {
    error = bad.text;
    return std::nullopt;
  }
  return o;
}

}  // namespace tracksnip
