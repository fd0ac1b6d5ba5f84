// The page in build-web/ opened from file:// in Debian's chromium, headless, and used as a person
// would: a corpus file opened, the interval and channels chosen, the cut and the pieces
// downloaded and compared byte for byte with the command line's, and the program's messages
// found for damaged files. Run with `node --test` in this folder; the environment names the
// build (TRACKSNIP_WEB_BUILD), the program (TRACKSNIP) and the corpus (TRACKSNIP_CORPUS), and
// TRACKSNIP_SCREENSHOT, when set, where the page's picture is also saved.
"use strict";

const {test, before, after} = require("node:test");
const assert = require("node:assert/strict");
const {execFileSync, spawnSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const source = path.resolve(__dirname, "..", "..");
const build = path.resolve(process.env.TRACKSNIP_WEB_BUILD || path.join(source, "build-web"));
const program = path.resolve(process.env.TRACKSNIP || path.join(source, "build", "tracksnip"));
const corpus = path.resolve(process.env.TRACKSNIP_CORPUS || path.join(source, "..", "shared", "corpus"));
const jazz = path.join(corpus, "jazz-soft");

let browser, page, downloads, scratch;

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "tracksnip-page-"));
  downloads = path.join(scratch, "downloads");
  fs.mkdirSync(downloads);
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  page = await browser.newPage();
  await page.setViewport({width: 1400, height: 1000});
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: downloads});
  await page.goto("file://" + path.join(build, "index.html"));
  await page.waitForSelector("body[data-ready=yes]", {timeout: 20000});
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

// The command line's run in the corpus file's folder, so that it names the file as the page does.
function commandLine(args, cwd) {
  const r = spawnSync(program, args, {cwd, encoding: "latin1"});
  return {status: r.status, stderr: r.stderr.trimEnd()};
}

// Opens the file through the picker and waits until the page has listed it (or said why not).
async function openSong(file) {
  const opened = await page.$eval("body", (b) => Number(b.dataset.opened || 0));
  const input = await page.$("#file");
  await input.uploadFile(file);
  await page.waitForFunction((n) => Number(document.body.dataset.opened) > n, {}, opened);
}

async function fill(id, text) {
  await page.$eval(`#${id}`, (el) => (el.value = ""));
  await page.type(`#${id}`, text);
}

// Where the middle of bar b of the roll is on the screen (a small song's roll draws every bar).
async function barMiddle(b) {
  return page.$$eval("#roll line.bar", (lines, bar) => {
    const plot = document.querySelector("#roll rect.plot").getBoundingClientRect();
    const left = lines[bar - 1].getBoundingClientRect().left;
    const right = bar < lines.length ? lines[bar].getBoundingClientRect().left : plot.right;
    return {x: (left + right) / 2, y: plot.top + plot.height / 2};
  }, b);
}

// Drags the mouse over the roll from the middle of one bar to the middle of another.
async function dragOverRoll([first, last]) {
  const a = await barMiddle(first), b = await barMiddle(last);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, {steps: 5});
  await page.mouse.up();
}

// Sets the controls: unit, from, to (or the bars dragged over), every, and the channels to
// leave out.
async function choose({unit = "bars", from = "", to = "", drag = null, every = "", leaveOut = []}) {
  await page.select("#unit", unit);
  await fill("from", from);
  await fill("to", to);
  await fill("every", every);
  for (const c of leaveOut) await page.click(`#channels-${c}`);
  if (drag) await dragOverRoll(drag);
}

