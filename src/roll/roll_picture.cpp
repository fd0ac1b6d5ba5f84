// The piano roll's picture: the rows laid out, the notes' marks, the bars and the labels along
// the top, what a cut would take, and the legend of the channels.
#include "roll/roll_picture.h"

#include <algorithm>

#include "listing/names.h"
#include "listing/text_format.h"
#include "roll/svg_text.h"

namespace tracksnip {

namespace {

constexpr int label_column = 150;  // the tracks' names and the octaves' C labels, left of the notes
constexpr int right_margin = 12;
constexpr int header_height = 56;  // the markers, tempos, meters and bar numbers above the notes
constexpr int row_gap = 6;
// The pitched lanes share a height, each lane from the narrowest to the widest, and so do the
// drum lanes; with the most tracks drawn each lane is still as narrow as the narrowest or wider.
constexpr int pitched_lanes_height = 720, narrowest_lane = 10, widest_lane = 96;
// A drum lane is as high as three pixels a drum struck allow, within its share and its bounds.
constexpr int drum_lanes_height = 360, narrowest_drum_lane = 5, widest_drum_lane = 24, drum_pixels = 3;
static_assert(pitched_lanes_height / most_roll_tracks >= narrowest_lane &&
              drum_lanes_height / most_roll_tracks >= narrowest_drum_lane);
constexpr int legend_column = 260, legend_line = 18;
constexpr int char_width = 7;  // about one character of a label, to keep labels apart

const char* const channel_colours[16] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b",
                                         "#e377c2", "#bcbd22", "#17becf", "#222222", "#e6ab02", "#66a61e",
                                         "#a6761d", "#1b9e77", "#7570b3", "#e7298a"};
const char* const left_out_colour = "#c8c8c8";
constexpr size_t left_out = 16;  // the colour index of what the cut leaves out

std::string number(int64_t n) { return std::to_string(n); }

// Ticks across: the notes' width in columns from x0 on, spread over the file's length.
struct time_axis {
  int64_t x0, width, length;
  // Where a tick lies, in tenths of a pixel, within the notes' width.
  int64_t tenths_at(double tick) const {
    double t = tick > 0 ? std::min(tick, static_cast<double>(length)) : 0.0;  // NaN too
    return x0 * 10 + static_cast<int64_t>(t * static_cast<double>(width) * 10.0 / static_cast<double>(length));
  }
  // The first column a tick falls in, and the last column before tick.
  // (A tick here may be as large as twice a file's length.)
  int64_t column(__int128 tick) const { return static_cast<int64_t>(tick * width / length); }
  int64_t column_before(__int128 tick) const { return static_cast<int64_t>((tick * width - 1) / length); }
};

// The smallest power of two of steps, each spacing pixels wide on average, that spans at least
// the pixels given, so that what is drawn every so many steps stays apart.
int64_t step_apart(double spacing, double pixels) {
  int64_t step = 1;
  while (static_cast<double>(step) * spacing < pixels && step < (int64_t{1} << 40)) step *= 2;
  return step;
}

struct key_range {
  int low = key_count, high = -1;
  bool empty() const { return high < low; }
  int keys() const { return high - low + 1; }
};

key_range keys_struck(const note_cells& cells, lane l) {
  key_range r;
  for (int key = 0; key < key_count; key++) {
    if (cells.row(l, key).empty()) continue;
    r.low = std::min(r.low, key);
    r.high = std::max(r.high, key);
  }
  return r;
}

int drums_struck(const note_cells& cells) {
  int count = 0;
  for (int key = 0; key < key_count; key++) count += !cells.row(lane::drums, key).empty();
  return count;
}

// One track's row: where its lanes lie and how its notes are coloured.
struct row_plan {
  const track_facts* facts;
  const note_cells* cells;
  key_range pitched, drums;  // the pitched range from a C, so that it opens with an octave line
  bool left_out;
  int top = 0, pitched_top = 0, pitched_height = 0, drums_top = 0, drums_height = 0;
  int bottom() const { return drums_top + drums_height; }
};

std::vector<row_plan> plan_rows(const listing& file, const std::vector<const note_cells*>& cells,
                                const roll_marks& marks) {
  std::vector<row_plan> rows;
  for (size_t i = 0; i < file.tracks.size() && i < cells.size(); i++) {
    if (cells[i] == nullptr) continue;
    row_plan r{&file.tracks[i], cells[i], keys_struck(*cells[i], lane::pitched), keys_struck(*cells[i], lane::drums),
               i < marks.tracks_left_out.size() && marks.tracks_left_out[i]};
    if (r.pitched.empty() && r.drums.empty()) continue;
    if (!r.pitched.empty()) r.pitched.low -= r.pitched.low % 12;
    rows.push_back(r);
  }
  int pitched =
      static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const row_plan& r) { return !r.pitched.empty(); }));
  int drums =
      static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const row_plan& r) { return !r.drums.empty(); }));
  int lane = std::clamp(pitched_lanes_height / std::max(pitched, 1), narrowest_lane, widest_lane);
  int drum_share = drum_lanes_height / std::max(drums, 1);
  int y = header_height;
  for (row_plan& r : rows) {
    r.top = y + row_gap;
    r.pitched_top = r.top;
    r.pitched_height = r.pitched.empty() ? 0 : lane;
    r.drums_top = r.pitched_top + r.pitched_height;
    r.drums_height = r.drums.empty() ? 0
                                     : std::clamp(std::min(drum_share, drum_pixels * drums_struck(*r.cells)),
                                                  narrowest_drum_lane, widest_drum_lane);
    y = r.bottom();
  }
  return rows;
}

