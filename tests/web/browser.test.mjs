// The web build in a real browser: Debian's Chromium, headless, driven through the DevTools protocol
// (puppeteer-core, which downloads no browser), the folder served from 127.0.0.1, at 320x180 without FSAA and
// with the smallest sound target. Two of Chromium's WebGL 2 implementations stand in for a viewer's GPU:
// SwiftShader, its own software one, plays a show (form, loading bar, music, pause, Escape); Mesa's llvmpipe
// through ANGLE's OpenGL backend, the rasteriser vantrel-render runs on, draws a frame of each scene to be
// matched with the renderer's. SwiftShader's sin is off by up to 3e-3 at the arguments of the shaders' sin
// hash (about 4e4), so its noise, and with it every scene, differs from Mesa's in every detail.
// Needs VANTREL_WEB_DIR (the built folder), VANTREL_RENDER (vantrel-render), VANTREL_TIMELINE (the build's
// timeline listing) and VANTREL_WORK (a scratch directory); tests/e2e/web_test.sh sets them.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {launchChromium, serve} from './chromium.mjs';

const webDir = process.env.VANTREL_WEB_DIR, render = process.env.VANTREL_RENDER, work = process.env.VANTREL_WORK;
const sampleRate = 44100, side = 128;
// The show's settings: the picture size and the music's length come in the address, the rest from the form.
const smallShow = {fsaa: 'None', sound: '128^2 px'};
// The show's music: long enough that Space still finds it playing when a loaded machine takes seconds a frame.
const showSeconds = 6;
// The scenes in timeline order, from the production's listing that the build writes (VANTREL_TIMELINE).
const sceneNames = fs.readFileSync(process.env.VANTREL_TIMELINE, 'utf8').split('\n')
  .filter(line => line.startsWith('scene ')).map(line => line.slice(line.indexOf('"') + 1, -1));

// What each GPU's WebGL 2 names as its renderer.
const renderers = {swiftshader: /SwiftShader/, llvmpipe: /llvmpipe/};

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

// ---- the browser and the page ----

const launch = gpu => launchChromium(gpu, work);

// The page at the address's options, its form shown; failures of the page itself are collected in .errors.
async function openPage(browser, gpu, options) {
  const page = await browser.newPage();
  page.setDefaultTimeout(60000);   // a machine of two cores renders several times slower
  page.errors = [];
  page.on('pageerror', error => page.errors.push(error.message));
  page.on('console', message => { if(message.type() === 'error') page.errors.push(message.text()); });
  await page.goto(`${origin}/?${options}`);
  await page.waitForSelector('#party');
  const renderer = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return gl ? gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) : 'no WebGL 2';
  });
  assert.match(renderer, renderers[gpu], `Chromium's WebGL 2 is not the one asked for (${renderer})`);
  return page;
}

async function party(page, {fsaa, sound, scene = 'All scenes'}) {
  // A show that a failed test left running is ended first, so that one failure does not bring down the rest.
  if(await page.evaluate(() => document.getElementById('settings').hidden)) {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('settings').hidden && !document.fullscreenElement);
  }
  await page.select('#list8', fsaa);
  await page.select('#list9', sound);
  await page.select('#list10', scene);
  await page.click('#party');
}

// Waits for the show to play; fails with the page's message when it ended first.
async function waitForPlayback(page) {
  await page.waitForFunction(() => vantrel.show.ended || (vantrel.show.module && vantrel.show.module.soundtrack),
                             {timeout: 600000, polling: 50});
  const ended = await page.evaluate(() => vantrel.show.ended && document.getElementById('message').textContent);
  assert.equal(ended, false, `the show ended before it played: ${ended}`);
}

const position = page => page.evaluate(() => vantrel.show.module.soundtrack.position());
const presents = page => page.evaluate(() => vantrel.show.module.presents);
const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

async function waitForPresents(page, count) {
  const target = (await presents(page)) + count;
  await page.waitForFunction(target => vantrel.show.module.presents >= target, {polling: 20}, target);
}

