// A small DevTools-protocol client for Debian's headless Chromium, over the browser's
// debugging pipe (file descriptors 3 and 4), so no WebSocket or npm package is needed.
//
// Every command is bounded. Failures of the browser itself (it does not start, exits, or
// its pipe stops answering) are InfraErrors, which a test may retry; a page that stops
// answering while the browser still does, or whose renderer crashes, is the game's fault.
"use strict";

const { spawn } = require("child_process");

const kLaunchTimeoutMs = 60000;
const kCommandTimeoutMs = 60000;
const kPingTimeoutMs = 10000;

class InfraError extends Error {}

const kChromiumFlags = [
  "--headless=new",
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--remote-debugging-pipe",
  "--no-first-run",
  "--no-default-browser-check",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--mute-audio",
  // Frames keep coming while the page is "hidden" in a headless window.
  "--disable-background-timer-throttling",
  "--disable-renderer-backgrounding",
  "--disable-backgrounding-occluded-windows",
  // The game's first tap starts the sound; tests have no tap.
  "--autoplay-policy=no-user-gesture-required",
  // CI machines and containers often lack the user namespaces the sandbox needs, or give
  // /dev/shm a few megabytes. The browser only ever loads our own page from 127.0.0.1.
  "--no-sandbox",
  "--disable-dev-shm-usage",
];

// Browsers still running, killed if the test process is cut short.
const gLive = new Set();
function killAll() {
  for (const child of gLive) child.kill("SIGKILL");
}
process.on("exit", killAll);
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.on(signal, () => {
    killAll();
    process.exit(1);
  });
}

class Browser {
  // Starts Chromium with the given profile folder; resolves once the pipe answers.
  static async launch({ binary = "chromium", profile, width = 390, height = 844, extraFlags = [] }) {
    const args = [...kChromiumFlags, `--user-data-dir=${profile}`, `--window-size=${width},${height}`, ...extraFlags];
    const child = spawn(binary, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(child);
    try {
      await browser.send("Browser.getVersion", {}, undefined, kLaunchTimeoutMs);
    } catch (e) {
      browser.kill();
      throw new InfraError(`chromium did not start: ${e.message}`);
    }
    return browser;
  }

  constructor(child) {
    this.child = child;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = "";
    this.exited = false;
    gLive.add(child);
    let buffer = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    child.stderr.on("data", (d) => {
      this.stderr = (this.stderr + d.toString()).slice(-20000);
    });
    const gone = (why) => {
      if (this.exited) return;
      this.exited = true;
      gLive.delete(child);
      for (const w of this.pending.values()) {
        clearTimeout(w.timer);
        w.reject(new InfraError(`chromium ${why}: ${this.stderr.slice(-2000)}`));
      }
      this.pending.clear();
    };
    child.on("error", (e) => gone(`could not be run (${e.message})`));
    // A write to a browser that already died fails here; its exit reports it.
    for (const stream of [child.stdio[3], child.stdio[4]]) stream.on("error", () => {});
    child.on("exit", (code, signal) => gone(`exited (${signal || code})`));
  }

  kill() {
    if (!this.exited) this.child.kill("SIGKILL");
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      clearTimeout(waiter.timer);
      this.pending.delete(message.id);
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  // One protocol command; sessionId addresses a page attached with newPage(). Rejects
  // after timeoutMs: an InfraError when the browser itself no longer answers.
  send(method, params = {}, sessionId = undefined, timeoutMs = kCommandTimeoutMs) {
    if (this.exited) return Promise.reject(new InfraError("chromium is not running: " + this.stderr.slice(-2000)));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        this.timedOut(method, sessionId, timeoutMs).then(reject, reject);
      }, timeoutMs);
      this.pending.set(id, { resolve, reject, method, timer });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // The error for a command that got no answer: whose fault it is depends on whether
  // the browser still answers.
  async timedOut(method, sessionId, timeoutMs) {
    const what = `${method} got no answer in ${timeoutMs / 1000} s`;
    if (!sessionId) return new InfraError(`the DevTools pipe stopped answering: ${what}`);
    try {
      await this.send("Browser.getVersion", {}, undefined, kPingTimeoutMs);
    } catch (e) {
      return new InfraError(`the DevTools pipe stopped answering: ${what}`);
    }
    return new Error(`the page stopped answering (the game is stuck in a frame?): ${what}`);
  }

  on(listener) {
    this.listeners.push(listener);
  }

  // A new page, attached: answers a Page with its own session.
  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    return new Page(this, sessionId, targetId);
  }

