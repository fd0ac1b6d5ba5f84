// A zip file of stored (uncompressed) files, as every unzip reads it: each file's local header
// and bytes, then the central directory and its end record. MIDI files are small; a zip of
// more than 65535 files or 4 GiB would need ZIP64, and is refused.
"use strict";

const tracksnipZip = (() => {
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });

  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  // The time and date fields of MS-DOS, which zip keeps, in local time.
  function dosTime(when) {
    const time = (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1);
    const date = ((Math.max(when.getFullYear(), 1980) - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate();
    return {time, date};
  }

  // The zip of files, [{name, bytes}], as a Uint8Array.
  function zip(files, when = new Date()) {
    if (files.length > 0xffff) throw new Error(`${files.length} pieces are more than a zip file holds (65535)`);
    const {time, date} = dosTime(when);
    const utf8 = new TextEncoder();
    const entries = files.map((f) => ({name: utf8.encode(f.name), bytes: f.bytes, crc: crc32(f.bytes)}));
    const total = entries.reduce((n, e) => n + 30 + e.name.length + e.bytes.length + 46 + e.name.length, 22);
    if (total > 0xffffffff) throw new Error("the pieces are more than a zip file holds (4 GiB)");
    const out = new Uint8Array(total);
    const view = new DataView(out.buffer);
    let at = 0;
    const u16 = (v) => { view.setUint16(at, v, true); at += 2; };
    const u32 = (v) => { view.setUint32(at, v, true); at += 4; };
    const put = (bytes) => { out.set(bytes, at); at += bytes.length; };
    // The fields a local header and a central directory entry share, from the version needed on.
    const common = (e) => { u16(20); u16(0x0800); u16(0); u16(time); u16(date); u32(e.crc); u32(e.bytes.length);
      u32(e.bytes.length); u16(e.name.length); u16(0); };
    for (const e of entries) {
      e.offset = at;
      u32(0x04034b50);
      common(e);
      put(e.name);
      put(e.bytes);
    }
    const directory = at;
    for (const e of entries) {
      u32(0x02014b50);
      u16(20);  // made by: MS-DOS attributes, version 2.0
      common(e);
      u16(0); u16(0); u16(0); u32(0); u32(e.offset);
      put(e.name);
    }
    const directorySize = at - directory;
    u32(0x06054b50);
    u16(0); u16(0); u16(entries.length); u16(entries.length);
    u32(directorySize);
    u32(directory);
    u16(0);
    return out;
  }

  return {zip};
})();