// The keys of a lane from the top down: every key of the pitched range, and only the drums struck.
std::vector<int> lane_keys(const row_plan& row, lane l) {
  std::vector<int> keys;
  key_range range = l == lane::drums ? row.drums : row.pitched;
  for (int key = range.high; key >= range.low; key--)
    if (l == lane::pitched || !row.cells->row(l, key).empty()) keys.push_back(key);
  return keys;
}

// Draws the marks of one lane: each band of pixels (a key, or the keys that share a pixel) the
// runs of columns that one channel's notes fill, and a path for each colour. A drum's mark is
// at least drum_mark columns long.
void draw_lane(std::string& svg, const row_plan& row, const roll_marks& marks, lane l, const time_axis& axis) {
  constexpr int64_t drum_mark = 3;
  std::vector<int> keys = lane_keys(row, l);
  int top = l == lane::drums ? row.drums_top : row.pitched_top;
  int height = l == lane::drums ? row.drums_height : row.pitched_height;
  int count = static_cast<int>(keys.size()), bands = std::min(height, count);
  int64_t thickness = int64_t{height} * 10 / bands;
  __int128 cell = row.cells->cell_ticks();
  std::array<std::string, 17> paths;
  std::vector<uint8_t> columns(static_cast<size_t>(axis.width));
  for (int band = 0, j = 0; band < bands; band++) {
    std::fill(columns.begin(), columns.end(), 0);
    for (; j < count && j * bands / count == band; j++) {
      const std::vector<uint8_t>& cells = row.cells->row(l, keys[static_cast<size_t>(j)]);
      for (size_t i = 0; i < cells.size(); i++) {
        if (cells[i] == 0) continue;
        int64_t first = std::min(axis.column(static_cast<__int128>(i) * cell), axis.width - 1);  // a note at the end
        int64_t last = axis.column_before(static_cast<__int128>(i + 1) * cell);
        if (l == lane::drums) last = std::max(last, first + drum_mark - 1);
        last = std::clamp(last, first, axis.width - 1);
        std::fill(columns.begin() + first, columns.begin() + last + 1, cells[i]);
      }
    }
    std::string y = tenths(int64_t{top} * 10 + int64_t{band} * height * 10 / bands + thickness / 2);
    for (int64_t p = 0; p < axis.width;) {
      uint8_t v = columns[static_cast<size_t>(p)];
      int64_t end = p + 1;
      while (end < axis.width && columns[static_cast<size_t>(end)] == v) end++;
      if (v != 0) {
        size_t colour = row.left_out || !marks.channels_kept[v - 1u] ? left_out : v - 1u;
        paths[colour] += "M" + number(axis.x0 + p) + " " + y + "h" + number(end - p);
      }
      p = end;
    }
  }
  for (size_t c = 0; c < paths.size(); c++)
    if (!paths[c].empty())
      svg += "<path class=\"notes\" stroke=\"" + std::string(c == left_out ? left_out_colour : channel_colours[c]) +
             "\" stroke-width=\"" + tenths(thickness) + "\" d=\"" + paths[c] + "\"/>\n";
}

