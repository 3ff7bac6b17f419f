// Pictures and figures of the web build in headless Chromium at a phone's size:
//   - docs/screens/web_loading.png, web_menu.png, web_stage.png (390×844 at pixel ratio 3)
//   - bundle sizes (gzipped), time from page load to the first frame and to an interactive
//     menu, and the time spent in each frame callback on the menu, against a probe page
//     that only clears the canvas, measured in the same run.
//
//   node scripts/web/measure.js BUILD_DIR SCREENS_DIR
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { Browser } = require("./browser");
const { serve } = require("./serve");

const kPhone = { width: 390, height: 844, deviceScaleFactor: 3 };
const kRounds = 3;

function percentile(values, p) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.round(p * (s.length - 1)))] : 0;
}
function median(values) {
  return percentile(values, 0.5);
}

async function withPage(viewport, fn, profile = undefined) {
  const own = !profile;
  if (own) profile = fs.mkdtempSync(path.join(os.tmpdir(), "glacimel-web-measure-"));
  const browser = await Browser.launch({ profile, width: viewport.width, height: viewport.height });
  try {
    const page = await browser.newPage();
    await page.open(viewport);
    return await fn(page);
  } finally {
    await browser.close();
    if (own) fs.rmSync(profile, { recursive: true, force: true });
  }
}

// A browser profile of a returning player (a first start goes straight into the first
// level), made once: each round starts from a copy, as the same player's next visit.
async function returningPlayer(port, viewport) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glacimel-web-measure-"));
  await withPage(viewport, async (page) => {
    await page.navigate(`http://127.0.0.1:${port}/index.html?autoplay=1&ads=instant&seed=1`);
    await page.waitForConsole(/^glacimel-exit/, 300000, "the first level");
    await page.waitFor("Module.glacimelSaved()", 30000, "the save");
  }, profile);
  return profile;
}

// The game for a returning player: start-up marks, then frame callback times once the
// menu is up.
async function measureGame(port, viewport, player, shotsDir) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glacimel-web-measure-"));
  // Without the running browser's lock files, should one have been left behind.
  fs.cpSync(player, profile, { recursive: true, filter: (f) => !path.basename(f).startsWith("Singleton") });
  const result = await withPage(viewport, async (page) => {
    const url = `http://127.0.0.1:${port}/index.html?marks&seed=1`;
    await page.navigate(url);
    await page.waitFor("window.Module && Module.glacimelMarks && Module.glacimelMarks.ready !== undefined", 120000, "the menu");
    const marks = await page.evaluate("Module.glacimelMarks");
    await new Promise((r) => setTimeout(r, 4000)); // the menu settles
    await page.evaluate("Module.glacimelFrameTimes.length = 0");
    await new Promise((r) => setTimeout(r, 5000));
    const frames = await page.evaluate("Module.glacimelFrameTimes.slice()");
    if (shotsDir) fs.writeFileSync(path.join(shotsDir, "web_menu.png"), await page.screenshot());
    return { firstFrame: marks.firstFrame, ready: marks.ready, frames };
  }, profile);
  fs.rmSync(profile, { recursive: true, force: true });
  return result;
}

// The page while the bundle downloads. From 127.0.0.1 the download is over before a
// picture is taken: this load gets a phone's connection (about 16 Mbit/s).
async function loadingShot(port, viewport, file) {
  return withPage(viewport, async (page) => {
    await page.send("Network.enable");
    await page.send("Network.emulateNetworkConditions",
                    { offline: false, latency: 40, downloadThroughput: 2e6, uploadThroughput: 1e6 });
    await page.navigate(`http://127.0.0.1:${port}/index.html?seed=1`);
    await page.waitFor("document.getElementById('loading-fill') && parseFloat(document.getElementById('loading-fill').style.width) > 40",
                       60000, "the loading bar");
    await new Promise((r) => setTimeout(r, 300)); // the bar's width eases in
    fs.writeFileSync(file, await page.screenshot());
  });
}

// The probe: a WebGL 2 canvas cleared once a frame.
async function measureProbe(port, viewport) {
  return withPage(viewport, async (page) => {
    await page.navigate(`http://127.0.0.1:${port}/probe/probe.html`);
    await page.waitFor("window.probe && window.probe.frames.length >= 300", 60000, "the probe's frames");
    return page.evaluate("window.probe");
  });
}

// A stage: the bot plays until the first stage is on screen.
async function stageShot(port, viewport, file) {
  return withPage(viewport, async (page) => {
    await page.navigate(`http://127.0.0.1:${port}/index.html?autoplay=1&ads=instant&seed=1`);
    await page.waitFor("window.Module && Module.glacimelMarks && Module.glacimelMarks.firstFrame !== undefined", 120000, "the first frame");
    await new Promise((r) => setTimeout(r, 12000));
    fs.writeFileSync(file, await page.screenshot());
  });
}

async function main() {
  const [buildDir, screens] = process.argv.slice(2);
  if (!buildDir || !screens) throw new Error("usage: measure.js BUILD_DIR SCREENS_DIR");
  fs.mkdirSync(screens, { recursive: true });
  const { server, port } = await serve(buildDir, { "/probe/": path.join(__dirname, "probe") });
  try {
    const sizes = {};
    for (const f of ["glacimel.wasm", "glacimel.js", "glacimel.data", "page.js", "index.html", "page.css"]) {
      const bytes = fs.readFileSync(path.join(buildDir, f));
      sizes[f] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
    }
    const player = await returningPlayer(port, kPhone);
    const games = [], probes = [];
    for (let i = 0; i < kRounds; ++i) {
      games.push(await measureGame(port, kPhone, player, i === 0 ? screens : null));
      probes.push(await measureProbe(port, kPhone));
    }
    fs.rmSync(player, { recursive: true, force: true });
    await loadingShot(port, kPhone, path.join(screens, "web_loading.png"));
    await stageShot(port, kPhone, path.join(screens, "web_stage.png"));
    const gameFrames = games.flatMap((g) => g.frames);
    const probeFrames = probes.flatMap((p) => p.frames);
    const report = {
      sizes,
      firstFrameMs: { game: median(games.map((g) => g.firstFrame)), probe: median(probes.map((p) => p.firstFrame)) },
      menuReadyMs: median(games.map((g) => g.ready)),
      frameCallbackMs: {
        game: { p50: percentile(gameFrames, 0.5), p99: percentile(gameFrames, 0.99), n: gameFrames.length },
        probe: { p50: percentile(probeFrames, 0.5), p99: percentile(probeFrames, 0.99), n: probeFrames.length },
      },
    };
    report.ratios = {
      firstFrame: report.firstFrameMs.game / report.firstFrameMs.probe,
      menuReady: report.menuReadyMs / report.firstFrameMs.probe,
      frameCallbackP50: report.frameCallbackMs.game.p50 / report.frameCallbackMs.probe.p50,
    };
    console.log(JSON.stringify(report, null, 2));
  } finally {
    server.close();
  }
}

main().catch((e) => {
  console.error("measure: " + e.message);
  process.exit(1);
});
