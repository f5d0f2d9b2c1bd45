// The web build's start in headless Chromium, on SwiftShader and on Mesa's llvmpipe through ANGLE: from the click
// on "Party!" to the first loading picture, and to the start of playback (every program built and the whole
// soundtrack rendered), at 320x180 without FSAA and the form's sound target (512^2 px).
// Usage: node bench/web_startup.mjs [WEB_DIR] (default build-web/web); needs tests/web's npm packages.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {gpuNames, launchChromium, serve} from '../tests/web/chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = process.argv[2] || path.join(here, '../build-web/web');
const profiles = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-bench-'));

const server = await serve(webDir);
const origin = `http://127.0.0.1:${server.address().port}`;

console.log('Party! to the first loading picture and to playback, 320x180, no FSAA, sound target 512^2 px:');
for(const gpu of gpuNames) {
  const browser = await launchChromium(gpu, profiles);
  try {
    const page = await browser.newPage();
    await page.goto(`${origin}/?size=320x180`);
    await page.select('#list8', 'None');
    await page.click('#party');
    await page.waitForFunction(() => vantrel.show.ended || (vantrel.show.module && vantrel.show.module.soundtrack),
                               {timeout: 900000, polling: 100});
    const times = await page.evaluate(() => ({
      ended: vantrel.show.ended && document.getElementById('message').textContent,
      loading: vantrel.show.module.firstPresentTime - vantrel.show.partyTime,
      playing: vantrel.show.module.playbackStartTime - vantrel.show.partyTime,
    }));
    if(times.ended) throw new Error(`the show ended before it played: ${times.ended}`);
    console.log(`${gpu.padEnd(12)} first loading picture ${(times.loading / 1000).toFixed(2)} s, ` +
                `playback ${(times.playing / 1000).toFixed(1)} s`);
  } finally {
    await browser.close();
  }
}
server.close();
