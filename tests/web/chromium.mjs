// What the browser tests and the web start benchmark share: the web folder served from 127.0.0.1 on a free
// port, as a static server would, and headless Chromium on one of the two software GPUs.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// Resolves to the listening server; its address is http://127.0.0.1:${server.address().port}.
export function serve(dir) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
  const files = http.createServer((request, response) => {
    const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    fs.readFile(file, (error, data) => {
      response.writeHead(error ? 404 : 200, {'Content-Type': types[path.extname(file)] || 'text/plain'});
      response.end(error ? '' : data);
    });
  });
  return new Promise(resolve => files.listen(0, '127.0.0.1', () => resolve(files)));
}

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
  return puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args,
                           userDataDir: fs.mkdtempSync(path.join(profileParent, `profile-${gpu}-`))});
}
