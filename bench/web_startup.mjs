// The web build's start and clock in real browsers: headless Chromium on SwiftShader and on Mesa's llvmpipe
// through ANGLE, and Firefox ESR on llvmpipe when there is a display (DISPLAY; its sound device is PulseAudio's).
// From the click on "Party!": the first loading picture, the start of playback (every program built and the whole
// soundtrack rendered) and, meanwhile, the longest wait of a 10 ms timer of the page (in every browser) and, in
// Chromium, the longest task of the page's main thread (its longest tasks listed): what the viewer's clicks and
// keys waited for; then the lead of the picture's clock over what the listener hears (the audio context's output). At 320x180 without FSAA and the form's sound target
// (512^2 px) unless SIDE says another (128, 256, 512 or 1024).
// Usage: node bench/web_startup.mjs [WEB_DIR] (default build-web/web); needs tests/web's npm packages. NO_POLICY=1
// serves the folder without the Content-Security-Policy, for a build whose page has its script inline.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {gpuNames, launchChromium, launchFirefox, serve} from '../tests/web/browsers.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = process.argv[2] || path.join(here, '../build-web/web');
const profiles = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-bench-'));
const side = process.env.SIDE || '512';
const sampleRate = 44100;

const server = await serve(webDir, process.env.NO_POLICY ? null : undefined);
const origin = `http://127.0.0.1:${server.address().port}`;

// Before the page's own script: the main thread's long tasks, and each start of a buffer source with the context
// time it starts at and the offset into the buffer.
function recordTasksAndStarts() {
  window.benchLongTasks = [];
  if(PerformanceObserver.supportedEntryTypes.includes('longtask'))
    new PerformanceObserver(list => window.benchLongTasks.push(...list.getEntries().map(
      entry => ({start: entry.startTime, duration: entry.duration})))).observe({type: 'longtask', buffered: true});
  window.benchTimerGaps = [];
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    window.benchTimerGaps.push({at: last, gap: now - last});
    last = now;
  }, 10);
  window.benchStarts = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(when = 0, offset = 0, ...rest) {
    window.benchStarts.push({when: Math.max(when, this.context.currentTime), offset});
    return start.call(this, when, offset, ...rest);
  };
}

// The picture's clock less what the listener hears now, in milliseconds, over `count` animation frames: heard
// by the output timestamp, and by the context's time less its output latency (Firefox's timestamp gives the
// context's time).
function leads(count) {
  return new Promise(resolve => {
    const byStamp = [], byLatency = [];
    const measure = () => {
      const context = vantrel.show.audioContext, started = window.benchStarts.at(-1);
      const stamp = context.getOutputTimestamp();
      if(started && stamp.contextTime > 0) {
        const picture = vantrel.show.module.soundtrack.position() / 44100 - started.offset + started.when;
        byStamp.push(1000 * (picture - (stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000)));
        byLatency.push(1000 * (picture - (context.currentTime - (context.outputLatency || 0))));
      }
      if(byStamp.length < count) requestAnimationFrame(measure);
      else resolve({byStamp, byLatency, outputLatency: context.outputLatency, baseLatency: context.baseLatency});
    };
    requestAnimationFrame(measure);
  });
}

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

console.log(`Party! to the first loading picture and to playback, 320x180, no FSAA, sound target ${side}^2 px:`);
const browsers = gpuNames.map(gpu => ({name: `chromium ${gpu}`, launch: () => launchChromium(gpu, profiles)}));
if(process.env.DISPLAY) browsers.push({name: 'firefox', launch: () => launchFirefox(profiles)});
for(const {name, launch} of browsers) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(recordTasksAndStarts);
    await page.goto(`${origin}/?size=320x180&music=20`);
    await page.waitForSelector('#party');
    await page.select('#list8', 'None');
    await page.select('#list9', `${side}^2 px`);
    await page.click('#party');
    await page.waitForFunction(() => vantrel.show.ended || (vantrel.show.module && vantrel.show.module.soundtrack),
                               {timeout: 1800000, polling: 100});
    const times = await page.evaluate(() => ({
      ended: vantrel.show.ended && document.getElementById('message').textContent,
      loading: vantrel.show.module.firstPresentTime - vantrel.show.partyTime,
      playing: vantrel.show.module.playbackStartTime - vantrel.show.partyTime,
      timerGap: Math.max(...window.benchTimerGaps.filter(entry => entry.at >= vantrel.show.partyTime &&
                                                                  entry.at < vantrel.show.module.playbackStartTime)
        .map(entry => entry.gap)),
      tasks: window.benchLongTasks.filter(task => task.start >= vantrel.show.partyTime &&
                                                  task.start < vantrel.show.module.playbackStartTime)
        .map(task => ({at: task.start - vantrel.show.partyTime, duration: task.duration})),
    }));
    if(times.ended) throw new Error(`the show ended before it played: ${times.ended}`);
    let line = `${name.padEnd(20)} first loading picture ${(times.loading / 1000).toFixed(2)} s, ` +
               `playback ${(times.playing / 1000).toFixed(1)} s, longest timer wait ${times.timerGap.toFixed(0)} ms`;
    if(await page.evaluate(() => PerformanceObserver.supportedEntryTypes.includes('longtask'))) {
      const longest = times.tasks.reduce((a, b) => (b.duration > a.duration ? b : a), {duration: 0, at: 0});
      line += `, longest task ${longest.duration.toFixed(0)} ms (at ${(longest.at / 1000).toFixed(1)} s), ` +
              `${times.tasks.length} tasks over 50 ms`;
      const listed = [...times.tasks].sort((a, b) => b.duration - a.duration).slice(0, 8)
        .map(task => `${task.duration.toFixed(0)} ms at ${(task.at / 1000).toFixed(1)} s`);
      if(listed.length) line += `\n${''.padEnd(20)} longest: ${listed.join(', ')}`;
    }
    await page.waitForFunction(() => window.benchStarts.length && vantrel.show.audioContext.state === 'running' &&
                                     vantrel.show.module.soundtrack.position() > 0.5 * 44100,
                               {timeout: 120000, polling: 50});
    const clock = await page.evaluate(leads, 60);
    line += `\n${''.padEnd(20)} picture ahead of the sound (median of ${clock.byStamp.length} frames): ` +
            `${median(clock.byStamp).toFixed(1)} ms by the output timestamp, ${median(clock.byLatency).toFixed(1)} ms ` +
            `by the output latency (${(1000 * (clock.outputLatency || 0)).toFixed(1)} ms; base ` +
            `${(1000 * (clock.baseLatency || 0)).toFixed(1)} ms)`;
    console.log(line);
  } finally {
    await browser.close();
  }
}
server.close();
