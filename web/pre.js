// Runs inside the game module before main(): the page's side of the platform layer.
// - the command line from the query string (?autoplay=2&ads=instant&seed=1)
// - the data directory on IndexedDB (IDBFS at /data), loaded before main() and saved
//   after writes at most once a frame (the game calls glacimelSyncData between frames),
//   and whenever the page is hidden or left
// - start-up marks and the time spent in each frame callback, for the page's tests
// - crash reports: an error that ends the game goes to the console once, with the stack
//   where it was thrown, its wasm frames named from glacimel.js.symbols

(function () {
  "use strict";

  // Only the options that make sense in a page; others (files, modes) are ignored.
  var kValueOptions = ["autoplay", "ads", "seed", "frames"];
  var kFlagOptions = ["stats"];
  var query = new URLSearchParams(window.location.search);
  var args = [];
  kValueOptions.forEach(function (name) {
    if (query.has(name)) args.push("--" + name, query.get(name));
  });
  kFlagOptions.forEach(function (name) {
    if (query.has(name)) args.push("--" + name);
  });
  var canvas = document.getElementById("canvas");
  // The game starts at the canvas's size on the page; SDL follows it when it changes.
  var rect = canvas.getBoundingClientRect();
  args.push("--window", Math.max(64, Math.round(rect.width)) + "x" + Math.max(64, Math.round(rect.height)));
  Module.arguments = args;
  Module.canvas = canvas;

  Module.glacimelMarks = { pageStart: 0 };
  var print = Module.print || console.log.bind(console);
  Module.print = function (line) {
    var m = /^glacimel-mark (\S+)/.exec(line);
    if (m) Module.glacimelMarks[m[1]] = performance.now();
    print(line);
  };
  Module.printErr = Module.printErr || console.warn.bind(console);

  // Time inside each frame callback (ms), the last 600, for measurements.
  var frameStart = 0;
  Module.glacimelFrameTimes = [];
  Module.preMainLoop = function () {
    frameStart = performance.now();
    if (!("firstFrame" in Module.glacimelMarks)) Module.glacimelMarks.firstFrame = frameStart;
  };
  Module.postMainLoop = function () {
    var t = Module.glacimelFrameTimes;
    t.push(performance.now() - frameStart);
    if (t.length > 600) t.shift();
  };

  // ------------------------------------------------------------------ crash reports
  Error.stackTraceLimit = 60; // a game's stack is deeper than the default ten frames
  // A thrown C++ exception is a bare number to the browser: its stack is taken at the throw.
  var lastThrowStack = "";
  if (typeof ___cxa_throw === "function") {
    var cxaThrow = ___cxa_throw;
    ___cxa_throw = function (ptr, type, destructor) {
      lastThrowStack = new Error().stack.split("\n").slice(2).join("\n");
      return cxaThrow(ptr, type, destructor);
    };
  }
  var symbols = null; // function index -> name, fetched when the first report needs it
  function loadSymbols() {
    if (!symbols) {
      symbols = fetch("glacimel.js.symbols")
        .then(function (r) { if (!r.ok) throw new Error(r.status); return r.text(); })
        .then(function (text) {
          var names = {};
          text.split("\n").forEach(function (line) {
            var colon = line.indexOf(":");
            // Characters outside a name's usual set are escaped as \28 for "(".
            if (colon > 0) names[line.slice(0, colon)] = line.slice(colon + 1).replace(/\\([0-9a-f]{2})/g, function (all, hex) {
              return String.fromCharCode(parseInt(hex, 16));
            });
          });
          return names;
        })
        .catch(function () { return {}; });
    }
    return symbols;
  }
  // "at wasm://wasm/…:wasm-function[123]:0x4f2" -> "at eng::Engine::Update() [wasm 123:0x4f2]"
  Module.glacimelNameFrames = function (stack, names) {
    return String(stack || "").replace(/(?:\S*\.wasm\.)?\S*wasm-function\[(\d+)\]:(0x[0-9a-f]+)\)?/g, function (all, index, offset) {
      return index in names ? names[index] + " [wasm " + index + ":" + offset + "]" : all;
    }).replace(/\(([^()]+ \[wasm \d+:0x[0-9a-f]+\])/g, "$1");
  };
  var crashed = false;
  // Reports the error that stopped the game, once: the first is the cause, the rest follow from it.
  function reportCrash(message, stack) {
    if (crashed) return;
    crashed = true;
    if (Module.onGlacimelCrash) Module.onGlacimelCrash(message);
    loadSymbols().then(function (names) {
      console.error("glacimel-crash " + message + "\n" + Module.glacimelNameFrames(stack, names));
    });
  }
  // Called by the game when an exception leaves a frame; the abort that follows stops it.
  Module.glacimelUncaught = function (what) {
    reportCrash("uncaught exception: " + what, lastThrowStack);
  };
  // Only errors from the game's own code: they end its main loop. The page's do not.
  function fromGame(error, file) {
    if (typeof error === "number") return true;
    var stack = (error && error.stack) || "";
    return /wasm-function|glacimel\.js/.test(stack) || /glacimel\.js$/.test(file || "");
  }
  window.addEventListener("error", function (e) {
    var error = e.error;
    if (!fromGame(error, e.filename)) return;
    if (typeof error === "number") reportCrash("uncaught exception", lastThrowStack);
    else reportCrash((error && error.message) || e.message, (error && error.stack) || "");
  });
  window.addEventListener("unhandledrejection", function (e) {
    var error = e.reason;
    if (!fromGame(error)) return;
    reportCrash("unhandled rejection: " + ((error && error.message) || error), (error && error.stack) || "");
  });

  var dirty = false;
  var syncing = false;
  var exited = false;
  function underData(path) {
    return typeof path === "string" && (path === "/data" || path.indexOf("/data/") === 0);
  }
  // Saves the data directory to IndexedDB when something in it changed since the last save.
  Module.glacimelSyncData = function () {
    if (!dirty || syncing) return;
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        dirty = true; // tried again next frame
        console.warn("glacimel: saving the data directory failed: " + err);
      } else if (dirty && exited) {
        Module.glacimelSyncData(); // no frame follows to do it
      }
    });
  };
  // Whether everything written is in IndexedDB.
  Module.glacimelSaved = function () {
    return !dirty && !syncing;
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.XDG_DATA_HOME = "/data";
    if (query.has("marks")) ENV.GLACIMEL_STARTUP_MARKS = "1";
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    // Every change under /data goes through these; stdout and the assets do not count.
    // The argument is a stream, a file descriptor or a path; rename has two paths.
    var pathOf = function (a) {
      return a && typeof a === "object" ? a.path : typeof a === "number" ? (FS.getStream(a) || {}).path : a;
    };
    ["write", "ftruncate", "truncate", "rename", "unlink", "rmdir", "mkdir", "writeFile"].forEach(function (name) {
      var inner = FS[name];
      FS[name] = function () {
        if (underData(pathOf(arguments[0])) || (name === "rename" && underData(arguments[1]))) dirty = true;
        return inner.apply(this, arguments);
      };
    });
    addRunDependency("glacimel-data");
    FS.syncfs(true, function (err) {
      if (err) console.warn("glacimel: the saved data could not be read: " + err);
      removeRunDependency("glacimel-data");
    });
  });

  function saveNow() {
    if (typeof FS !== "undefined" && Module.calledRun) Module.glacimelSyncData();
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") saveNow();
  });
  window.addEventListener("pagehide", saveNow);

  Module.glacimelExited = function (status) {
    exited = true;
    console.log("glacimel-exit " + status);
    if (Module.onGlacimelExit) Module.onGlacimelExit(status);
    // What the last frames wrote is saved even though no frame follows.
    saveNow();
  };
})();
