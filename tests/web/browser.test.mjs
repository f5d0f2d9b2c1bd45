// The web build in real browsers, served from 127.0.0.1 under the strict Content-Security-Policy the README names,
// at small sizes without FSAA and with the smallest sound target: Debian's Chromium, headless, on SwiftShader (its
// own software WebGL 2), and Debian's Firefox ESR on Mesa's llvmpipe (under the X display and PulseAudio server
// that tests/e2e/web_test.sh starts), each through the form, one show (loading bar, music, clock, Space, Escape),
// the ways out of a show and every failure the page tells of; and Chromium on llvmpipe through ANGLE's OpenGL
// backend, the rasteriser vantrel-render runs on, drawing a frame of each scene to be matched with the
// renderer's. SwiftShader's sin is off by up to 3e-3 at the arguments of the shaders' sin hash (about 4e4), so its
// noise, and with it every scene, differs from Mesa's in every detail.
// Needs VANTREL_WEB_DIR (the built folder), VANTREL_RENDER (vantrel-render), VANTREL_TIMELINE (the build's
// timeline listing) and VANTREL_WORK (a scratch directory); Firefox runs when DISPLAY is set and firefox-esr is
// installed.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';
import {firefoxPath, launchChromium, launchFirefox, serve} from './browsers.mjs';

const webDir = process.env.VANTREL_WEB_DIR, render = process.env.VANTREL_RENDER, work = process.env.VANTREL_WORK;
const sampleRate = 44100, side = 128;
// The show's settings: the picture size and the music's length come in the address, the rest from the form.
const smallShow = {fsaa: 'None', sound: '128^2 px'};
// The show's music: long enough that Space still finds it playing when a loaded machine takes seconds a frame.
// The shows play the start of the music; the one whose clock, pause and music are watched plays longer, so that
// it is still playing on a loaded machine when its last case begins, and its first showSeconds are compared.
const showSeconds = 6, watchedShowSeconds = 20;
// The scenes in timeline order, from the production's listing that the build writes (VANTREL_TIMELINE).
const sceneNames = fs.readFileSync(process.env.VANTREL_TIMELINE, 'utf8').split('\n')
  .filter(line => line.startsWith('scene ')).map(line => line.slice(line.indexOf('"') + 1, -1));
// Waits sized for a machine of two cores under load, where a SwiftShader frame can take seconds.
const loadingTimeout = 600000, stepTimeout = 60000;

const noWebGl2 = 'This browser gives the page no WebGL 2, which the demo needs.';

