// The page around the game: downloads the bundle with a loading bar, then starts it; the
// first tap also starts the sound; a fullscreen button; offline start through sw.js.
(function () {
  "use strict";

  var fill = document.getElementById("loading-fill");
  var bar = document.getElementById("loading");
  var statusLine = document.getElementById("loading-status");
  var stage = document.getElementById("stage");

  function showProgress(fraction, text) {
    var percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + "%";
    bar.setAttribute("aria-valuenow", String(percent));
    if (text !== undefined) statusLine.textContent = text;
  }

  function fail(what) {
    statusLine.textContent = what;
    console.error("glacimel: " + what);
  }

  // Fetches every file at once, reporting the bytes received of all of them together.
  function fetchAll(urls, onProgress) {
    var totals = urls.map(function () { return 0; });
    var received = urls.map(function () { return 0; });
    function report() {
      var total = totals.reduce(function (a, b) { return a + b; }, 0);
      var got = received.reduce(function (a, b) { return a + b; }, 0);
      if (total > 0) onProgress(got / total);
    }
    return Promise.all(urls.map(function (url, i) {
      return fetch(url).then(function (response) {
        if (!response.ok) throw new Error(url + ": " + response.status);
        totals[i] = Number(response.headers.get("Content-Length")) || 0;
        if (!response.body || !totals[i]) {
          return response.arrayBuffer().then(function (b) { received[i] = totals[i] = b.byteLength; report(); return b; });
        }
        var reader = response.body.getReader();
        var chunks = [];
        function pump() {
          return reader.read().then(function (step) {
            if (step.done) {
              var out = new Uint8Array(received[i]);
              var at = 0;
              chunks.forEach(function (c) { out.set(c, at); at += c.length; });
              return out.buffer;
            }
            chunks.push(step.value);
            received[i] += step.value.length;
            report();
            return pump();
          });
        }
        return pump();
      });
    }));
  }

  // Browsers start sound only after a gesture: the first tap (which also plays) resumes it.
  function resumeAudio() {
    var sdl = window.Module && Module.SDL2;
    var ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
  }
  var askedNotifications = false;
  function onGesture() {
    resumeAudio();
    // Reminders need the player's leave; asked once, on a tap, as browsers require.
    if (!askedNotifications && typeof Notification !== "undefined" && Notification.permission === "default") {
      askedNotifications = true;
      try { Notification.requestPermission(); } catch (e) { /* older browsers: no reminders */ }
    }
  }
  ["pointerup", "touchend", "keydown"].forEach(function (type) {
    window.addEventListener(type, onGesture, { capture: true, passive: true });
  });
  // Nothing on the page scrolls or zooms: the fingers belong to the game.
  document.addEventListener("touchmove", function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener("gesturestart", function (e) { e.preventDefault(); });
  document.addEventListener("dblclick", function (e) { e.preventDefault(); });

  var fullscreen = document.getElementById("fullscreen");
  if (document.fullscreenEnabled || document.webkitFullscreenEnabled) {
    fullscreen.hidden = false;
    fullscreen.addEventListener("click", function () {
      var inFullscreen = document.fullscreenElement || document.webkitFullscreenElement;
      if (inFullscreen) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        return;
      }
      var request = document.documentElement.requestFullscreen || document.documentElement.webkitRequestFullscreen;
      var done = request.call(document.documentElement, { navigationUI: "hide" });
      if (done && done.then) {
        done.then(function () {
          if (screen.orientation && screen.orientation.lock) screen.orientation.lock("portrait").catch(function () {});
        }).catch(function () {});
      }
    });
  }

  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("sw.js").catch(function (e) { console.warn("glacimel: no offline start: " + e); });
  }

  window.Module = window.Module || {};
  Module.onGlacimelExit = function () {
    statusLine.textContent = "Thanks for playing";
  };
  // The first error is the cause; an abort that follows it adds nothing for the player.
  var stopped = false;
  function stop(what) {
    if (stopped) return;
    stopped = true;
    bar.classList.remove("done");
    fail("The game stopped: " + what);
  }
  Module.onAbort = stop;
  Module.onGlacimelCrash = stop;

  showProgress(0, "Loading…");
  fetchAll(["glacimel.wasm", "glacimel.data"], function (f) { showProgress(f * 0.95); })
    .then(function (files) {
      Module.wasmBinary = files[0];
      Module.getPreloadedPackage = function () { return files[1]; };
      showProgress(0.97, "Starting…");
      // The loading screen goes once the game draws its own frames.
      (function waitForFirstFrame() {
        if (Module.glacimelMarks && Module.glacimelMarks.firstFrame !== undefined) {
          showProgress(1, "");
          bar.classList.add("done");
          return;
        }
        requestAnimationFrame(waitForFirstFrame);
      })();
      var script = document.createElement("script");
      script.src = "glacimel.js";
      script.onerror = function () { fail("Could not load the game"); };
      document.body.appendChild(script);
    })
    .catch(function (e) { fail("Could not load the game (" + e.message + ")"); });
})();