async function canvasBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById('vantrel-canvas').getBoundingClientRect();
    return {x: box.x, y: box.y, width: box.width, height: box.height, viewportHeight: innerHeight};
  });
}

// A screenshot of the canvas as composited on the page; returns the file.
let shots = 0;
async function canvasShot(page) {
  const {x, y, width, height} = await canvasBox(page);
  const file = path.join(work, `shot${++shots}.png`);
  await page.screenshot({path: file, clip: {x, y, width, height}});
  return file;
}

async function endsTheShow(page, how) {
  await how();
  await page.waitForFunction(() => !document.getElementById('settings').hidden && !document.fullscreenElement,
                             {timeout: 10000});
  const state = await page.evaluate(() => ({
    exitCode: vantrel.show.exitCode,
    showHidden: document.getElementById('show').hidden,
    fullScreen: !!document.fullscreenElement,
    audio: vantrel.show.audioContext.state,
    message: document.getElementById('message').textContent,
  }));
  assert.deepEqual(state, {exitCode: 0, showHidden: true, fullScreen: false, audio: 'closed', message: ''});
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

// ---- the tests ----

describe('on SwiftShader', () => {
  let browser, page;
  before(async () => { browser = await launch('swiftshader'); });
  after(() => browser.close());

  test("the settings form: the players' title, texts, lists and opening selections", async () => {
    page = await openPage(browser, 'swiftshader', `size=320x180&music=${showSeconds}`);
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
    });
  });

  test('a bad option in the address is named and starts no show', async () => {
    const bad = await openPage(browser, 'swiftshader', 'size=0x180');
    await bad.click('#party');
    const state = await bad.evaluate(() => ({
      message: document.getElementById('message').textContent,
      formShown: !document.getElementById('settings').hidden,
      show: vantrel.show,
    }));
    assert.deepEqual(state,
                     {message: 'size must be WxH with both from 1 to 8192, not 0x180', formShown: true, show: null});
    await bad.close();
  });

  test('a show: the loading bar, the music, Space and Escape', async t => {
    const loading = path.join(work, 'loading.png'), music = path.join(work, 'music.wav');
    run(render, 'loading', '--progress', '0', '--size', '320x180', '--fsaa', '1', '--out', loading);
    run(render, 'music', '--side', String(side), '--to', String(showSeconds), '--out', music);

    await t.test('"Party!" takes the page to full screen and builds behind the loading bar', async () => {
      await party(page, smallShow);
      await page.waitForFunction(() => vantrel.show.module && vantrel.show.module.presents > 0, {polling: 20});
      const shot = await canvasShot(page);
      const box = await canvasBox(page);
      assert.deepEqual({x: box.x, bottom: box.y + box.height, width: box.width, height: box.height},
                       {x: 0, bottom: box.viewportHeight, width: 320, height: 180},
                       'unscaled in the lower-left corner');
      assert.equal(await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id), 'show');
      // Above and below the trough the picture does not depend on the bar; the bar's rounded left end is
      // drawn from the start.
      for(const band of ['320x70+0+0', '320x70+0+110']) assert.ok(difference(shot, loading, band) < 0.01, band);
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
                   `${times.playing.toFixed(0)} ms (${showSeconds} s of music)`);
      const expected = wavWords(music);
      const {largest, rms} = soundDifference(await showWords(page, expected.length / 2), expected);
      t.diagnostic(`largest difference ${largest}, RMS ${rms.toFixed(2)} ` +
                   `(16-bit words, ${expected.length / 2} frames)`);
      assert.ok(largest <= 256 && rms <= 8, `the music differs by up to ${largest}, RMS ${rms}`);
    });

    await t.test('Space pauses picture and sound together; again, both go on from where they stood', async () => {
      // Paused as soon as the music has begun, since a loaded machine may take seconds a frame; that the
      // picture moves at all is seen after the pause.
      await page.waitForFunction(() => vantrel.show.module.soundtrack.position() > 0.3 * 44100, {polling: 20});
      await page.keyboard.press('Space');
      await page.waitForFunction(() => vantrel.show.audioContext.state === 'suspended', {polling: 20});
      const pausedAt = await position(page), end = await page.evaluate(() => vantrel.show.module.soundtrack.frameCount);
      assert.ok(pausedAt < end, `the music had ended when Space paused it (${pausedAt} of ${end} frames)`);
      await waitForPresents(page, 2);
      const still = [await canvasShot(page)];
      await sleep(300);
      await waitForPresents(page, 2);
      still.push(await canvasShot(page));
      assert.equal(await position(page), pausedAt, 'the clock went on while paused');
      assert.deepEqual(fs.readFileSync(still[0]), fs.readFileSync(still[1]), 'the picture moved while paused');

      // Timed from the key press: on a loaded machine the page may see it, and resume, a frame before the test
      // sees the context running.
      const resumed = Date.now();
      await page.keyboard.press('Space');
      await page.waitForFunction(() => vantrel.show.audioContext.state === 'running', {polling: 20});
      await sleep(300);
      await waitForPresents(page, 2);
      const played = (await position(page)) - pausedAt, elapsed = (Date.now() - resumed + 100) * sampleRate / 1000;
      assert.ok(played > 0 && played < elapsed, `${played} frames played in ${elapsed} frames' time after the pause`);
      assert.notDeepEqual(fs.readFileSync(await canvasShot(page)), fs.readFileSync(still[1]), 'the picture stays');
    });

    await t.test('Escape ends the show and returns to the settings form', async () => {
      await endsTheShow(page, () => page.keyboard.press('Escape'));
      assert.deepEqual(page.errors, []);
    });
  });
});

