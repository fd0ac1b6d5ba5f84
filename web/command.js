// What a choice (see library.js) is called outside the page: the options of the command line that
// writes the same file, which the library is given too, that command line, and the names of the
// files the page downloads, after the song and the interval.
"use strict";

const tracksnipCommand = (() => {
  // 1,3-5 for [1, 3, 4, 5].
  function numberList(numbers) {
    const parts = [];
    const sorted = [...numbers].sort((a, b) => a - b);
    for (let i = 0; i < sorted.length; ) {
      let j = i;
      while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) j++;
      parts.push(j > i ? `${sorted[i]}-${sorted[j]}` : `${sorted[i]}`);
      i = j + 1;
    }
    return parts.join(",");
  }

  // A word as a POSIX shell reads it back.
  function shellWord(word) {
    return /^[A-Za-z0-9_.,:+\/=-]+$/.test(word) ? word : `'${word.replaceAll("'", "'\\''")}'`;
  }

  function boundOption(end, at) {
    return "bar" in at ? [`-${end}bar`, at.bar] : [`-${end}sec`, at.time];
  }

  // The options with a value that the choice gives, as [name, value] pairs.
  function valueOptions(choice) {
    const given = [];
    if (choice.tracks) given.push(["-trks", numberList(choice.tracks)]);
    if (choice.channels) given.push(["-chns", numberList(choice.channels)]);
    if (choice.from) given.push(boundOption("from", choice.from));
    if (choice.to) given.push(boundOption("to", choice.to));
    if (choice.every) given.push(["-every", choice.every]);
    return given;
  }

  // The arguments after "tracksnip" for the choice, from the song to out.
  function words(choice, song, out) {
    const switches = ["chase", "restrike", "trim", "nofiller"].filter((s) => choice[s]).map((s) => `-${s}`);
    return [...valueOptions(choice).flat(), ...switches, song, out];
  }

  function commandLine(choice, song, out) {
    return ["tracksnip", ...words(choice, song, out)].map(shellWord).join(" ");
  }

  // The song's name without its extension, with nothing a file name cannot hold.
  function stem(song) {
    return song.replace(/\.(mid|midi|kar|rmi|smf)$/i, "").replace(/[\/\\:*?"<>|\x00-\x1f]/g, "_") || "song";
  }

  // -bars-2-3, -bars-9b2.5-16, -time-0m30-1m05, -from-bars-2 ... for the interval of the choice.
  function intervalPart(choice) {
    const name = (at) => ("bar" in at ? at.bar.replaceAll(":", "b") : at.time.replaceAll(":", "m")).replace(/[^A-Za-z0-9.]/g, "_");
    const unit = (at) => ("bar" in at ? "bars" : "time");
    const {from, to} = choice;
    if (from && to) return `-${unit(from)}-${name(from)}-${name(to)}`;
    if (from) return `-from-${unit(from)}-${name(from)}`;
    if (to) return `-to-${unit(to)}-${name(to)}`;
    return "";
  }

  // The cut's file name: song-bars-2-3.mid.
  function cutName(choice, song) {
    return `${stem(song)}${intervalPart(choice) || "-cut"}.mid`;
  }

  // The pieces' name pattern (song-bars-2-3-%02d.mid) and their zip file's name.
  function piecePattern(choice, song) {
    return `${stem(song).replaceAll("%", "%%")}${intervalPart(choice)}-%02d.mid`;
  }
  function zipName(choice, song) {
    return `${stem(song)}${intervalPart(choice)}-every-${choice.every.replace(/[^A-Za-z0-9.]/g, "_")}.zip`;
  }

  return {valueOptions, commandLine, cutName, piecePattern, zipName};
})();
