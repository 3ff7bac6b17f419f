// A small DevTools-protocol client for Debian's headless Chromium, over the browser's
// debugging pipe (file descriptors 3 and 4), so no WebSocket or npm package is needed.
"use strict";

const { spawn } = require("child_process");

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
];

class Browser {
  // Starts Chromium with the given profile folder; resolves once the pipe answers.
  static async launch({ binary = "chromium", profile, width = 390, height = 844, extraFlags = [] }) {
    const args = [...kChromiumFlags, `--user-data-dir=${profile}`, `--window-size=${width},${height}`, ...extraFlags];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox"); // root (CI) has no sandbox
    const child = spawn(binary, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(child);
    await browser.send("Browser.getVersion");
    return browser;
  }

  constructor(child) {
    this.child = child;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = "";
    this.exited = false;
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
    child.on("exit", () => {
      this.exited = true;
      for (const { reject } of this.pending.values()) reject(new Error("chromium exited: " + this.stderr.slice(-2000)));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  // One protocol command; sessionId addresses a page attached with attach().
  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new Error("chromium is not running"));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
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
    this.send("Browser.close").catch(() => {});
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 15000);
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
    browser.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === "Runtime.consoleAPICalled") {
        const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
        this.console.push({ time: Date.now(), type: m.params.type, text });
        if (this.onConsole) this.onConsole(text, m.params.type);
      } else if (m.method === "Runtime.exceptionThrown") {
        const d = m.params.exceptionDetails;
        this.errors.push((d.exception && d.exception.description) || d.text);
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async open({ width, height, deviceScaleFactor = 1, mobile = true }) {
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
      if (this.browser.exited) throw new Error(`chromium exited while waiting for ${what}`);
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
      if (this.browser.exited) throw new Error(`chromium exited while waiting for ${what}`);
      if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}

module.exports = { Browser, Page };