// Clicks the download button and returns the file it saved, once whole.
async function downloaded(name) {
  const file = path.join(downloads, name);
  fs.rmSync(file, {force: true});
  await page.click("#download");
  for (let waited = 0; waited < 10000; waited += 50) {
    if (fs.existsSync(file) && !fs.existsSync(file + ".crdownload")) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no download named ${name}; the page says: ${await text("#message")}`);
}

const text = (selector) => page.$eval(selector, (el) => el.textContent);

// The stored files of a zip as a reader other than the page's writer sees them: {name: bytes}.
function unzipped(zipFile) {
  const script = "import json,sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n" +
    "print(json.dumps({i.filename: [i.compress_type, z.read(i).hex()] for i in z.infolist()}))";
  const entries = JSON.parse(execFileSync("/usr/bin/python3", ["-c", script, zipFile], {encoding: "utf8"}));
  return Object.fromEntries(Object.entries(entries).map(([name, [method, hex]]) => {
    assert.equal(method, 0, `${name} is stored`);
    return [name, Buffer.from(hex, "hex")];
  }));
}

const cuts = [
  {file: "test-control-00-20-bank-select.mid", set: {drag: [2, 3], leaveOut: [1]},
    args: ["-chns", "10", "-frombar", "2", "-tobar", "3"], name: "test-control-00-20-bank-select-bars-2-3.mid"},
  {file: "test-all-gm-percussion.mid", set: {unit: "time", from: "0:10.5", to: "0:31"},
    args: ["-fromsec", "0:10.5", "-tosec", "0:31"], name: "test-all-gm-percussion-time-0m10.5-0m31.mid"},
  // a cut without a note, which the command line warns of
  {file: "test-control-00-20-bank-select.mid", set: {from: "3", to: "3", leaveOut: [10]},
    args: ["-chns", "1", "-frombar", "3", "-tobar", "3"], name: "test-control-00-20-bank-select-bars-3-3.mid"},
];

for (const c of cuts) {
  test(`the cut of ${c.file} with ${c.args.join(" ")} is the command line's`, async () => {
    await openSong(path.join(jazz, c.file));
    await choose(c.set);
    assert.equal(await text("#command"), ["tracksnip", ...c.args, c.file, c.name].join(" "));
    const bytes = await downloaded(c.name);
    const out = path.join(scratch, c.name);
    const expected = commandLine([...c.args, c.file, out], jazz);
    assert.equal(expected.status, 0);
    assert.deepEqual(bytes, fs.readFileSync(out));
    assert.equal(await text("#message"), expected.stderr);
    fs.writeFileSync(out, bytes);
    assert.match(execFileSync("midicsv", [out], {encoding: "latin1"}), /End_of_file/);
  });
}

test("the pieces of -every come as one zip of the command line's pieces, named after the song", async () => {
  // a name that the shell must have quoted and that a piece pattern must give as %%
  const song = path.join(scratch, "drums 50%.mid");
  fs.copyFileSync(path.join(jazz, "test-all-gm-percussion.mid"), song);
  await openSong(song);
  await choose({from: "3", to: "9", every: "2bars", leaveOut: []});
  assert.equal(await text("#command"),
    "tracksnip -frombar 3 -tobar 9 -every 2bars 'drums 50%.mid' 'drums 50%%-bars-3-9-%02d.mid'");
  const zipFile = path.join(scratch, "pieces.zip");
  fs.writeFileSync(zipFile, await downloaded("drums 50%-bars-3-9-every-2bars.zip"));
  const pieces = path.join(scratch, "pieces");
  fs.mkdirSync(pieces);
  const args = ["-frombar", "3", "-tobar", "9", "-every", "2bars", song, path.join(pieces, "drums 50%%-bars-3-9-%02d.mid")];
  assert.equal(commandLine(args, scratch).status, 0);
  const expected = fs.readdirSync(pieces).sort();
  const got = unzipped(zipFile);
  assert.deepEqual(Object.keys(got), expected);
  assert.equal(expected[0], "drums 50%-bars-3-9-01.mid");
  assert.ok(expected.length >= 3);
  for (const name of expected) assert.deepEqual(got[name], fs.readFileSync(path.join(pieces, name)), name);
});

// A format 1 file of about that many bytes: a tempo track and three tracks of notes on their own
// channel and on channel 10, large enough that the library would read its tracks on threads,
// which the module has none of.
function largeSong(bytes) {
  const chunk = (tag, body) => {
    const head = Buffer.alloc(8);
    head.write(tag, 0, "latin1");
    head.writeUInt32BE(body.length, 4);
    return Buffer.concat([head, body]);
  };
  const notes = (channel) => {
    const events = [];
    for (let k = 0; events.length < bytes / 3; k++) {
      const c = k % 3 ? channel - 1 : 9;
      const key = 36 + (k * 7) % 48;
      events.push(0x00, 0x90 | c, key, 100, 0x78, 0x80 | c, key, 0);
    }
    return Buffer.from([...events, 0x00, 0xff, 0x2f, 0x00]);
  };
  const tempo = Buffer.from([0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x2f, 0x00]);
  return Buffer.concat([chunk("MThd", Buffer.from([0, 1, 0, 4, 0x01, 0xe0])), chunk("MTrk", tempo),
    ...[1, 2, 3].map((c) => chunk("MTrk", notes(c)))]);
}

