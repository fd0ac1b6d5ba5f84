// Bounds in bars and at markers. They need the whole file surveyed first (its length and the
// markers of every track), so they are turned into ticks once the first track's maps are read.
#include "cut/bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "cut/survey.h"

namespace tracksnip {

static bool same_ignoring_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The markers named name, in time order: those whose text is name, or else those whose text is
// name but for the case of its letters.
static std::vector<const marker*> named(const file_survey& survey, std::string_view name) {
  std::vector<const marker*> exact, any_case;
  for (const marker& m : survey.markers) {
    if (m.text == name) exact.push_back(&m);
    if (same_ignoring_case(m.text, name)) any_case.push_back(&m);
  }
  return exact.empty() ? any_case : exact;
}

// The markers as the error lists them: each text once, in time order, with its count where
// repeated, the first 20 texts of them and how many more there are.
static std::string marker_list(const file_survey& survey) {
  constexpr size_t shown_texts = 20;
  std::vector<std::string_view> order;
  std::unordered_map<std::string_view, int> counts;
  for (const marker& m : survey.markers)
    if (counts[m.text]++ == 0) order.push_back(m.text);
  std::string list;
  for (size_t i = 0; i < order.size() && i < shown_texts; i++) {
    int count = counts[order[i]];
    list += (list.empty() ? "\"" : ", \"") + shown_in_message(order[i]) + "\"" +
            (count > 1 ? " (" + std::to_string(count) + " times)" : "");
  }
  if (order.size() > shown_texts) list += " and " + std::to_string(order.size() - shown_texts) + " more";
  return list;
}

// The tick of the marker a bound names: the earliest with this text (a tie goes to the lower
// track), or NAME#N for the N-th of those named NAME; a text that itself ends in #N is looked
// for as it stands first.
static tick_count marker_tick(const file_survey& survey, const std::string& name) {
  if (std::vector<const marker*> found = named(survey, name); !found.empty()) return found.front()->tick;
  size_t hash = name.rfind('#');
  if (hash != std::string::npos && hash + 1 < name.size() &&
      name.find_first_not_of("0123456789", hash + 1) == std::string::npos && name.size() - hash <= 10) {
    std::vector<const marker*> found = named(survey, std::string_view(name).substr(0, hash));
    size_t n = std::stoul(name.substr(hash + 1));
    if (n >= 1 && n <= found.size()) return found[n - 1]->tick;
  }
  std::string known = marker_list(survey);
  fatal("no marker \"" + shown_in_message(name) + "\" in the file (" +
        (known.empty() ? "it has none" : "markers: " + known) + ")");
}

// The tick where a bar bound lies: a beat of a bar, or for a whole bar at the end the start of
// the next one, so that -tobar 16 holds bar 16. A fraction of a tick is dropped.
static tick_count bar_tick(const bar_map& bars, const bound::bar& b, bool end, int64_t bars_in_file) {
  if (b.number > bars_in_file) {
    char text[64];
    std::snprintf(text, sizeof text, "the file has only %lld bars", static_cast<long long>(bars_in_file));
    fatal(text);
  }
  double tick = b.beat > 0 ? bars.tick_of(b.number, b.beat) : bars.tick_of(end ? b.number + 1 : b.number);
  return static_cast<tick_count>(std::clamp(std::floor(tick), 0.0, 2147483647.0));
}

void convert_musical_bounds(run_context& run) {
  if (!run.plan.survey) return;
  const auto* start_bar = bound_as<bound::bar>(run.opts.start);
  const auto* end_bar = bound_as<bound::bar>(run.opts.end);
  const auto* start_marker = bound_as<bound::marker_name>(run.opts.start);
  const auto* end_marker = bound_as<bound::marker_name>(run.opts.end);
  bool in_bars = start_bar || end_bar;
  if (in_bars && !run.bars.has_bars()) fatal("bar positions need a division in ticks per quarter note");
  file_survey survey = survey_tracks(run.in, run.msg, run.header.ntrks);
  if (start_marker) run.bounds.start_tick = marker_tick(survey, start_marker->text);
  if (end_marker) run.bounds.end_tick = marker_tick(survey, end_marker->text);
  if (in_bars) {
    int64_t bars_in_file = survey.length > 0 ? run.bars.at(survey.length - 1).bar : 1;
    if (start_bar) run.bounds.start_tick = bar_tick(run.bars, *start_bar, false, bars_in_file);
    if (end_bar) run.bounds.end_tick = bar_tick(run.bars, *end_bar, true, bars_in_file);
  }
}

}  // namespace tracksnip