// The octave lines of a pitched lane, each at the foot of a C, labelled where they stand apart.
void draw_octaves(std::string& svg, const row_plan& row, const time_axis& axis) {
  int keys = row.pitched.keys();
  double octave = 12.0 * row.pitched_height / keys;
  if (octave < 3) return;
  for (int key = row.pitched.low; key <= row.pitched.high; key += 12) {
    std::string y =
        tenths(int64_t{row.pitched_top} * 10 + int64_t{row.pitched.high - key + 1} * row.pitched_height * 10 / keys);
    svg += "<line class=\"octave\" x1=\"" + number(axis.x0) + "\" x2=\"" + number(axis.x0 + axis.width) + "\" y1=\"" +
           y + "\" y2=\"" + y + "\" stroke=\"#e2e2e2\"/>\n";
    if (octave >= 9)
      svg += "<text class=\"octave\" x=\"" + number(label_column - 4) + "\" y=\"" + y +
             "\" text-anchor=\"end\" font-size=\"8\" fill=\"#888\">" + note_name(key) + "</text>\n";
  }
}

void draw_row(std::string& svg, const row_plan& row, const roll_marks& marks, const time_axis& axis) {
  const track_facts& t = *row.facts;
  std::string name =
      number(t.number) + (t.name ? " " + svg_text(*t.name, 18) : "") + (row.left_out ? " (left out)" : "");
  svg += "<g class=\"track\">\n<text class=\"track-name\" x=\"4\" y=\"" + number(row.top + 11) + "\"" +
         (row.left_out ? " fill=\"#999\"" : "") + ">" + name + "</text>\n";
  if (!row.pitched.empty()) {
    svg += "<rect class=\"lane\" x=\"" + number(axis.x0) + "\" y=\"" + number(row.pitched_top) + "\" width=\"" +
           number(axis.width) + "\" height=\"" + number(row.pitched_height) +
           "\" fill=\"#000000\" fill-opacity=\"0.03\"/>\n";
    draw_octaves(svg, row, axis);
    draw_lane(svg, row, marks, lane::pitched, axis);
  }
  if (!row.drums.empty()) {
    svg += "<rect class=\"drum-lane\" x=\"" + number(axis.x0) + "\" y=\"" + number(row.drums_top) + "\" width=\"" +
           number(axis.width) + "\" height=\"" + number(row.drums_height) +
           "\" fill=\"#000000\" fill-opacity=\"0.06\"/>\n";
    draw_lane(svg, row, marks, lane::drums, axis);
  }
  svg += "</g>\n";
}

std::string vertical_line(const char* cls, int64_t x_tenths, int top, int bottom, const char* style) {
  std::string x = tenths(x_tenths);
  return "<line class=\"" + std::string(cls) + "\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + number(top) + "\" y2=\"" +
         number(bottom) + "\" " + style + "/>\n";
}

std::string text_at(const char* cls, int64_t x_tenths, int y, const std::string& text) {
  return "<text class=\"" + std::string(cls) + "\" x=\"" + tenths(x_tenths) + "\" y=\"" + number(y) + "\">" + text +
         "</text>\n";
}

// Labels along a line above the notes, each at its tick; one that would run into the one before
// is left out.
class label_line {
 public:
  label_line(std::string& out, const char* c, int baseline) : svg(out), cls(c), y(baseline) {}
  void add(int64_t x_tenths, const std::string& text, size_t characters) {
    if (x_tenths < free_from) return;
    svg += text_at(cls, x_tenths, y, text);
    free_from = x_tenths + static_cast<int64_t>(characters * char_width + 8) * 10;
  }

 private:
  std::string& svg;
  const char* cls;
  int y;
  int64_t free_from = 0;
};

