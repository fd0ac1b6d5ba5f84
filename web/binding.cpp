// The library's entry points as plain C functions for the page's JavaScript: a request built up
// option by option, then a listing, a cut or a split between files of the module's in-memory
// file system, as the command line runs them, and an outcome that the page reads field by field.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <string>

#include "tracksnip/tracksnip.h"

using tracksnip::bound;
using tracksnip::options;
using tracksnip::result;

// The options of one run, and the reason the last value given was refused.
struct ts_request {
  options opts;
  std::string refusal;
};

extern "C" {

// Once, before any run: the file mode mask a shell leaves (emscripten's starts at 0777, which
// would make every file the library writes unreadable).
EMSCRIPTEN_KEEPALIVE void ts_start() { umask(022); }

EMSCRIPTEN_KEEPALIVE ts_request* ts_request_new() { return new ts_request; }
EMSCRIPTEN_KEEPALIVE void ts_request_free(ts_request* q) { delete q; }

EMSCRIPTEN_KEEPALIVE void ts_request_track(ts_request* q, int track) { q->opts.tracks.push_back(track); }
EMSCRIPTEN_KEEPALIVE void ts_request_channel(ts_request* q, int channel) { q->opts.channels.push_back(channel); }

// -frombar N and -tobar N, whole bars.
EMSCRIPTEN_KEEPALIVE void ts_request_from_bar(ts_request* q, int bar) { q->opts.start = bound{bound::bar{bar, 0.0}}; }
EMSCRIPTEN_KEEPALIVE void ts_request_to_bar(ts_request* q, int bar) { q->opts.end = bound{bound::bar{bar, 0.0}}; }

// -fromsec and -tosec as typed: 1 when the text is a time, else 0 and nothing set.
EMSCRIPTEN_KEEPALIVE int ts_request_from_time(ts_request* q, const char* text) {
  auto at = tracksnip::parse_seconds(text);
  if (at) q->opts.start = bound{*at};
  return at ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int ts_request_to_time(ts_request* q, const char* text) {
  auto at = tracksnip::parse_seconds(text);
  if (at) q->opts.end = bound{*at};
  return at ? 1 : 0;
}

// -every LEN: 1 when the length is one, else 0 and ts_request_refusal says why.
EMSCRIPTEN_KEEPALIVE int ts_request_every(ts_request* q, const char* text) {
  q->refusal.clear();
  auto length = tracksnip::parse_piece_length(text, q->refusal);
  if (length) q->opts.every = *length;
  return length ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* ts_request_refusal(const ts_request* q) { return q->refusal.c_str(); }

EMSCRIPTEN_KEEPALIVE void ts_request_sound(ts_request* q, int chase, int restrike, int trim, int nofiller) {
  q->opts.chase = chase != 0;
  q->opts.restrike = restrike != 0;
  q->opts.trim = trim != 0;
  q->opts.nofiller = nofiller != 0;
}

// tracksnip -list [-json] [options] in
EMSCRIPTEN_KEEPALIVE result* ts_list(const ts_request* q, const char* in, int json) {
  return new result{tracksnip::list_file(q->opts, in, json != 0)};
}
// tracksnip [options] in out
EMSCRIPTEN_KEEPALIVE result* ts_cut(const ts_request* q, const char* in, const char* out) {
  return new result{tracksnip::cut_file(q->opts, in, out)};
}
// tracksnip -every LEN [options] in pattern
EMSCRIPTEN_KEEPALIVE result* ts_pieces(const ts_request* q, const char* in, const char* pattern) {
  return new result{tracksnip::cut_pieces(q->opts, in, pattern)};
}

EMSCRIPTEN_KEEPALIVE void ts_outcome_free(result* o) { delete o; }
EMSCRIPTEN_KEEPALIVE int ts_outcome_status(const result* o) { return o->status; }
EMSCRIPTEN_KEEPALIVE const char* ts_outcome_out_text(const result* o) { return o->out_text.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* ts_outcome_err_text(const result* o) { return o->err_text.c_str(); }
EMSCRIPTEN_KEEPALIVE int ts_outcome_warning_count(const result* o) { return static_cast<int>(o->warnings.size()); }
EMSCRIPTEN_KEEPALIVE const char* ts_outcome_warning(const result* o, int k) {
  return o->warnings.at(static_cast<size_t>(k)).c_str();
}
EMSCRIPTEN_KEEPALIVE int ts_outcome_piece_count(const result* o) { return static_cast<int>(o->pieces.size()); }
EMSCRIPTEN_KEEPALIVE const char* ts_outcome_piece_name(const result* o, int k) {
  return o->pieces.at(static_cast<size_t>(k)).name.c_str();
}
}
