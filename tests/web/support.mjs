// Shared by the browser test and the web figures: a static server for build-web/site on
// 127.0.0.1 (gzip, as a static host sends it), Debian's Chromium through Playwright, and a small
// PNG reader for looking at screenshots.
import { createServer } from "node:http";
import { readFileSync, readdirSync, statSync, existsSync } from "node:fs";
import { join, extname, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync, inflateSync } from "node:zlib";
import { chromium } from "playwright-core";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const SITE = resolve(process.env.ARROW_WEB_SITE || join(ROOT, "build-web/site"));
export const CHROMIUM = process.env.ARROW_CHROMIUM || "/usr/bin/chromium";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
};

// Every file of the site, read and gzipped once (level 9, as a host precompresses).
export function siteFiles(dir = SITE) {
  if (!existsSync(join(dir, "index.html"))) {
    throw new Error(`no web build in ${dir}: run ./scripts/web.sh first`);
  }
  const files = new Map();
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (!statSync(path).isFile()) continue;
    const body = readFileSync(path);
    files.set("/" + name, { body, gz: gzipSync(body, { level: 9 }), type: TYPES[extname(name)] });
  }
  return files;
}

// Serves the site on 127.0.0.1 at a port the system picks; counts the bytes sent.
export async function serveSite(dir = SITE) {
  const files = siteFiles(dir);
  const stats = { bytes: 0, requests: [] };
  const server = createServer((req, res) => {
    const path = new URL(req.url, "http://127.0.0.1").pathname;
    const f = files.get(path === "/" ? "/index.html" : path);
    if (!f) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
      return;
    }
    const gzip = /\bgzip\b/.test(req.headers["accept-encoding"] || "");
    const body = gzip ? f.gz : f.body;
    const headers = { "Content-Type": f.type || "application/octet-stream",
                      "Content-Length": body.length, "Cache-Control": "no-cache" };
    if (gzip) headers["Content-Encoding"] = "gzip";
    res.writeHead(200, headers);
    res.end(body);
    stats.bytes += body.length;
    stats.requests.push({ path, bytes: body.length });
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, stats, files, close: () => new Promise((ok) => server.close(ok)) };
}

// Headless Debian Chromium with a software WebGL (no GPU on these machines).
export async function launch() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--ignore-gpu-blocklist", "--autoplay-policy=no-user-gesture-required",
           "--no-first-run", "--disable-background-networking", "--disable-extensions"],
  });
}

// Polls `fn` (in the page) until it returns a truthy value or `ms` pass; returns the value.
export async function waitFor(page, fn, ms, what, arg) {
  try {
    const handle = await page.waitForFunction(fn, arg, { timeout: ms, polling: 100 });
    return await handle.jsonValue();
  } catch (e) {
    const state = await page.evaluate(() => window.arrowState).catch(() => "?");
    throw new Error(`timed out after ${ms} ms waiting for ${what} (arrowState ${state})`);
  }
}

// A PNG screenshot as {width, height, rgba}: 8-bit RGB or RGBA, not interlaced (what Chromium
// writes).
export function decodePng(buf) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString("ascii", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8], color = data[9], interlace = data[12];
      if (depth !== 8 || interlace !== 0 || (color !== 2 && color !== 6)) {
        throw new Error(`unsupported PNG (depth ${depth}, color ${color}, interlace ${interlace})`);
      }
      channels = color === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      idat.push(data);
    } else if (type === "IEND") {
      break;
    }
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  const prev = Buffer.alloc(stride);
  const cur = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    raw.copy(cur, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? cur[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = cur[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = v & 0xff;
    }
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      out[o] = cur[x * channels];
      out[o + 1] = cur[x * channels + 1];
      out[o + 2] = cur[x * channels + 2];
      out[o + 3] = channels === 4 ? cur[x * channels + 3] : 255;
    }
    cur.copy(prev);
  }
  return { width, height, rgba: out };
}