// The bar lines over the rows and the bar numbers above them; when bars are narrow, every
// second, fourth, ... bar, counting from bar 1.
void draw_bars(std::string& svg, const listing& file, const time_axis& axis, int bottom) {
  int64_t count = file.bar_count();
  if (!file.bars.has_bars() || count <= 0) return;
  double spacing = static_cast<double>(axis.width) / static_cast<double>(count);
  int64_t line_step = step_apart(spacing, 4), label_step = step_apart(spacing, 28);
  svg += "<g class=\"bars\">\n";
  for (int64_t bar = 1; bar <= count; bar += line_step) {
    int64_t x = axis.tenths_at(file.bars.tick_of(bar));
    svg += vertical_line("bar", x, header_height, bottom, "stroke=\"#d0d0d0\"");
    if ((bar - 1) % label_step == 0) svg += text_at("bar", x + 20, header_height - 4, number(bar));
  }
  svg += "</g>\n";
}

// The markers, tempos and meters along the top.
void draw_header(std::string& svg, const listing& file, const time_axis& axis) {
  svg += "<g class=\"markers\" fill=\"#7a3e00\">\n";
  label_line markers(svg, "marker", 12);
  for (const marker& m : file.markers)
    markers.add(axis.tenths_at(m.tick), svg_text(m.text, 24), columns(printable(m.text, 24)));
  svg += "</g>\n<g class=\"tempos\" fill=\"#555\">\n";
  label_line tempos(svg, "tempo", 26);
  int32_t shown = -1;
  for (const tempo_segment& s : file.tempo.segments()) {
    if (s.tempo == shown) continue;
    std::string text = bpm_text(s.tempo);
    tempos.add(axis.tenths_at(s.tick), text, text.size());
    shown = s.tempo;
  }
  svg += "</g>\n";
  if (!file.bars.has_bars()) return;
  svg += "<g class=\"meters\" fill=\"#555\">\n";
  label_line meters(svg, "meter", 40);
  for (const meter& m : file.bars.meters()) {
    std::string text = number(m.numerator) + "/" + number(m.denominator);
    meters.add(axis.tenths_at(m.tick), text, text.size());
  }
  svg += "</g>\n";
}

// The pieces' boundaries over the rows and their numbers below them; when pieces are narrow,
// every second, fourth, ... piece.
void draw_pieces(std::string& svg, const std::vector<tick_count>& boundaries, const time_axis& axis, int bottom) {
  if (boundaries.size() < 2) return;
  int64_t count = static_cast<int64_t>(boundaries.size()) - 1;
  double spacing = static_cast<double>(axis.width) / static_cast<double>(count);
  int64_t line_step = step_apart(spacing, 3), label_step = step_apart(spacing, 20);
  svg += "<g class=\"pieces\" fill=\"#b03a2e\">\n";
  for (int64_t k = 0; k <= count; k += line_step) {
    int64_t x = axis.tenths_at(boundaries[static_cast<size_t>(k)]);
    svg += vertical_line("piece", x, header_height, bottom, "stroke=\"#b03a2e\" stroke-dasharray=\"4 3\"");
    if (k < count && k % label_step == 0) svg += text_at("piece", x + 30, bottom + 13, number(k + 1));
  }
  if (count % line_step != 0)
    svg += vertical_line("piece", axis.tenths_at(boundaries.back()), header_height, bottom,
                         "stroke=\"#b03a2e\" stroke-dasharray=\"4 3\"");
  svg += "</g>\n";
}

// "ch 1: Acoustic Grand Piano, Violin": the programs set on a channel in any track, in order.
std::string channel_text(const listing& file, int channel) {
  std::vector<int> programs;
  for (const track_facts& t : file.tracks)
    for (const program_use& p : t.programs)
      if (p.channel == channel && std::find(programs.begin(), programs.end(), p.program) == programs.end())
        programs.push_back(p.program);
  std::string text = "ch " + number(channel + 1) + ": ";
  if (programs.empty()) return text + (channel == drum_channel ? "drums" : "no program change");
  for (size_t k = 0; k < programs.size() && k < 3; k++)
    text += (k > 0 ? ", " : "") + program_text(channel, programs[k]);
  if (programs.size() > 3) text += ", " + number(static_cast<int64_t>(programs.size()) - 3) + " more";
  return text;
}

