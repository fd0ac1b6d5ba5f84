// The library's entry points as plain C functions for the page's JavaScript: a request given the
// command line's options, then a listing, a cut, a piano roll or a split between files of the module's
// in-memory file system, as the command line runs them, and an outcome that the page reads
// field by field.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "tracksnip/tracksnip.h"

using tracksnip::options;
using tracksnip::result;

// The options of one run as the command line gives them, the switches apart, then as read; and
// the reason they were refused.
struct ts_request {
  std::vector<tracksnip::given_option> given;
  options opts;
  std::string refusal;
};

extern "C" {

// Once, before any run: the file mode mask a shell leaves (emscripten's starts at 0777, which
// would make every file the library writes unreadable).
EMSCRIPTEN_KEEPALIVE void ts_start() { umask(022); }

EMSCRIPTEN_KEEPALIVE ts_request* ts_request_new() { return new ts_request; }
EMSCRIPTEN_KEEPALIVE void ts_request_free(ts_request* q) { delete q; }

// One option with its value, as on the command line: "-chns", "1,10".
EMSCRIPTEN_KEEPALIVE void ts_request_give(ts_request* q, const char* name, const char* value) {
  q->given.push_back({name, value});
}

// The options given, read as the command line reads them, with -chase, -restrike, -trim and
// -nofiller as set: 1, or 0 and ts_request_refusal says why (the command line's message).
EMSCRIPTEN_KEEPALIVE int ts_request_read(ts_request* q, int chase, int restrike, int trim, int nofiller) {
  q->refusal.clear();
  std::optional<options> read = tracksnip::read_options(q->given, q->refusal);
  if (!read) return 0;
  q->opts = *read;
  q->opts.chase = chase != 0;
  q->opts.restrike = restrike != 0;
  q->opts.trim = trim != 0;
  q->opts.nofiller = nofiller != 0;
  return 1;
}
EMSCRIPTEN_KEEPALIVE const char* ts_request_refusal(const ts_request* q) { return q->refusal.c_str(); }

// tracksnip -list [-json] [options] in
EMSCRIPTEN_KEEPALIVE result* ts_list(const ts_request* q, const char* in, int json) {
  return new result{tracksnip::list_file(q->opts, in, json != 0)};
}
// tracksnip [options] in out
EMSCRIPTEN_KEEPALIVE result* ts_cut(const ts_request* q, const char* in, const char* out) {
  return new result{tracksnip::cut_file(q->opts, in, out)};
}
// tracksnip -roll out.svg -rollwidth WIDTH [options] in, the picture in the outcome's text
EMSCRIPTEN_KEEPALIVE result* ts_roll(const ts_request* q, const char* in, int width) {
  return new result{tracksnip::roll_file(q->opts, in, width)};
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
