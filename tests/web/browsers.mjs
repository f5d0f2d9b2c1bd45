// What the browser tests and the web benchmark share: the web folder served from 127.0.0.1 as a static server
// would, under the Content-Security-Policy that the README names, and the two browsers, each driven by
// puppeteer-core (which downloads no browser): Debian's Chromium, headless, through the DevTools protocol, on one of
// two software GPUs; Debian's Firefox ESR through WebDriver BiDi, on the X display and the PulseAudio server of the
// environment (it has WebGL only with a display: tests/e2e/web_test.sh starts Xvfb and PulseAudio for it).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// The policy a host of the page may send: every file from the page's own origin, and the module compiled.
export const strictPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

// Resolves to the listening server; its address is http://127.0.0.1:${server.address().port}. A first path
// segment names a fault of the host, for the tests of the page's messages: /without-FILE/ answers 404 for FILE,
// /damaged-FILE/ serves text in its place, /policy-without-wasm/ sends the policy without 'wasm-unsafe-eval'.
// /in-a-frame.html is a page of the same origin that holds the page in a frame of 400x300 without full screen.
// A null policy sends none.
export function serve(dir, policy = strictPolicy) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
                 '.svg': 'image/svg+xml'};
  const files = http.createServer((request, response) => {
    let name = path.posix.normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
    const fault = /^\/(without|damaged|policy)-([^/]+)(\/.*)$/.exec(name) || [];
    if(fault[3]) name = fault[3];
    const base = name.endsWith('/') ? name + 'index.html' : name;
    const file = path.join(dir, base), fileName = path.basename(base);
    const headers = {'Content-Type': types[path.extname(file)] || 'text/plain'};
    if(policy) headers['Content-Security-Policy'] = fault[1] === 'policy' ? policy.replace(" 'wasm-unsafe-eval'", '') : policy;
    if(name === '/in-a-frame.html') {
      response.writeHead(200, {...headers, 'Content-Type': 'text/html'});
      return response.end('<!DOCTYPE html><title>A frame</title><iframe src="/?size=32x18&amp;music=0.5" ' +
                          'allow="fullscreen \'none\'" width="400" height="300"></iframe>');
    }
    fs.readFile(file, (error, data) => {
      const missing = error || (fault[1] === 'without' && fault[2] === fileName);
      response.writeHead(missing ? 404 : 200, headers);
      if(missing) response.end('');
      else response.end(fault[1] === 'damaged' && fault[2] === fileName ? 'not what it should be' : data);
    });
  });
  return new Promise(resolve => files.listen(0, '127.0.0.1', () => resolve(files)));
}

// A call into the page (a wait for a show's loading, say) may take many minutes on a loaded machine of two cores.
const protocolTimeout = 1800000;

// WebGL 2 on SwiftShader, or on Mesa's llvmpipe through ANGLE.
const gpuFlags = {
  swiftshader: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  llvmpipe: ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist'],
};
export const gpuNames = Object.keys(gpuFlags);

// The system's Chromium, headless, on `gpu`, with a fresh profile in a new directory under profileParent.
export function launchChromium(gpu, profileParent) {
  const args = [...gpuFlags[gpu], '--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--window-size=800,600'];
  if(process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args, protocolTimeout,
                           userDataDir: fs.mkdtempSync(path.join(profileParent, `profile-${gpu}-`))});
}

export const firefoxPath = '/usr/bin/firefox-esr';

// The system's Firefox ESR on the environment's display (its WebGL 2 is Mesa's llvmpipe there), with a fresh
// profile in a new directory under profileParent and any preferences given.
export function launchFirefox(profileParent, preferences = {}) {
  return puppeteer.launch({
    browser: 'firefox', executablePath: firefoxPath, headless: false, args: ['--width=800', '--height=600'],
    protocolTimeout,
    userDataDir: fs.mkdtempSync(path.join(profileParent, 'profile-firefox-')),
    extraPrefsFirefox: {
      // Full screen at once, without its notice and animation, as a viewer sees it after them.
      'full-screen-api.warning.timeout': 0,
      'full-screen-api.transition-duration.enter': '0 0',
      'full-screen-api.transition-duration.leave': '0 0',
      ...preferences,
    },
  });
}