let server, origin;
before(async () => {
  server = await serve(webDir);
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => server.close());

function run(command, ...args) {
  const result = spawnSync(command, args, {encoding: 'utf8'});
  assert.equal(result.status, 0, `${command} ${args.join(' ')} failed:\n${result.stderr}`);
  return result.stdout;
}

// Waits for `count` animation frames of the show (in the page: record.showFrames).
const sleepFrames = (page, count) => page.evaluate(count => record.showFrames(count), count);

// ---- the page, watched ----

// Before the page's own scripts: what the tests read of the page's use of the browser (window.record), and the
// stand-ins a case asks for: screen (the screen's size in CSS pixels and the device pixel ratio), noWebGl2 (a
// browser without it), silentAudio (an audio context that never starts running, as Firefox's without a sound
// device).
function watchPage({screen, noWebGl2, silentAudio}) {
  const record = window.record = {instances: 0, contexts: [], starts: [], fullScreenRequests: [], readBacks: 0,
                                  musicDrawn: false, watchMusic: false, webGlContextsLost: 0, notices: []};
  // Each text the show's notice shows, however briefly: a short show hides it again when it ends.
  document.addEventListener('DOMContentLoaded', () => {
    const notice = document.getElementById('notice');
    if(notice) new MutationObserver(() => { if(!notice.hidden) record.notices.push(notice.textContent); })
      .observe(notice, {attributes: true, attributeFilter: ['hidden']});
  });
  // Calls `each` at each of the next `count` animation frames while the show goes on; resolves to what the calls
  // returned. Fails rather than waits for ever when a call throws, when the show ends first, or after `timeout` ms.
  record.showFrames = (count, each = () => {}, timeout = 60000) => new Promise((resolve, reject) => {
    const found = [], end = performance.now() + timeout;
    const next = () => {
      try {
        if(vantrel.show.ended) throw new Error(`the show ended ${found.length} frames into a wait for ${count}`);
        if(performance.now() > end) throw new Error(`${found.length} of ${count} frames in ${timeout} ms`);
        found.push(each());
        if(found.length < count) requestAnimationFrame(next);
        else resolve(found);
      } catch(error) { reject(error); }
    };
    requestAnimationFrame(next);
  });
  let create;
  Object.defineProperty(window, 'createVantrel', {
    configurable: true,
    get: () => create && ((...args) => { ++record.instances; return create(...args); }),
    set: value => { create = value; },
  });
  const RealContext = window.AudioContext;
  window.AudioContext = class extends RealContext {
    constructor(...args) {
      super(...args);
      record.contexts.push(this);
      if(silentAudio) super.suspend();
    }
    get state() { return silentAudio && super.state !== 'closed' ? 'suspended' : super.state; }
    resume() { return silentAudio ? new Promise(() => {}) : super.resume(); }
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(when = 0, offset = 0, ...rest) {
    record.starts.push({when: Math.max(when, this.context.currentTime), offset});
    return start.call(this, when, offset, ...rest);
  };
  const requestFullscreen = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function(...args) {
    const request = requestFullscreen.apply(this, args);
    record.fullScreenRequests.push(request.catch(() => {}));
    return request;
  };
  const gl = WebGL2RenderingContext.prototype, readPixels = gl.readPixels, drawArrays = gl.drawArrays;
  // A read-back of music blocks: the sound target's bytes (the synthesizer's plan, read at its build, is of floats).
  gl.readPixels = function(...args) {
    if(args[5] === this.UNSIGNED_BYTE) ++record.readBacks;
    return readPixels.apply(this, args);
  };
  // A draw of music blocks at the form's sound target of 512^2 px: 512 wide over whole spans of 32 rows (16384
  // frames), into the sums or the sound target (the plan, drawn at the build, is 512 x 38).
  gl.drawArrays = function(...args) {
    const viewport = this.getParameter(this.VIEWPORT);
    if(record.watchMusic && this.getParameter(this.FRAMEBUFFER_BINDING) && viewport[2] === 512 && viewport[3] % 32 === 0)
      record.musicDrawn = true;
    return drawArrays.apply(this, args);
  };
  // A lost WebGL context is what the browser warns of ("context lost").
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function(type, ...args) {
    if(type === 'webgl2' && noWebGl2) return null;
    const context = getContext.call(this, type, ...args);
    if(context && type === 'webgl2' && !this.watched) {
      this.watched = true;
      this.addEventListener('webglcontextlost', () => ++record.webGlContextsLost);
    }
    return context;
  };
  if(screen) {
    Object.defineProperty(Screen.prototype, 'width', {get: () => screen.width});
    Object.defineProperty(Screen.prototype, 'height', {get: () => screen.height});
    Object.defineProperty(window, 'devicePixelRatio', {get: () => screen.ratio});
  }
}

// A new page at `address` (a path and query under the server), watched; the page's errors and warnings are
// collected in .errors and .warnings.
async function newPage(browser, address, stands = {}) {
  const page = await browser.newPage();
  page.setDefaultTimeout(stepTimeout);
  page.errors = [];
  page.warnings = [];
  page.on('pageerror', error => page.errors.push(error.message));
  page.on('console', message => {
    if(message.type() === 'error') page.errors.push(message.text());
    if(message.type() === 'warn' || message.type() === 'warning') page.warnings.push(message.text());
  });
  await page.evaluateOnNewDocument(watchPage, stands);
  await page.goto(address.startsWith('file:') ? address : origin + address);
  return page;
}

// The page at the address's options with its form shown, on the WebGL 2 that `renderer` names.
async function openPage(browser, options, renderer, stands) {
  const page = await newPage(browser, `/?${options}`, stands);
  await page.waitForSelector('#party');
  const found = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    if(!gl) return 'no WebGL 2';
    // Chromium names the GPU only through its debug extension, which Firefox warns of.
    const info = gl.getParameter(gl.RENDERER) === 'WebKit WebGL' && gl.getExtension('WEBGL_debug_renderer_info');
    return gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
  });
  assert.match(found, renderer, `the browser's WebGL 2 is not the one asked for (${found})`);
  return page;
}

