// Offline start: the page's files are kept in a cache. Online, every request goes to the
// network first (so a new build is picked up at once) and refreshes the cache; offline,
// the cache answers.
"use strict";

var CACHE = "glacimel-v1";
var SHELL = ["./", "index.html", "page.js", "page.css", "manifest.webmanifest", "glacimel.js", "glacimel.wasm",
             "glacimel.data", "icons/icon-192.png", "icons/icon-256.png", "icons/icon-512.png", "icons/icon.svg"];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(SHELL); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k !== CACHE; }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put(request, copy); });
    }
    return response;
  }).catch(function () {
    // The page with any query string (?autoplay=…) is the same page.
    return caches.match(request, { ignoreSearch: request.mode === "navigate" });
  }));
});