// Runs of rows (top to bottom) holding at least `minPerRow` pixels that `match` (r, g, b), each
// as its centre and height: finds a button by its colour, as a person would by eye.
export function findBlobs(img, match, minRows = 5, minPerRow = 20) {
  const blobs = [];
  let run = [];
  const close = () => {
    if (run.length >= minRows) {
      const n = run.reduce((s, r) => s + r.n, 0);
      const sx = run.reduce((s, r) => s + r.sx, 0);
      blobs.push({ x: sx / n, y: (run[0].y + run[run.length - 1].y) / 2, rows: run.length,
                   perRow: n / run.length, left: Math.min(...run.map((r) => r.lo)),
                   right: Math.max(...run.map((r) => r.hi)) });
    }
    run = [];
  };
  for (let y = 0; y < img.height; y++) {
    let n = 0, sx = 0, lo = img.width, hi = -1;
    for (let x = 0; x < img.width; x++) {
      const o = (y * img.width + x) * 4;
      if (match(img.rgba[o], img.rgba[o + 1], img.rgba[o + 2])) {
        n++; sx += x; lo = Math.min(lo, x); hi = x;
      }
    }
    if (n >= minPerRow) run.push({ y, n, sx, lo, hi });
    else close();
  }
  close();
  return blobs;
}

// What a person sees on the game's screen, from a screenshot (CSS pixels).
export const GREEN = (r, g, b) => g > 150 && r < 140 && b < 100 && g - r > 60;
export const ORANGE = (r, g, b) => r > 220 && g > 100 && g < 190 && b < 80;
const CREAM = (r, g, b) => r > 235 && g > 215 && b > 170 && b < 245;

export function fraction(img, match) {
  let n = 0;
  for (let o = 0; o < img.rgba.length; o += 4) {
    if (match(img.rgba[o], img.rgba[o + 1], img.rgba[o + 2])) n++;
  }
  return n / (img.width * img.height);
}

// The consent dialog: a large cream panel with its green Confirm button, the lowest green
// element on it. Returns the button's centre, or null.
export function consentButton(img) {
  if (fraction(img, CREAM) < 0.15) return null;
  const blobs = findBlobs(img, GREEN, 5, Math.max(8, img.width / 40))
    .filter((b) => b.right - b.left < img.width * 0.7 && b.y < img.height * 0.9);
  return blobs.length ? blobs[blobs.length - 1] : null;
}

// A full-screen test ad: a cream panel, no green button, the orange close button top right.
export function interstitialClose(img) {
  if (fraction(img, CREAM) < 0.15) return null;
  if (consentButton(img)) return null;
  const close = findBlobs(img, ORANGE, 5, 6)
    .filter((b) => b.x > img.width * 0.7 && b.y < img.height * 0.25);
  return close.length ? close[0] : null;
}

// The menu's PLAY button: the longest unbroken green stretch of a row (the round buttons are
// short, the grass along the bottom spans the screen), at the middle of the rows that have it.
export function playButton(img) {
  if (fraction(img, CREAM) >= 0.15) return null;
  const rows = [];
  for (let y = 0; y < img.height * 0.85; y++) {
    let best = { len: 0, mid: 0 }, start = -1, gap = 0;
    for (let x = 0; x <= img.width; x++) {
      const o = (y * img.width + x) * 4;
      const on = x < img.width && GREEN(img.rgba[o], img.rgba[o + 1], img.rgba[o + 2]);
      if (on) {
        if (start < 0) start = x;
        gap = 0;
      } else if (start >= 0 && ++gap > 3) {
        const len = x - gap - start;
        if (len > best.len) best = { len, mid: start + len / 2 };
        start = -1;
        gap = 0;
      }
    }
    if (best.len < img.width * 0.8) rows.push({ y, ...best });
  }
  const top = rows.reduce((a, b) => (b.len > a.len ? b : a), { len: 0 });
  if (top.len < img.width / 12) return null;
  const band = rows.filter((r) => r.len >= top.len * 0.8 && Math.abs(r.mid - top.mid) < 20);
  return { x: top.mid, y: band[Math.floor(band.length / 2)].y, len: top.len };
}