async function choose(page, {fsaa, sound, scene = 'All scenes'}) {
  await page.select('#list8', fsaa);
  await page.select('#list9', sound);
  await page.select('#list10', scene);
}

async function party(page, settings) {
  // A show that a failed test left running is ended first, so that one failure does not bring down the rest.
  if(await page.evaluate(() => document.getElementById('settings').hidden)) {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('settings').hidden && !document.fullscreenElement);
  }
  await choose(page, settings);
  await page.click('#party');
}

// Waits for the show to play; fails with the page's message when it ended first.
async function waitForPlayback(page) {
  await page.waitForFunction(() => vantrel.show.ended || (vantrel.show.module && vantrel.show.module.soundtrack),
                             {timeout: loadingTimeout, polling: 50});
  const ended = await page.evaluate(() => vantrel.show.ended && document.getElementById('message').textContent);
  assert.equal(ended, false, `the show ended before it played: ${ended}`);
}

const position = page => page.evaluate(() => vantrel.show.module.soundtrack.position());
const presents = page => page.evaluate(() => vantrel.show.module.presents);

async function waitForPresents(page, count) {
  const target = (await presents(page)) + count;
  await page.waitForFunction(target => vantrel.show.module.presents >= target, {polling: 20}, target);
}

// Paused, the show's clock runs on until the listener has heard the sound up to where it stopped, and stands
// still there; the picture is held once a frame at that moment has been shown. Resolves to that position in
// stereo frames; fails after stepTimeout. (A clock that stands still for a while is not enough: on a loaded
// machine the audio thread may stall while the show still plays.)
function waitForHeldPicture(page) {
  return page.evaluate(timeout => new Promise((resolve, reject) => {
    const end = performance.now() + timeout;
    const check = () => {
      try {
        if(vantrel.show.ended) throw new Error('the show ended before its picture stood still');
        const module = vantrel.show.module, frames = module.soundtrack.position();
        if(frames === module.soundtrack.heldAt() && Math.abs(module.shownSeconds * 44100 - frames) < 0.5)
          return resolve(frames);
        if(performance.now() > end) throw new Error(`the picture did not stand still at ${frames}`);
        setTimeout(check, 20);
      } catch(error) { reject(error); }
    };
    check();
  }), stepTimeout);
}

// Where the picture is drawn: the canvas's pixels scaled to fit the page, letterboxed, in CSS pixels.
function pictureBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('vantrel-canvas'), box = canvas.getBoundingClientRect();
    const scale = Math.min(box.width / canvas.width, box.height / canvas.height);
    const width = canvas.width * scale, height = canvas.height * scale;
    return {x: box.x + (box.width - width) / 2, y: box.y + (box.height - height) / 2, width, height,
            pageWidth: innerWidth, pageHeight: innerHeight, pixels: [canvas.width, canvas.height]};
  });
}

// A screenshot of the picture as composited on the page, scaled back to the canvas's pixels; returns the file.
let shots = 0;
async function pictureShot(page) {
  const {x, y, width, height, pixels} = await pictureBox(page);
  const file = path.join(work, `shot${++shots}.png`);
  await page.screenshot({path: file, clip: {x: Math.round(x), y: Math.round(y), width: Math.round(width),
                                            height: Math.round(height)}});
  run('convert', file, '-resize', `${pixels[0]}x${pixels[1]}!`, file);
  return file;
}

async function endsTheShow(page, how) {
  await how();
  await page.waitForFunction(() => !document.getElementById('settings').hidden && !document.fullscreenElement &&
                                   vantrel.show.audioContext.state === 'closed', {timeout: stepTimeout});
  const state = await page.evaluate(() => ({
    exitCode: vantrel.show.exitCode,
    showHidden: document.getElementById('show').hidden,
    canvases: document.querySelectorAll('canvas').length,
    audio: vantrel.show.audioContext.state,
    message: document.getElementById('message').textContent,
  }));
  assert.deepEqual(state, {exitCode: 0, showHidden: true, canvases: 0, audio: 'closed', message: ''});
}

// ---- pictures (ImageMagick) and sound ----

