// The web folder served from 127.0.0.1 on a free port, as a static server would: for the browser tests and the
// web start benchmark.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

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