// An entry for each channel that any track uses; returns where the legend ends.
int draw_legend(std::string& svg, const listing& file, const roll_marks& marks, int top, int width) {
  uint16_t used = 0;
  for (const track_facts& t : file.tracks) used = static_cast<uint16_t>(used | t.channels);
  int per_line = std::max(1, width / legend_column), shown = 0;
  svg += "<g class=\"legend\">\n";
  for (int c = 0; c < 16; c++) {
    if ((used & (1u << c)) == 0) continue;
    bool kept = marks.channels_kept[static_cast<size_t>(c)];
    int x = 4 + (shown % per_line) * legend_column, y = top + (shown / per_line) * legend_line;
    svg += "<g class=\"legend-entry\"><rect x=\"" + number(x) + "\" y=\"" + number(y) +
           "\" width=\"12\" height=\"12\" fill=\"" + (kept ? channel_colours[c] : left_out_colour) + "\"/><text x=\"" +
           number(x + 18) + "\" y=\"" + number(y + 10) + "\">" + channel_text(file, c) + (kept ? "" : " (left out)") +
           "</text></g>\n";
    shown++;
  }
  svg += "</g>\n";
  return top + (shown + per_line - 1) / per_line * legend_line;
}

// The tracks past the first most_roll_tracks that hold notes, which have no row.
std::string undrawn_tracks(const listing& file) {
  int first = 0, last = 0;
  for (size_t i = most_roll_tracks; i < file.tracks.size(); i++)
    if (file.tracks[i].notes > 0) {
      if (first == 0) first = file.tracks[i].number;
      last = file.tracks[i].number;
    }
  if (first == 0) return "";
  return "tracks " + number(first) + " to " + number(last) +
         " hold notes and are not drawn: the roll draws the first " + number(most_roll_tracks) + " tracks";
}

}  // namespace

int note_columns(int width) { return width - label_column - right_margin; }

std::string roll_picture(const listing& file, const std::vector<const note_cells*>& cells, const roll_marks& marks,
                         int width) {
  time_axis axis{label_column, note_columns(width), std::max<int64_t>(file.length, 1)};
  std::vector<row_plan> rows = plan_rows(file, cells, marks);
  int bottom = (rows.empty() ? header_height + 24 : rows.back().bottom()) + row_gap;
  std::string body;
  if (marks.shaded) {
    int64_t from = axis.tenths_at(static_cast<double>(std::max<tick_count>(marks.shaded->start_tick, 0)));
    int64_t to = axis.tenths_at(marks.shaded->end_tick < 0 ? static_cast<double>(axis.length) : marks.shaded->end_tick);
    body += "<rect class=\"interval\" x=\"" + tenths(from) + "\" y=\"" + number(header_height) + "\" width=\"" +
            tenths(to - from) + "\" height=\"" + number(bottom - header_height) +
            "\" fill=\"#ffc400\" fill-opacity=\"0.3\"/>\n";
  }
  draw_bars(body, file, axis, bottom);
  for (const row_plan& r : rows) draw_row(body, r, marks, axis);
  if (rows.empty()) body += text_at("empty", axis.x0 * 10, header_height + 20, "no notes");
  draw_header(body, file, axis);
  draw_pieces(body, marks.boundaries, axis, bottom);
  int end = draw_legend(body, file, marks, bottom + (marks.boundaries.empty() ? 10 : 24), width);
  std::string undrawn = undrawn_tracks(file);
  if (!undrawn.empty()) {
    body += text_at("undrawn", 40, end + 12, undrawn);
    end += legend_line;
  }
  int height = end + 8;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
         "\" font-family=\"sans-serif\" font-size=\"11\" shape-rendering=\"crispEdges\">\n<title>Piano "
         "roll</title>\n<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n<rect "
         "class=\"plot\" x=\"" +
         number(axis.x0) + "\" y=\"" + number(header_height) + "\" width=\"" + number(axis.width) + "\" height=\"" +
         number(bottom - header_height) + "\" fill=\"none\" stroke=\"#cccccc\"/>\n" + body + "</svg>\n";
}

}  // namespace tracksnip