test("a song too large for one reading is cut as the command line cuts it, its bars dragged over", async () => {
  const file = path.join(scratch, "large.mid");
  fs.writeFileSync(file, largeSong(3 << 19));  // 4096 bars of 4/4, its roll a line every 16 bars
  await openSong(file);
  await choose({leaveOut: [1, 3]});
  const plot = await page.$eval("#roll rect.plot", (r) => JSON.parse(JSON.stringify(r.getBoundingClientRect())));
  await page.mouse.move(plot.left + plot.width / 4, plot.top + plot.height / 2);
  await page.mouse.down();
  await page.mouse.move(plot.left + plot.width / 2, plot.top + plot.height / 2, {steps: 5});
  await page.mouse.up();
  const [from, to] = [await page.$eval("#from", (el) => el.value), await page.$eval("#to", (el) => el.value)];
  assert.ok(Math.abs(from - 1025) <= 1 && Math.abs(to - 2049) <= 1, `bars ${from} to ${to}`);
  const name = `large-bars-${from}-${to}.mid`;
  const bytes = await downloaded(name);
  const out = path.join(scratch, name);
  assert.equal(commandLine(["-chns", "2,10", "-frombar", from, "-tobar", to, file, out], scratch).status, 0);
  assert.deepEqual(bytes, fs.readFileSync(out));
});

// Values the command line refuses: the page says what it says.
const refused = [
  {set: {from: "x"}, args: ["-frombar", "x"]},
  {set: {unit: "time", from: "0:30", to: "0:10"}, args: ["-fromsec", "0:30", "-tosec", "0:10"]},
  {set: {every: "3zz"}, args: ["-every", "3zz"]},
];

for (const r of refused) {
  test(`${r.args.join(" ")} is refused with the command line's message`, async () => {
    const file = "test-all-gm-percussion.mid";
    await openSong(path.join(jazz, file));
    await choose(r.set);
    const out = path.join(scratch, r.set.every ? "refused-%02d.mid" : "refused.mid");
    const expected = commandLine([...r.args, file, out], jazz);
    assert.notEqual(expected.status, 0);
    await page.click("#download");
    assert.equal(await text("#message"), expected.stderr);
  });
}

// Damaged and foreign files: the page shows what the program prints, word for word.
const damaged = [
  // listed as far as it can be read, its reason among the warnings; its cut fails as the command line's
  {file: "test-corrupt-file-missing-byte.mid", listed: true, onOpen: "track 1: premature EOF at tick 768"},
  // not a MIDI file at all: nothing to list
  {file: "test-not-a-midi-file.mid", listed: false},
];

for (const d of damaged) {
  test(`${d.file} is met with the program's own message`, async () => {
    await openSong(path.join(jazz, d.file));
    const expected = commandLine([d.file, path.join(scratch, "damaged.mid")], jazz);
    assert.equal(expected.status, 1);
    assert.equal(await page.$eval("#song", (el) => el.hidden), !d.listed);
    if (!d.listed) {
      assert.equal(await text("#message"), expected.stderr);
      return;
    }
    assert.equal(await text("#message"), d.onOpen);
    assert.match(await text("#listing"), /error: premature EOF at tick 768/);
    await page.click("#download");
    assert.equal(await text("#message"), expected.stderr);
  });
}

test("the roll is the program's, and a drag over it chooses the bars, as the README shows it", async () => {
  const song = path.join(source, "sample", "song.mid");
  await openSong(song);
  await choose({drag: [3, 2], leaveOut: [10]});
  assert.deepEqual([await page.$eval("#from", (el) => el.value), await page.$eval("#to", (el) => el.value)], ["2", "3"]);
  assert.ok(await page.$("#roll rect.interval"), "the chosen bars are shaded");
  const width = await page.$eval("#roll svg", (svg) => Number(svg.getAttribute("width")));
  const drawn = await page.evaluate((w) => tracksnipLibrary.roll("song.mid", currentChoice(), w).out, width);
  const args = ["-roll", "-", "-rollwidth", `${width}`, "-chns", "1", "-frombar", "2", "-tobar", "3", "song.mid"];
  assert.equal(drawn, execFileSync(program, args, {cwd: path.dirname(song), encoding: "utf8"}));
  await page.$eval("#every", (el) => el.blur());
  const picture = path.join(scratch, "web-page.png");
  await page.screenshot({path: picture, fullPage: true});
  assert.ok(fs.statSync(picture).size > 10000);
  if (process.env.TRACKSNIP_SCREENSHOT) fs.copyFileSync(picture, process.env.TRACKSNIP_SCREENSHOT);
});
