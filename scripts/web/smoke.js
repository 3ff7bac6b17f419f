// The web build's smoke test: serves build-web/ on 127.0.0.1, lets the bot play two levels
// in headless Chromium, checks a screenshot shows the game, then loads the page again with
// the same browser profile and checks the level and the coins were kept; last, a fault
// injected into a frame must stop the game with a crash report naming the frames.
//
// A failure of the browser itself (see InfraError) runs the whole test once more from a
// fresh profile; a failed check never does. The whole run is bounded.
//
//   node scripts/web/smoke.js BUILD_DIR [--shots DIR]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { Browser, InfraError } = require("./browser");
const { serve } = require("./serve");
const { decodePng, pictureStats, blankReason } = require("./png");

const kViewport = { width: 390, height: 844, deviceScaleFactor: 1 };
const kLoadTimeoutMs = 120000;
const kLevelTimeoutMs = 240000; // one level, real time, on a software rasteriser
const kWholeRunMs = 25 * 60000; // both attempts, well inside the harness's limits

function levelLines(page) {
  return page.console
    .map((c) => c.text)
    .filter((t) => t.startsWith("{") && t.includes('"level"'))
    .map((t) => JSON.parse(t));
}

// One page load with the given query; answers the bot's level lines and a screenshot taken
// while it played.
async function playSession(port, profile, query, levels, shotFile) {
  const browser = await Browser.launch({ profile, width: kViewport.width, height: kViewport.height });
  let page = null;
  try {
    page = await browser.newPage();
    page.onConsole = (text, type) => {
      if (type === "error" || type === "warning" || text.startsWith("{") || text.startsWith("glacimel"))
        console.log(`  [page] ${text.slice(0, 400)}`);
    };
    await page.open(kViewport);
    await page.navigate(`http://127.0.0.1:${port}/index.html?${query}`);
    await page.waitFor("window.Module && Module.glacimelMarks && Module.glacimelMarks.firstFrame !== undefined",
                       kLoadTimeoutMs, "the first frame");
    let shot = null;
    for (let done = 0, from = 0; done < levels; ) {
      const m = await page.waitForConsole(/^(\{"level"|glacimel-exit (\d+))/, kLevelTimeoutMs, "a level", from);
      if (m[2] !== undefined) throw new Error(`the game ended with status ${m[2]} after ${done} of ${levels} levels`);
      from = m.line + 1;
      done = levelLines(page).length;
      // Mid-play: the next level is on screen.
      if (!shot) {
        await new Promise((r) => setTimeout(r, 3000));
        shot = await page.screenshot();
        fs.writeFileSync(shotFile, shot);
      }
    }
    const exit = await page.waitForConsole(/^glacimel-exit (\d+)/, 60000, "the game to end");
    if (exit[1] !== "0") throw new Error(`the game ended with status ${exit[1]}`);
    await page.waitFor("Module.glacimelSaved()", 30000, "the data directory to be saved to IndexedDB");
    if (page.errors.length) throw new Error("page errors:\n" + page.errors.join("\n"));
    return { lines: levelLines(page), shot };
  } catch (e) {
    if (page) {
      // A crash report follows its error by the time the symbols take to load.
      const report = await page.crashReport(page.errors.length ? 10000 : 0);
      if (report) e.message += `\n${report}`;
      e.message += `\nthe page's last lines:\n${page.consoleTail()}`;
    }
    throw e;
  } finally {
    await browser.close();
  }
}

// A fault inside a frame stops the game with a report naming where it happened, and the
// page says so.
async function crashCheck(port) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glacimel-web-profile-"));
  const browser = await Browser.launch({ profile, width: kViewport.width, height: kViewport.height });
  try {
    const page = await browser.newPage();
    page.expectErrors = true;
    await page.open(kViewport);
    await page.navigate(`http://127.0.0.1:${port}/index.html?seed=1`);
    await page.waitFor("window.Module && Module.glacimelMarks && Module.glacimelMarks.firstFrame !== undefined",
                       kLoadTimeoutMs, "the first frame");
    // The game calls this between frames: the error is thrown from inside its frame.
    await page.evaluate(`Module.glacimelSyncData = function () { throw new Error("a fault injected by web-smoke"); }; true`);
    const report = await page.crashReport(30000);
    if (!report) throw new Error(`no crash report after a fault in a frame\nthe page's last lines:\n${page.consoleTail()}`);
    if (!report.includes("a fault injected by web-smoke") || !/BrowserFrame\(void\*\) \[wasm \d+/.test(report))
      throw new Error(`the crash report lacks the error or the named frames:\n${report}`);
    console.log(report.split("\n").slice(0, 8).map((l) => `  [page] ${l.slice(0, 200)}`).join("\n"));
    const status = await page.evaluate("document.getElementById('loading-status').textContent");
    if (!status.startsWith("The game stopped: "))
      throw new Error(`after the crash the page shows "${status}", not that the game stopped`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Both page loads, from a fresh profile.
async function smoke(port, shots) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glacimel-web-profile-"));
  try {
    console.log("web-smoke: two levels by the bot");
    const first = await playSession(port, profile, "autoplay=2&ads=instant&seed=1", 2, path.join(shots, "play.png"));
    if (first.lines.length !== 2) throw new Error(`expected 2 level lines, got ${first.lines.length}`);
    const stats = pictureStats(decodePng(first.shot));
    const blank = blankReason(stats);
    if (blank) throw new Error(`the screenshot does not show the game: ${blank} (${JSON.stringify(stats)})`);
    console.log(`web-smoke: screenshot shows the game (${stats.colours} colours, luminance deviation ${stats.lumaStdDev.toFixed(1)})`);

    console.log("web-smoke: the page again, same profile");
    const last = first.lines[first.lines.length - 1];
    const second = await playSession(port, profile, "autoplay=1&ads=instant&seed=2", 1, path.join(shots, "again.png"));
    const next = second.lines[0];
    if (next.level !== last.level + 1)
      throw new Error(`the level was not kept: played ${last.level}, the next load played ${next.level}`);
    if (next.balance - next.coins < last.balance)
      throw new Error(`the coins were not kept: ${last.balance} after the first load, ${next.balance - next.coins} before the next level`);
    console.log(`web-smoke: level ${next.level} after ${last.level}, ${last.balance} coins kept`);
    console.log("web-smoke: a fault inside a frame is reported");
    await crashCheck(port);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const buildDir = process.argv[2];
  const shotsAt = process.argv.indexOf("--shots");
  const shots = shotsAt > 0 ? process.argv[shotsAt + 1] : fs.mkdtempSync(path.join(os.tmpdir(), "glacimel-web-shots-"));
  if (!buildDir || !fs.existsSync(path.join(buildDir, "glacimel.wasm"))) throw new Error(`no web build in ${buildDir}`);
  fs.mkdirSync(shots, { recursive: true });
  const { server, port } = await serve(buildDir);
  try {
    try {
      await smoke(port, shots);
    } catch (e) {
      if (!(e instanceof InfraError)) throw e;
      console.log(`web-smoke: the browser failed (${e.message.split("\n")[0]}): once more from the start`);
      await smoke(port, shots);
    }
  } finally {
    server.close();
  }
}

setTimeout(() => {
  console.error(`web-smoke: FAILED: no result after ${kWholeRunMs / 60000} minutes`);
  process.exit(1); // the browsers are killed on exit
}, kWholeRunMs).unref();

main().then(
  () => console.log("web-smoke: passed"),
  (e) => {
    console.error("web-smoke: FAILED: " + e.message);
    process.exit(1);
  });
