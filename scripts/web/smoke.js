// The web build's smoke test: serves build-web/ on 127.0.0.1, lets the bot play two levels
// in headless Chromium, checks a screenshot shows the game, then loads the page again with
// the same browser profile and checks the level and the coins were kept.
//
//   node scripts/web/smoke.js BUILD_DIR [--shots DIR]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { Browser } = require("./browser");
const { serve } = require("./serve");
const { decodePng, pictureStats, blankReason } = require("./png");

const kViewport = { width: 390, height: 844, deviceScaleFactor: 1 };
const kLoadTimeoutMs = 120000;
const kLevelTimeoutMs = 240000; // one level, real time, on a software rasteriser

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
  try {
    const page = await browser.newPage();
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
  } finally {
    await browser.close();
  }
}

async function main() {
  const buildDir = process.argv[2];
  const shotsAt = process.argv.indexOf("--shots");
  const shots = shotsAt > 0 ? process.argv[shotsAt + 1] : fs.mkdtempSync(path.join(os.tmpdir(), "glacimel-web-shots-"));
  if (!buildDir || !fs.existsSync(path.join(buildDir, "glacimel.wasm"))) throw new Error(`no web build in ${buildDir}`);
  fs.mkdirSync(shots, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glacimel-web-profile-"));
  const { server, port } = await serve(buildDir);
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
  } finally {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(
  () => console.log("web-smoke: passed"),
  (e) => {
    console.error("web-smoke: FAILED: " + e.message);
    process.exit(1);
  });
