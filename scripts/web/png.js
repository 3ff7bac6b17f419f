// Reads the pixels of an 8-bit, non-interlaced PNG (what Chromium's screenshots are) and
// tells whether a picture shows something: a game screen, not a blank or one-colour canvas.
"use strict";

const zlib = require("zlib");

function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let pos = 8;
  let width = 0, height = 0, colorType = 0, bitDepth = 0, interlace = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString("latin1", pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      bitDepth = data[8];
      colorType = data[9];
      interlace = data[12];
    } else if (type === "IDAT") {
      idat.push(data);
    } else if (type === "IEND") {
      break;
    }
    pos += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[colorType];
  if (bitDepth !== 8 || !channels || interlace !== 0) throw new Error(`unsupported PNG (type ${colorType}, depth ${bitDepth})`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = prev[x];
      const c = x >= channels ? prev[x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = v & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      rgba[(y * width + x) * 4] = line[x * channels];
      rgba[(y * width + x) * 4 + 1] = line[x * channels + 1];
      rgba[(y * width + x) * 4 + 2] = line[x * channels + 2];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba };
}

// Colour statistics of a picture: distinct colours (at 4 bits a channel), the share of the
// most common one, the luminance's standard deviation and the mean of each channel.
function pictureStats({ width, height, rgba }) {
  const counts = new Map();
  let sum = 0, sum2 = 0;
  const mean = [0, 0, 0];
  const n = width * height;
  for (let i = 0; i < n; ++i) {
    const r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
    const key = ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
    const l = 0.299 * r + 0.587 * g + 0.114 * b;
    sum += l;
    sum2 += l * l;
    mean[0] += r; mean[1] += g; mean[2] += b;
  }
  const top = Math.max(...counts.values());
  const avg = sum / n;
  return {
    colours: counts.size,
    topShare: top / n,
    lumaStdDev: Math.sqrt(Math.max(0, sum2 / n - avg * avg)),
    mean: mean.map((m) => Math.round(m / n)),
  };
}

// Why the picture does not look like a game screen; empty when it does.
function blankReason(stats) {
  if (stats.colours < 40) return `only ${stats.colours} colours`;
  if (stats.topShare > 0.85) return `${Math.round(stats.topShare * 100)}% of it is one colour`;
  if (stats.lumaStdDev < 12) return `almost flat (luminance deviation ${stats.lumaStdDev.toFixed(1)})`;
  if (Math.max(...stats.mean) < 24) return "almost black";
  return "";
}

module.exports = { decodePng, pictureStats, blankReason };
