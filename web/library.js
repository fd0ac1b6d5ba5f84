// The library in the page: tracksnip's runs in its WebAssembly module, over the song written
// into the module's in-memory file system under its own name, so that what a run says of it is
// what the command line says of the same file. A choice is what the page's controls ask for:
//   {tracks, channels: numbers or null for all, from, to: {bar: text} or {time: text} or null,
//    chase, restrike, trim, nofiller: booleans, every: a length such as "8bars" or null},
// handed to the library as the options of its command line (command.js), read as it reads them.
"use strict";

const tracksnipLibrary = (() => {
  let lib = null;
  const folder = "/song";

  async function load() {
    lib = await loadTracksnip();
    lib._ts_start();
    lib.FS.mkdir(folder);
    lib.FS.chdir(folder);
  }

  // The song's bytes as the file named name, in place of any song before.
  function place(name, bytes) {
    for (const old of lib.FS.readdir(folder)) if (old !== "." && old !== "..") lib.FS.unlink(old);
    lib.FS.writeFile(name, bytes);
  }

  // A request for the choice, given to body and freed after it; options the command line would
  // refuse throw an Error with its message.
  function withRequest(choice, body) {
    const q = lib._ts_request_new();
    try {
      for (const [name, value] of tracksnipCommand.valueOptions(choice))
        lib.ccall("ts_request_give", null, ["number", "string", "string"], [q, name, value]);
      if (!lib._ts_request_read(q, choice.chase, choice.restrike, choice.trim, choice.nofiller))
        throw new Error("Error: " + lib.UTF8ToString(lib._ts_request_refusal(q)));
      return body(q);
    } finally {
      lib._ts_request_free(q);
    }
  }

  // What a run said: {status, out, err, warnings, pieces: the pieces' file names}; the result freed.
  function outcome(o) {
    const texts = (count, item) => Array.from({length: count(o)}, (_, k) => lib.UTF8ToString(item(o, k)));
    try {
      return {
        status: lib._ts_outcome_status(o),
        out: lib.UTF8ToString(lib._ts_outcome_out_text(o)),
        err: lib.UTF8ToString(lib._ts_outcome_err_text(o)),
        warnings: texts(lib._ts_outcome_warning_count, lib._ts_outcome_warning),
        pieces: texts(lib._ts_outcome_piece_count, lib._ts_outcome_piece_name),
      };
    } finally {
      lib._ts_outcome_free(o);
    }
  }

  // The bytes of the file named name, which is then removed.
  function take(name) {
    const bytes = lib.FS.readFile(name);
    lib.FS.unlink(name);
    return bytes;
  }

  // tracksnip -list [-json] [options] song
  function list(song, choice, json) {
    return withRequest(choice, (q) =>
      outcome(lib.ccall("ts_list", "number", ["number", "string", "number"], [q, song, json ? 1 : 0])));
  }

  // tracksnip [options] song out: the outcome with the cut's bytes when it was written.
  function cut(song, choice, out) {
    const r = withRequest(choice, (q) =>
      outcome(lib.ccall("ts_cut", "number", ["number", "string", "string"], [q, song, out])));
    if (r.status === 0) r.bytes = take(out);
    return r;
  }

  // tracksnip -every LEN [options] song pattern: the outcome with each written piece's
  // {name, bytes}.
  function pieces(song, choice, pattern) {
    const r = withRequest(choice, (q) =>
      outcome(lib.ccall("ts_pieces", "number", ["number", "string", "string"], [q, song, pattern])));
    r.files = r.pieces.map((name) => ({name, bytes: take(name)}));
    return r;
  }

  // The song as the library's piano roll, an SVG picture width pixels wide (400 to 10000) in the
  // outcome's out, with the choice's interval shaded and what it leaves out in grey.
  function roll(song, choice, width) {
    const w = Math.round(Math.min(Math.max(width, 400), 10000));
    return withRequest(choice, (q) =>
      outcome(lib.ccall("ts_roll", "number", ["number", "string", "number"], [q, song, w])));
  }

  return {load, place, list, cut, pieces, roll};
})();