describe('on Mesa llvmpipe through ANGLE', () => {
  let browser, page;
  // 2 s of music in blocks of side squared frames, one more than fit: where the clock, and the picture, stop.
  const blocks = Math.trunc(sampleRate * 2 / (side * side) + 1), heldSeconds = blocks * side * side / sampleRate;
  before(async () => {
    browser = await launch('llvmpipe');
    page = await openPage(browser, 'llvmpipe', 'size=320x180&music=2');
  });
  after(() => browser.close());

  sceneNames.forEach((scene, row) => {
    test(`${scene} alone, at ${heldSeconds.toFixed(3)} s, as vantrel-render draws it`, async t => {
      const expected = path.join(work, `scene${row + 1}.png`);
      run(render, 'frame', '--time', heldSeconds.toPrecision(17), '--scene', String(row + 1), '--size', '320x180',
          '--fsaa', '1', '--out', expected);
      await party(page, {...smallShow, scene});
      await waitForPlayback(page);
      await page.waitForFunction(() => {
        const soundtrack = vantrel.show.module.soundtrack;
        return soundtrack.position() === soundtrack.frameCount;
      }, {polling: 20});
      assert.equal(await page.evaluate(() => vantrel.show.module.soundtrack.frameCount), blocks * side * side);
      await waitForPresents(page, 2);
      const shot = await canvasShot(page), mae = difference(shot, expected);
      t.diagnostic(`mean difference ${(100 * mae).toFixed(3)} %`);
      assert.ok(mae < 0.01, `the frame differs from vantrel-render's by ${(100 * mae).toFixed(2)} % on average`);

      // Both ways out end the show, and the page starts the next one.
      if(row % 2 === 0) await endsTheShow(page, () => page.keyboard.press('Escape'));
      else await endsTheShow(page, () => page.mouse.click(400, 100, {button: 'right'}));
    });
  });

  test('Escape during the loading ends the show at once', async () => {
    await party(page, smallShow);
    await page.waitForFunction(() => vantrel.show.module && vantrel.show.module.presents > 0, {polling: 20});
    await endsTheShow(page, () => page.keyboard.press('Escape'));
    assert.equal(await page.evaluate(() => vantrel.show.module.soundtrack), undefined, 'the music was rendered');
  });

  test('the page reported no error', () => assert.deepEqual(page.errors, []));
});