  async close() {
    if (this.exited) return;
    const gone = new Promise((resolve) => this.child.once("exit", resolve));
    this.send("Browser.close", {}, undefined, 15000).catch(() => {});
    const timer = setTimeout(() => this.kill(), 15000);
    await gone;
    clearTimeout(timer);
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = []; // {time, type, text}
    this.errors = [];
    this.crashed = false; // the renderer died: the page is gone
    this.expectErrors = false; // else an uncaught error ends any wait at once
    browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === "Runtime.consoleAPICalled") {
        const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
        this.console.push({ time: Date.now(), type: m.params.type, text });
        if (this.onConsole) this.onConsole(text, m.params.type);
      } else if (m.method === "Runtime.exceptionThrown") {
        const d = m.params.exceptionDetails;
        this.errors.push((d.exception && d.exception.description) || d.text);
      } else if (m.method === "Inspector.targetCrashed") {
        this.crashed = true;
      }
    });
  }

  async send(method, params = {}) {
    try {
      return await this.browser.send(method, params, this.sessionId);
    } catch (e) {
      if (this.crashed) throw new Error(`the page crashed (${method} got no answer)`);
      throw e;
    }
  }

  async open({ width, height, deviceScaleFactor = 1, mobile = true }) {
    await this.send("Inspector.enable");
    await this.send("Runtime.enable");
    await this.send("Page.enable");
    await this.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor, mobile });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    // A headless window never has the focus; the game pauses without it, as on a phone.
    await this.send("Emulation.setFocusEmulationEnabled", { enabled: true });
  }

  navigate(url) {
    return this.send("Page.navigate", { url });
  }

  // The value of a JavaScript expression in the page (promises awaited).
  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error("page: " + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Polls predicate (an expression) until it is true; throws after timeoutMs.
  async waitFor(expression, timeoutMs, what) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      if (await this.evaluate(`Boolean(${expression})`)) return;
      this.checkAlive(what);
      if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // Waits for a console line matching re, from line number from on; answers the match,
  // with m.line the number of the line that matched.
  async waitForConsole(re, timeoutMs, what, from = 0) {
    const deadline = Date.now() + timeoutMs;
    for (let seen = from; ; ) {
      for (; seen < this.console.length; ++seen) {
        const m = re.exec(this.console[seen].text);
        if (m) {
          m.line = seen;
          return m;
        }
      }
      this.checkAlive(what);
      if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  checkAlive(what) {
    if (this.crashed) throw new Error(`the page crashed while waiting for ${what}`);
    if (this.errors.length && !this.expectErrors) throw new Error(`the page threw while waiting for ${what}: ${this.errors[0]}`);
    if (this.browser.exited) throw new InfraError(`chromium exited while waiting for ${what}: ${this.browser.stderr.slice(-2000)}`);
  }

  // The game's crash report (see web/pre.js), waiting up to timeoutMs for it; "" if none.
  async crashReport(timeoutMs) {
    const find = () => this.console.find((c) => c.text.startsWith("glacimel-crash "));
    for (const deadline = Date.now() + timeoutMs; !find() && Date.now() < deadline && !this.crashed && !this.browser.exited; )
      await new Promise((r) => setTimeout(r, 100));
    return find() ? find().text : "";
  }

  // The last lines the page printed, for a failure's message.
  consoleTail(lines = 20) {
    return this.console.slice(-lines).map((c) => `  [page ${c.type}] ${c.text.slice(0, 300)}`).join("\n");
  }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}

module.exports = { Browser, Page, InfraError };
