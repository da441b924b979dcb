// [Web] the game in headless Chromium, from a static server on 127.0.0.1, played as a person
// plays it: the consent dialog answered by a press, the menu's PLAY pressed, the bow drawn by a
// held press, the test interstitial closed with its X; then the bot's three levels
// (?autoplay=3&seed=1), its report read from the page, and a reload that must keep the record
// and the consent answer. The first start is played again on a phone (412x915, touch).
// Screenshots go to build-web/shots/ (ARROW_WEB_SHOTS=docs/screenshots to refresh the README's).
//
//   cd tests/web && npm ci && node --test
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import {
  ROOT, serveSite, launch, waitFor, decodePng, consentButton, interstitialClose, playButton,
} from "./support.mjs";

const SHOTS = resolve(ROOT, process.env.ARROW_WEB_SHOTS || "build-web/shots");
// Every wait is bounded; these are generous for two busy cores and a software WebGL.
const START_MS = 60_000;
const SCREEN_MS = 30_000;
const BOT_MS = 240_000;

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
  mkdirSync(SHOTS, { recursive: true });
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// The page's console, kept for the failure message.
function watch(page) {
  const lines = [];
  page.on("console", (m) => lines.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => lines.push(`pageerror: ${e.message}`));
  return lines;
}

async function look(page) {
  return decodePng(await page.screenshot({ scale: "css" }));
}

// Takes screenshots until `find` sees what it looks for; returns what it found and the picture.
async function lookFor(page, find, what, ms = SCREEN_MS) {
  const until = Date.now() + ms;
  let png = null;
  while (Date.now() < until) {
    png = await page.screenshot({ scale: "css" });
    const found = find(decodePng(png));
    if (found) return { found, png };
    await page.waitForTimeout(250);
  }
  // What was on the screen instead, for whoever reads the failure.
  if (png) writeFileSync(join(SHOTS, `failed-${what.replace(/\W+/g, "-")}.png`), png);
  throw new Error(`no ${what} on the screen within ${ms} ms (seen: failed-*.png in ${SHOTS})`);
}

async function started(page, url) {
  await page.goto(url);
  await waitFor(page, () => window.arrowState === "running" && window.arrowFirstFrameMs > 0,
                START_MS, "the first interactive frame");
}