// Mean absolute difference of two pictures (or of the same region of both, given as WxH+X+Y), 0..1.
function difference(a, b, region = '') {
  const crop = region ? `[${region}]` : '';
  const result = spawnSync('compare', ['-metric', 'MAE', a + crop, b + crop, 'null:'], {encoding: 'utf8'});
  const value = /\(([0-9.e+-]+)\)/.exec(result.stderr);
  assert.ok(value, `compare failed: ${result.stderr}`);
  return Number(value[1]);
}

function meanColour(file, region) {
  return run('convert', `${file}[${region}]`, '-format', '%[fx:255*mean.r] %[fx:255*mean.g] %[fx:255*mean.b]',
             'info:').split(' ').map(Number);
}

// The 16-bit words of a WAV file's data chunk.
function wavWords(file) {
  const bytes = fs.readFileSync(file);
  for(let at = 12; at + 8 <= bytes.length; at += 8 + bytes.readUInt32LE(at + 4)) {
    const start = bytes.byteOffset + at + 8;
    if(bytes.toString('latin1', at, at + 4) === 'data')
      return new Int16Array(bytes.buffer.slice(start, start + bytes.readUInt32LE(at + 4)));
  }
  throw new Error(`${file} has no data chunk`);
}

// The first frameCount stereo frames of the show's soundtrack, as 16-bit words.
async function showWords(page, frameCount) {
  const base64 = await page.evaluate(count => {
    const module = vantrel.show.module, start = module.soundtrack.frames;
    const bytes = module.HEAPU8.subarray(start, start + count * 4);
    let text = '';
    for(let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(text);
  }, frameCount);
  const bytes = Buffer.from(base64, 'base64');
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
}

function soundDifference(a, b) {
  let largest = 0, squares = 0;
  for(let i = 0; i < a.length; ++i) {
    const d = Math.abs(a[i] - b[i]);
    largest = Math.max(largest, d);
    squares += d * d;
  }
  return {largest, rms: Math.sqrt(squares / a.length)};
}

// ---- the tests, in each browser ----

const firefoxMissing = !fs.existsSync(firefoxPath) ? `no Firefox ESR at ${firefoxPath}` :
                       !process.env.DISPLAY ? 'no display for Firefox (DISPLAY)' : false;
const browserKinds = [
  {name: 'Chromium on SwiftShader', renderer: /SwiftShader/, launch: () => launchChromium('swiftshader', work),
   launchWithoutScript: () => launchChromium('swiftshader', work), skip: false},
  {name: 'Firefox ESR on llvmpipe', renderer: /llvmpipe/, launch: () => launchFirefox(work),
   launchWithoutScript: () => launchFirefox(work, {'javascript.enabled': false}), skip: firefoxMissing},
];

for(const kind of browserKinds) describe(`in ${kind.name}`, {skip: kind.skip}, () => {
  let browser;
  before(async () => { browser = await kind.launch(); });
  after(() => browser && browser.close());
  const open = (options, stands) => openPage(browser, options, kind.renderer, stands);

  test("the settings form: the players' title, texts, lists and selections; the screen's resolution first",
       async t => {
    const page = await open(`size=320x180&music=${showSeconds}`, {screen: {width: 1920, height: 1080, ratio: 1}});
    const form = await page.evaluate(() => ({
      title: document.title,
      heading: document.getElementById('title').textContent,
      controls: [...document.querySelectorAll('#settings label, #settings button')].map(control => {
        const list = control.htmlFor && document.getElementById(control.htmlFor);
        const box = control.querySelector('input[type=checkbox]');
        const entries = list && [...list.options].map(option => option.text);
        if(list) return {label: control.textContent, entries, opening: list.selectedIndex};
        return box ? {box: control.textContent, checked: box.checked} : {button: control.textContent};
      }),
      focused: document.activeElement.id,
    }));
    assert.deepEqual(form, {
      title: 'Vantrel/Korvex',
      heading: 'Vantrel/Korvex',
      controls: [
        {label: 'Resolution: ', entries: ['1920*1080', '960*540', '1024*768'], opening: 0},
        {box: 'Mute', checked: false},
        {label: 'FSAA: ', entries: ['None', '4*FSAA', '9*FSAA', '16*FSAA', '25*FSAA', '36*FSAA', '49*FSAA', '64*FSAA',
                                    '81*FSAA', '100*FSAA'], opening: 4},
        {label: 'SFX Buffer: ', entries: ['128^2 px', '256^2 px', '512^2 px', '1024^2 px'], opening: 2},
        {label: 'Scene: ', entries: ['All scenes', ...sceneNames], opening: 0},
        {button: 'Party!'},
      ],
      focused: 'party',
    });
    assert.deepEqual({errors: page.errors, message: await page.$eval('#message', m => m.textContent)},
                     {errors: [], message: ''});
    await page.close();

    // The screen's own size in device pixels when the list has it, else the largest that fits, else the smallest.
    const screens = [
      {width: 1366, height: 768, ratio: 1, opening: '1024*768'},
      {width: 3840, height: 2160, ratio: 1, opening: '1920*1080'},
      {width: 1280, height: 720, ratio: 1.5, opening: '1920*1080'},
      {width: 960, height: 540, ratio: 1, opening: '960*540'},
      {width: 800, height: 600, ratio: 1, opening: '960*540'},
    ];
    for(const {opening, ...screen} of screens) {
      const other = await newPage(browser, '/', {screen});
      await other.waitForSelector('#party');
      const found = await other.$eval('#list5', list => list.options[list.selectedIndex].text);
      assert.equal(found, opening, `on a screen of ${screen.width}x${screen.height} at ${screen.ratio}`);
      await other.close();
    }
  });

  test('Enter starts a show from the page as it opens and from a list; "Party!" fits a narrow page', async () => {
    const page = await newPage(browser, `/?size=32x18&music=${showSeconds}`);
    await page.waitForSelector('#party');
    for(const focus of [null, '#list8']) {
      if(focus) await page.focus(focus);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => vantrel.show && !document.getElementById('show').hidden, {timeout: 10000});
      await endsTheShow(page, () => page.keyboard.press('Escape'));
    }
    await page.setViewport({width: 240, height: 500});
    const box = await page.$eval('#party', party => {
      const box = party.getBoundingClientRect();
      return {left: box.left >= 0, right: box.right <= innerWidth};
    });
    assert.deepEqual(box, {left: true, right: true}, '"Party!" is off the page');
    await page.close();
  });

  test('a show: the loading bar, the music, its clock, Space and Escape', async t => {
    const loading = path.join(work, 'loading.png'), music = path.join(work, 'music.wav');
    run(render, 'loading', '--progress', '0', '--size', '320x180', '--fsaa', '1', '--out', loading);
    run(render, 'music', '--side', String(side), '--to', String(showSeconds), '--out', music);
    const page = await open(`size=320x180&music=${watchedShowSeconds}`);

    await t.test('Enter twice on "Party!" starts one show, in full screen, its picture scaled to fit', async () => {
      await choose(page, smallShow);
      await page.focus('#party');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => vantrel.show.module && vantrel.show.module.presents > 0, {polling: 20});
      const state = await page.evaluate(() => ({
        canvases: document.querySelectorAll('canvas').length,
        instances: record.instances,
        contexts: record.contexts.filter(context => context.state !== 'closed').length,
        fullScreen: document.fullscreenElement && document.fullscreenElement.id,
      }));
      assert.deepEqual(state, {canvases: 1, instances: 1, contexts: 1, fullScreen: 'show'});
      // Letterboxed: the whole picture at the largest scale that fits, in the middle.
      const box = await pictureBox(page), scale = Math.min(box.pageWidth / 320, box.pageHeight / 180);
      for(const [name, value, expected] of [['width', box.width, 320 * scale], ['height', box.height, 180 * scale],
                                            ['left', box.x, (box.pageWidth - 320 * scale) / 2],
                                            ['top', box.y, (box.pageHeight - 180 * scale) / 2]])
        assert.ok(Math.abs(value - expected) < 1, `the picture's ${name} is ${value}, not ${expected}`);
      const shot = await pictureShot(page);
      // Above and below the trough the picture does not depend on the bar; the bar's rounded left end is
      // drawn from the start.
      for(const band of ['320x70+0+0', '320x70+0+110']) assert.ok(difference(shot, loading, band) < 0.02, band);
      const [red, green] = meanColour(shot, '6x6+82+87');
      assert.ok(red > 150 && green < 100, `no crimson bar end at the left of the trough (${red}, ${green})`);
    });

    await t.test('the music rendered in the browser matches the native render', async () => {
      await waitForPlayback(page);
      const times = await page.evaluate(() => ({
        firstPicture: vantrel.show.module.firstPresentTime - vantrel.show.partyTime,
        playing: vantrel.show.module.playbackStartTime - vantrel.show.partyTime,
      }));
      t.diagnostic(`first loading picture ${times.firstPicture.toFixed(0)} ms after "Party!", playing after ` +
                   `${times.playing.toFixed(0)} ms (${watchedShowSeconds} s of music)`);
      const expected = wavWords(music);
      const {largest, rms} = soundDifference(await showWords(page, expected.length / 2), expected);
      t.diagnostic(`largest difference ${largest}, RMS ${rms.toFixed(2)} ` +
                   `(16-bit words, ${expected.length / 2} frames)`);
      assert.ok(largest <= 256 && rms <= 8, `the music differs by up to ${largest}, RMS ${rms}`);
    });

    await t.test('the clock is what the listener hears: the output of the audio context', async () => {
      await page.waitForFunction(() => vantrel.show.module.soundtrack.position() > 0.1 * 44100, {polling: 20});
      // The picture's clock less the context's time at the output, read together (the later of its output
      // timestamp and its time less the output latency). Firefox's first read of either can hang it for good (see
      // the page's vantrelHeardTime): there the clock is the context's own time.
      const leads = (await page.evaluate(readsLatency => record.showFrames(9, () => {
        const context = vantrel.show.audioContext, started = record.starts.at(-1);
        let heard = context.currentTime;
        if(readsLatency) {
          const stamp = context.getOutputTimestamp();
          heard = Math.min(heard - (context.outputLatency || 0),
                           stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000);
        }
        return 1000 * (vantrel.show.module.soundtrack.position() / 44100 - started.offset - (heard - started.when));
      }), !kind.name.startsWith('Firefox'))).sort((a, b) => a - b);
      t.diagnostic(`the picture leads the sound by ${leads[4].toFixed(1)} ms (median of ${leads.length} frames)`);
      assert.ok(Math.abs(leads[4]) < 10, `the picture's clock is ${leads[4].toFixed(1)} ms off the sound`);
    });

    await t.test('Space pauses picture and sound, no frame is drawn; again, both go on from the frame where the ' +
                 'sound stopped', async () => {
      await page.keyboard.press(' ');
      const heldAt = await waitForHeldPicture(page), end = await page.evaluate(() => record.starts.length);
      const drawn = await presents(page);
      await sleepFrames(page, 20);
      assert.deepEqual({position: await position(page), presents: await presents(page)},
                       {position: heldAt, presents: drawn}, 'the paused show went on drawing or playing');
      const still = await pictureShot(page);

      await page.keyboard.press(' ');
      await page.waitForFunction(heldAt => vantrel.show.module.soundtrack.position() > heldAt + 0.2 * 44100,
                                 {polling: 20}, heldAt);
      const starts = await page.evaluate(() => record.starts);
      assert.equal(starts.length, end + 1, 'no new buffer source for the resumed sound');
      assert.ok(Math.abs(starts.at(-1).offset * sampleRate - heldAt) <= 1,
                `the sound resumed at frame ${starts.at(-1).offset * sampleRate}, not at ${heldAt}`);
      await waitForPresents(page, 2);
      assert.notDeepEqual(fs.readFileSync(await pictureShot(page)), fs.readFileSync(still), 'the picture stays');
    });

    await t.test('Escape ends the show and returns to the settings form', async () => {
      await endsTheShow(page, () => page.keyboard.press('Escape'));
      assert.deepEqual(page.errors, []);
      assert.equal(await page.evaluate(() => record.webGlContextsLost), 0, 'a WebGL context was lost');
    });
    await page.close();
  });

  test('Escape while a music block is drawn ends the show before the block is done', async () => {
    const page = await open(`size=32x18&music=${showSeconds}`);
    await page.evaluate(() => { record.watchMusic = true; });
    await party(page, {fsaa: 'None', sound: '512^2 px'});
    await page.waitForFunction(() => record.musicDrawn, {timeout: loadingTimeout, polling: 20});
    await endsTheShow(page, () => page.keyboard.press('Escape'));
    assert.equal(await page.evaluate(() => record.readBacks), 0, 'the page waited for the block to be read back');
    await page.close();
  });

  // Told when the page opens, "Party!" staying for another try, and again on "Party!", which starts no show.
  const refusedAddresses = [
    ['music=0x10', 'music must be a decimal number of seconds above 0, up to 157, not 0x10'],
    ['music=1e1', 'music must be a decimal number of seconds above 0, up to 157, not 1e1'],
    ['music=%205', 'music must be a decimal number of seconds above 0, up to 157, not  5'],
    ['music=158', 'music must be a decimal number of seconds above 0, up to 157, not 158'],
    ['size=0x180', 'size must be WxH with both from 1 to 8192, not 0x180'],
    ['size=0x10x180', 'size must be WxH with both from 1 to 8192, not 0x10x180'],
    ['size=320x180.5', 'size must be WxH with both from 1 to 8192, not 320x180.5'],
  ];
  test('a bad option in the address is told when the page opens and starts no show', async () => {
    for(const [options, problem] of refusedAddresses) {
      const page = await newPage(browser, `/?${options}`);
      await page.waitForSelector('#party');
      const said = () => page.evaluate(() => ({message: document.getElementById('message').textContent,
                                              formShown: !document.getElementById('settings').hidden,
                                              show: vantrel.show}));
      assert.deepEqual(await said(), {message: problem, formShown: true, show: null}, options);
      await page.click('#party');
      assert.deepEqual(await said(), {message: problem, formShown: true, show: null}, options);
      await page.close();
    }
  });

  // A host that cannot serve the demo: the page says what is wrong with it, and has no form.
  const brokenHosts = [
    ['/without-vantrel.wasm/', /^vantrel\.wasm is missing on the server \(404 Not Found\)/],
    ['/without-vantrel.js/', /^vantrel\.js is missing on the server \(404 Not Found\)/],
    ['/damaged-vantrel.wasm/', /^vantrel\.wasm on the server is not the demo's module/],
    ['/policy-without-wasm/',
     /^The server's Content-Security-Policy does not let the page compile its module: its script-src needs 'wasm-unsafe-eval'\.$/],
    [pathToFileURL(path.join(webDir, 'index.html')).href, /^This page was opened from a file.*serve its folder with a web server/],
  ];
  test('a host that cannot serve the demo is named as such', async () => {
    for(const [address, problem] of brokenHosts) {
      const page = await newPage(browser, address);
      await page.waitForFunction(() => document.getElementById('message').textContent !== '');
      const state = await page.evaluate(() => ({message: document.getElementById('message').textContent,
                                                party: !!document.getElementById('party')}));
      assert.match(state.message, problem, address);
      assert.equal(state.party, false, address);
      await page.close();
    }
  });

  test('without WebGL 2 the page says so when it opens, and "Party!" leaves full screen once it fails', async () => {
    const page = await newPage(browser, `/?size=32x18&music=${showSeconds}`, {noWebGl2: true});
    await page.waitForSelector('#party');
    assert.equal(await page.$eval('#message', m => m.textContent), noWebGl2);
    await page.click('#party');
    await page.waitForFunction(() => vantrel.show && vantrel.show.ended);
    await page.evaluate(() => Promise.all(record.fullScreenRequests));
    await page.waitForFunction(() => !document.fullscreenElement, {timeout: 10000});
    const state = await page.evaluate(() => ({message: document.getElementById('message').textContent,
                                              formShown: !document.getElementById('settings').hidden,
                                              exitCode: vantrel.show.exitCode}));
    assert.deepEqual(state, {message: noWebGl2, formShown: true, exitCode: 1});
    await page.close();
  });

  test('a sound output that does not start: the show plays silently, says so once, and ends with its music',
       async () => {
    const page = await open('size=32x18&music=0.5', {silentAudio: true});
    await party(page, smallShow);
    await page.waitForFunction(() => vantrel.show.ended, {timeout: loadingTimeout, polling: 100});
    const ended = await page.evaluate(() => ({exitCode: vantrel.show.exitCode, played: record.starts.length > 0,
                                              notices: record.notices}));
    assert.deepEqual({...ended, told: page.warnings.filter(text => /No sound/.test(text)).length},
                     {exitCode: 0, played: true, told: 1,
                      notices: ["No sound: the browser's sound output did not start, so the demo plays silently."]});
    await page.close();
  });

  test('in a frame without full screen the show plays in the page and ends with its music', async () => {
    const page = await browser.newPage();
    page.errors = [];
    page.on('console', message => { if(/error|warn/.test(message.type())) page.errors.push(message.text()); });
    await page.evaluateOnNewDocument(watchPage, {});
    // The frame is watched from the page that holds it, of the same origin.
    await page.goto(`${origin}/in-a-frame.html`);
    const frame = await (await page.waitForSelector('iframe')).contentFrame();
    await frame.waitForSelector('#party');
    assert.equal(await frame.evaluate(() => document.fullscreenEnabled), false);
    await frame.select('#list8', 'None');
    await frame.select('#list9', '128^2 px');
    await frame.click('#party');
    await page.waitForFunction(() => document.querySelector('iframe').contentWindow.vantrel.show?.ended,
                               {timeout: loadingTimeout, polling: 100});
    const state = await page.evaluate(() => {
      const inside = document.querySelector('iframe').contentWindow;
      return {exitCode: inside.vantrel.show.exitCode, played: inside.record.starts.length > 0,
              message: inside.document.getElementById('message').textContent};
    });
    assert.deepEqual(state, {exitCode: 0, played: true, message: ''});
    assert.deepEqual(page.errors.filter(text => /full.?screen|permission|feature.?policy/i.test(text)), []);
    await page.close();
  });

  test('with JavaScript off the page says that the demo needs it', async () => {
    const withoutScript = await kind.launchWithoutScript();
    try {
      const page = await withoutScript.newPage();
      if(!kind.name.startsWith('Firefox')) await page.setJavaScriptEnabled(false);
      await page.goto(`${origin}/`);
      const shown = await page.evaluate(() => document.body.innerText);
      assert.match(shown, /The demo runs in JavaScript, which this browser has turned off for the page/);
    } finally {
      await withoutScript.close();
    }
  });
});

// ---- Chromium on Mesa llvmpipe: the frames vantrel-render draws ----

describe('in Chromium on Mesa llvmpipe through ANGLE', () => {
  let browser, page;
  before(async () => {
    browser = await launchChromium('llvmpipe', work);
    page = await openPage(browser, `size=320x180&music=${showSeconds}`, /llvmpipe/);
    // The page, and so its full screen, of the picture's size: the screenshot holds its pixels unscaled.
    await page.setViewport({width: 320, height: 180});
  });
  after(() => browser.close());

  sceneNames.forEach((scene, row) => {
    test(`${scene} alone, paused, as vantrel-render draws it at that time`, async t => {
      await party(page, {...smallShow, scene});
      await waitForPlayback(page);
      await page.waitForFunction(() => vantrel.show.module.soundtrack.position() > 0, {polling: 20});
      await page.keyboard.press(' ');
      const heldAt = await waitForHeldPicture(page);
      const expected = path.join(work, `scene${row + 1}.png`), seconds = heldAt / sampleRate;
      run(render, 'frame', '--time', seconds.toPrecision(17), '--scene', String(row + 1), '--size', '320x180',
          '--fsaa', '1', '--out', expected);
      const box = await pictureBox(page);
      assert.deepEqual([box.width, box.height], [320, 180], 'the picture is scaled');
      const shot = await pictureShot(page), mae = difference(shot, expected);
      t.diagnostic(`at ${seconds.toFixed(3)} s: mean difference ${(100 * mae).toFixed(3)} %`);
      assert.ok(mae < 0.01, `the frame differs from vantrel-render's by ${(100 * mae).toFixed(2)} % on average`);

      // Both ways out end the show, and the page starts the next one.
      if(row % 2 === 0) await endsTheShow(page, () => page.keyboard.press('Escape'));
      else await endsTheShow(page, () => page.mouse.click(160, 90, {button: 'right'}));
    });
  });

  test('Escape during the loading ends the show at once', async () => {
    const started = await page.evaluate(() => record.starts.length);
    await party(page, smallShow);
    await page.waitForFunction(() => vantrel.show.module && vantrel.show.module.presents > 0, {polling: 20});
    await endsTheShow(page, () => page.keyboard.press('Escape'));
    assert.equal(await page.evaluate(() => record.starts.length), started, 'the music played');
  });

  test('the page reported no error', () => assert.deepEqual(page.errors, []));
});
