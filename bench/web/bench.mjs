// The web figures, printed as rows of bench/run's table:
// - first load: the bytes a static server sends (gzip) until the first interactive frame, and
//   the biggest parts (goal at most 5 MB, the strictest game portal's limit);
// - navigation to the first interactive frame in headless Chromium on loopback (goal 2 s),
//   median of fresh contexts (nothing cached);
// - the median frame time over 10 s of the bot's play at 1280x720 in headless Chromium (the time
//   between animation frames, and the page's own work in each frame callback), against the
//   desktop build's median real time per frame of the same bot's play headless, in the same run.
//
//   bench/web/run [--site build-web/site] [--desktop build-release] [--runs 5]
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, statSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { ROOT, serveSite, launch, waitFor } from "../../tests/web/support.mjs";

const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : dflt;
};
const site = resolve(ROOT, opt("--site", "build-web/site"));
const desktop = resolve(ROOT, opt("--desktop", "build-release"));
const runs = Number(opt("--runs", "5"));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
const mb = (n) => (n / 1e6).toFixed(2) + " MB";
const row = (name, value, note) => console.log(`${name.padEnd(44)} ${value.padStart(12)}  ${note}`);

// Counts each animation-frame callback's time, installed before the game's script runs.
const FRAME_PROBE = () => {
  const raf = window.requestAnimationFrame.bind(window);
  window.arrowProbe = { work: [], at: [], on: false };
  window.requestAnimationFrame = (cb) => raf((t) => {
    const p = window.arrowProbe;
    const start = performance.now();
    try {
      cb(t);
    } finally {
      if (p.on) {
        p.work.push(performance.now() - start);
        p.at.push(start);
      }
    }
  });
};

async function firstLoads(browser, server) {
  const times = [], bytes = [];
  let parts = [];
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    const before = server.stats.bytes;
    server.stats.requests.length = 0;
    await page.goto(server.url);
    const ms = await waitFor(page, () => window.arrowFirstFrameMs, 60_000, "the first frame");
    times.push(ms);
    bytes.push(server.stats.bytes - before);
    parts = [...server.stats.requests];
    await context.close();
  }
  return { ms: median(times), bytes: median(bytes), parts };
}

async function browserFrames(browser, server) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.addInitScript(FRAME_PROBE);
  const page = await context.newPage();
  await page.goto(server.url + "?autoplay=30&seed=1");
  await waitFor(page, () => window.arrowFirstFrameMs, 60_000, "the first frame");
  await page.waitForTimeout(1000);  // past the start-up frames
  await page.evaluate(() => { window.arrowProbe.on = true; });
  await page.waitForTimeout(10_000);
  const probe = await page.evaluate(() => {
    window.arrowProbe.on = false;
    return window.arrowProbe;
  });
  await context.close();
  const gaps = probe.at.slice(1).map((t, i) => t - probe.at[i]);
  return { work: median(probe.work), interval: median(gaps), frames: probe.work.length };
}

function desktopFrames() {
  const exe = join(desktop, "app", "arrow");
  if (!existsSync(exe)) return null;
  const times = [];
  for (let i = 0; i < 3; i++) {
    const data = mkdtempSync(join(tmpdir(), "arrow-webbench-"));
    const r = spawnSync(exe, ["--headless", "--autoplay", "--levels", "3", "--seed", "1",
                              "--render-every-frame", "--size", "1280x720", "--data-dir", data,
                              "--report", join(data, "report.json")],
                        { env: { ...process.env, SDL_VIDEODRIVER: "offscreen",
                                 SDL_AUDIODRIVER: "dummy", ARROW_LOOPBACK_ONLY: "1" } });
    const log = existsSync(join(data, "arrow.log")) ? readFileSync(join(data, "arrow.log"), "utf8") : "";
    rmSync(data, { recursive: true, force: true });
    const m = /the bot played \d+ frames, real time per frame: median ([\d.]+) ms/.exec(log);
    if (r.status !== 0 || !m) throw new Error(`the desktop bot's run failed (${exe})`);
    times.push(Number(m[1]));
  }
  return median(times);
}

// The assets packed into arrow.data, each gzipped as it would travel inside the package.
function biggestAssets(n) {
  const all = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const p = join(dir, name);
      if (statSync(p).isDirectory()) walk(p);
      else all.push({ name: relative(join(ROOT, "assets"), p), gz: gzipSync(readFileSync(p)).length });
    }
  };
  walk(join(ROOT, "assets"));
  return all.sort((a, b) => b.gz - a.gz).slice(0, n);
}

const server = await serveSite(site);
const browser = await launch();
try {
  const load = await firstLoads(browser, server);
  const frames = await browserFrames(browser, server);
  const desk = desktopFrames();
  console.log("web (headless Chromium " + browser.version() + ", loopback, gzip):");
  const parts = load.parts.sort((a, b) => b.bytes - a.bytes)
    .filter((p) => p.bytes >= 1000)
    .map((p) => `${p.path === "/" ? "index.html" : p.path.slice(1)} ${mb(p.bytes)}`).join(", ");
  row("first load, bytes sent", mb(load.bytes), `goal <= 5 MB; ${parts}`);
  row("", "", "biggest assets (gzip): " +
      biggestAssets(3).map((a) => `${a.name} ${mb(a.gz)}`).join(", "));
  row("navigation to the first interactive frame", load.ms.toFixed(0) + " ms",
      `goal <= 2000 ms; median of ${runs} fresh loads`);
  row("frame time of play, 1280x720, browser", frames.interval.toFixed(2) + " ms",
      `median time between the ${frames.frames} animation frames of 10 s (software WebGL)`);
  row("  the page's own work a frame", frames.work.toFixed(2) + " ms",
      "median time in the frame callback (drawing is the GPU process's, not counted)");
  if (desk !== null) {
    row("frame time of play, 1280x720, desktop", desk.toFixed(2) + " ms",
        `median, the same bot headless, software renderer (${relative(ROOT, desktop)})`);
  } else {
    row("frame time of play, 1280x720, desktop", "-", `no ${relative(ROOT, desktop)}/app/arrow`);
  }
} finally {
  await browser.close();
  await server.close();
}