// Real input: the mouse, or touches sent through the browser's input pipeline.
function mouse(page) {
  return {
    press: (x, y) => page.mouse.click(x, y),
    hold: async (x, y, ms, during) => {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.waitForTimeout(ms);
      await during();
      await page.mouse.up();
    },
  };
}
async function touch(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, x, y) => cdp.send("Input.dispatchTouchEvent",
                                        { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
  return {
    press: (x, y) => page.touchscreen.tap(x, y),
    hold: async (x, y, ms, during) => {
      await send("touchStart", x, y);
      await page.waitForTimeout(ms);
      await during();
      await send("touchEnd", x, y);
    },
  };
}

// Presses what `find` located until the screen shows `after`: a press that lands while a panel
// is still coming in is lost, and a person presses again.
async function pressUntil(page, input, at, after, what, tries = 4) {
  for (let i = 0; i < tries; i++) {
    await input.press(at.x, at.y);
    try {
      return await lookFor(page, after, what, 4000);
    } catch (e) {
      if (i === tries - 1) throw e;
    }
  }
}

function save(name, png) {
  writeFileSync(join(SHOTS, `web-${name}.png`), png);
}

// A first start as a person plays it. Returns nothing; fails on the first thing not seen.
async function firstStart(page, input, shape) {
  const { width, height } = page.viewportSize();
  await started(page, site.url);
  const consent = await lookFor(page, consentButton, "consent dialog");
  save(`consent-${shape}`, consent.png);
  const synced = await page.evaluate(() => window.arrowStorageSynced || 0);
  await input.press(consent.found.x, consent.found.y);
  // The answer is written, and the intro plays into the menu.
  await waitFor(page, (n) => (window.arrowStorageSynced || 0) > n, SCREEN_MS,
                "the consent answer to be stored", synced);
  const menu = await lookFor(page, playButton, "menu with its PLAY button");
  await page.waitForTimeout(1500);  // the intro's last movements
  const play = playButton(await look(page)) || menu.found;
  save(`menu-${shape}`, await page.screenshot({ scale: "css" }));

  // The first game start shows no interstitial: the play screen, and a held press draws the bow.
  await pressUntil(page, input, play, (img) => !playButton(img) && !consentButton(img),
                   "play screen");
  await page.waitForTimeout(1000);
  await input.hold(width * 0.55, height * 0.35, 900, async () => {
    save(`aim-${shape}`, await page.screenshot({ scale: "css" }));
  });

  // Back to the menu (Esc is the back key) and PLAY again: a test interstitial, closed by its X.
  // It comes only once the sandbox has loaded one; until then a start goes straight to play, and
  // a person goes back and tries again.
  let ad = null;
  for (let i = 0; i < 4 && !ad; i++) {
    await page.waitForTimeout(1500);
    await page.keyboard.press("Escape");
    const again = await lookFor(page, playButton, "menu after Esc");
    await page.waitForTimeout(800);
    await input.press(again.found.x, again.found.y);
    ad = await lookFor(page, interstitialClose, "test interstitial", 8000).catch(() => null);
  }
  assert.ok(ad, "a test interstitial before a later game start");
  save(`interstitial-${shape}`, ad.png);
  await page.waitForTimeout(500);
  await pressUntil(page, input, ad.found, (img) => !interstitialClose(img) && !playButton(img),
                   "play after the ad");
}

test("landscape: a person's first start, the bot's three levels, and a reload that keeps them",
     { timeout: 420_000 }, async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const log = watch(page);
  try {
    await firstStart(page, mouse(page), "landscape");

    await started(page, site.url + "?autoplay=3&seed=1");
    const report = await waitFor(page, () => window.arrowBotReport, BOT_MS, "the bot's report");
    const exit = await page.evaluate(() => window.arrowBotExit);
    assert.equal(exit, 0, `the bot won every level: ${JSON.stringify(report)}`);
    const text = JSON.stringify(report);
    assert.equal(report.stop, "finished", text);
    assert.equal(report.levels.length, 3, `three levels played: ${text}`);
    for (const level of report.levels) {
      assert.equal(level.shots.at(-1), "win", `each level ends in a win: ${text}`);
    }
    const record = report.levelMax;
    assert.ok(record >= 2, `the record is raised: ${text}`);

    // A reload: the consent dialog stays away, and the stored record and answer are the same.
    await started(page, site.url);
    await lookFor(page, playButton, "menu after the reload");
    const shot = await look(page);
    assert.equal(consentButton(shot), null, "the consent answer was kept");
    const stored = await page.evaluate(() => {
      const read = (f) => {
        try { return Module.FS.readFile(f, { encoding: "utf8" }); } catch (e) { return ""; }
      };
      return read("/data/fileprefs.json") + read("/data/playerprefs.json");
    });
    assert.match(stored, new RegExp(`"STR_LEVELMAX"\\s*:\\s*\\{\\s*"int"\\s*:\\s*${record}\\b`),
                 "the record survived the reload");
    assert.match(stored, /"EU_AcceptPersonalizedAds"/, "the consent answer survived the reload");
  } catch (e) {
    e.message += "\n--- page console (last 40) ---\n" + log.slice(-40).join("\n");
    throw e;
  } finally {
    await context.close();
  }
});

test("phone portrait: the first start with touches", { timeout: 300_000 }, async () => {
  const context = await browser.newContext({
    viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true,
    hasTouch: true,
  });
  const page = await context.newPage();
  const log = watch(page);
  try {
    await firstStart(page, await touch(page), "portrait");
  } catch (e) {
    e.message += "\n--- page console (last 40) ---\n" + log.slice(-40).join("\n");
    throw e;
  } finally {
    await context.close();
  }
});
