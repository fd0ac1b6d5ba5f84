// The page's behaviour: a song opened or dropped is listed and drawn, the controls make a choice
// that the command line shows, and the download runs the cut (or the pieces, zipped) in the
// library. What the library says about a run is shown as it says it.
"use strict";

const $ = (id) => document.getElementById(id);

// The page's one song: its name and its listing as JSON.
const song = {name: null, facts: null};

function say(text, kind) {
  const box = $("message");
  box.textContent = text;
  box.className = kind || "";
  box.hidden = !text;
}

// What a run said that a person should read: the error that ended it or its warnings.
function runMessage(r) {
  return (r.err.trimEnd() || r.warnings.join("\n")).trim();
}

function checkedNumbers(fieldset) {
  const boxes = [...fieldset.querySelectorAll("input[type=checkbox]")];
  const chosen = boxes.filter((b) => b.checked).map((b) => Number(b.value));
  return {chosen, all: chosen.length === boxes.length};
}

function typedBound(end) {
  const text = $(end).value.trim();
  if (!text) return null;
  return $("unit").value === "time" ? {time: text} : {bar: text};
}

// The choice the controls make; an Error for one that cannot be run.
function currentChoice() {
  const tracks = checkedNumbers($("tracks"));
  const channels = checkedNumbers($("channels"));
  if (tracks.chosen.length === 0) throw new Error("Choose at least one track.");
  if (channels.chosen.length === 0 && channels.all === false) throw new Error("Choose at least one channel.");
  return {
    tracks: tracks.all ? null : tracks.chosen,
    channels: channels.all ? null : channels.chosen,
    from: typedBound("from"),
    to: typedBound("to"),
    chase: $("chase").checked,
    restrike: $("restrike").checked,
    trim: $("trim").checked,
    nofiller: $("nofiller").checked,
    every: $("every").value.trim() || null,
  };
}

function outputName(choice) {
  return choice.every ? tracksnipCommand.piecePattern(choice, song.name) : tracksnipCommand.cutName(choice, song.name);
}

// The command line, the download's label and the roll follow the controls; the library's word on
// a choice it refuses is shown.
function update() {
  $("said").textContent = "";
  say("");
  try {
    const choice = currentChoice();
    $("command").textContent = tracksnipCommand.commandLine(choice, song.name, outputName(choice));
    $("download").textContent = choice.every ? "Download the pieces (zip)" : "Download the cut";
    drawRoll(choice);
  } catch (e) {
    $("command").textContent = "";
    say(e.message, "error");
  }
}

function drawRoll(choice) {
  const r = tracksnipLibrary.roll(song.name, choice, $("roll-panel").clientWidth);
  if (r.out) tracksnipRoll.show($("roll"), r.out, chooseBars);
  if (r.status !== 0) say(runMessage(r), "error");
}

// Bars chosen by dragging over the roll.
function chooseBars(from, to) {
  $("unit").value = "bars";
  $("from").value = `${from}`;
  $("to").value = `${to}`;
  update();
}

function checkBox(fieldset, value, label, title) {
  const box = document.createElement("label");
  box.title = title || "";
  const input = document.createElement("input");
  input.type = "checkbox";
  input.value = value;
  input.checked = true;
  input.id = `${fieldset.id}-${value}`;
  box.append(input, ` ${label}`);
  fieldset.append(box);
}

function resetChoices(fieldset) {
  for (const label of fieldset.querySelectorAll("label")) label.remove();
}

// The check boxes of the song's tracks and of the channels its tracks use.
function showChoices(facts) {
  resetChoices($("tracks"));
  resetChoices($("channels"));
  for (const t of facts.tracks) checkBox($("tracks"), t.number, `${t.number} ${t.name || ""}`.trim(), t.name);
  const channels = [...new Set(facts.tracks.flatMap((t) => t.channels))].sort((a, b) => a - b);
  for (const c of channels) checkBox($("channels"), c, c === 10 ? "10 drums" : `${c}`);
  for (const id of ["from", "to", "every"]) $(id).value = "";
  for (const id of ["chase", "restrike", "trim", "nofiller"]) $(id).checked = false;
}

// Lists and draws the file, and counts it in body's data-opened once done.
async function openSong(file) {
  try {
    await showSong(file);
  } finally {
    document.body.dataset.opened = Number(document.body.dataset.opened || 0) + 1;
  }
}

async function showSong(file) {
  say("");
  $("song").hidden = true;
  song.name = file.name;
  $("song-name").textContent = file.name;
  tracksnipLibrary.place(file.name, new Uint8Array(await file.arrayBuffer()));
  const text = tracksnipLibrary.list(song.name, {}, false);
  const json = tracksnipLibrary.list(song.name, {}, true);
  if (!text.out) {  // not a MIDI file: nothing to list
    say(runMessage(text), "error");
    return;
  }
  song.facts = JSON.parse(json.out);
  $("listing").textContent = text.out;
  showChoices(song.facts);
  $("song").hidden = false;
  update();
  // A damaged file is listed as far as it can be read, its reasons among the listing's warnings.
  if (text.status !== 0) say(runMessage(text) || song.facts.warnings.join("\n"), "error");
}

function download(name, bytes, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], {type}));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function downloadChoice() {
  let choice;
  try {
    choice = currentChoice();
    if (choice.every) {
      const r = tracksnipLibrary.pieces(song.name, choice, outputName(choice));
      // What the command line prints on the error stream is shown as it prints it.
      if (r.status !== 0) return say(runMessage(r), "error");
      download(tracksnipCommand.zipName(choice, song.name), tracksnipZip.zip(r.files), "application/zip");
      $("said").textContent = r.out;
      if (r.err.trim()) say(r.err.trim(), "warning");
    } else {
      const name = outputName(choice);
      const r = tracksnipLibrary.cut(song.name, choice, name);
      if (r.status !== 0) return say(runMessage(r), "error");
      download(name, r.bytes, "audio/midi");
      $("said").textContent = `${name}: ${r.bytes.length} bytes, ${r.out.trim()} s`;
      if (r.err.trim()) say(r.err.trim(), "warning");
    }
  } catch (e) {
    say(e.message, "error");
  }
}

function acceptDrops() {
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dropping");
    if (e.dataTransfer.files.length) openSong(e.dataTransfer.files[0]);
  });
}

async function start() {
  await tracksnipLibrary.load();
  $("file").addEventListener("change", async (e) => {
    if (e.target.files.length) await openSong(e.target.files[0]);
    e.target.value = "";  // the same file chosen again is opened again
  });
  $("choice").addEventListener("input", update);
  $("download").addEventListener("click", downloadChoice);
  acceptDrops();
  document.body.dataset.ready = "yes";
}

start().catch((e) => say(`The page could not start tracksnip: ${e.message}`, "error"));
