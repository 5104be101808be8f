// Serves a built front end on a free loopback port for the Chromium baseline:
// the file itself when it exists, else the entry page (the page's routes).
// Prints "port <n>" once listening, then a mark line for each request it
// answers, "quorva-mark request URL MS" (MS the wall clock), for bench/run's
// timeline.
//   node bench/static_server.mjs <dist dir>
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, normalize, extname, sep } from 'node:path';

const root = process.argv[2];
if (!root) {
  console.error('usage: node bench/static_server.mjs <dist dir>');
  process.exit(2);
}
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

async function load(path) {
  // Decoded and normalised, a request can still not leave the root.
  const file = normalize(join(root, path));
  if (file !== normalize(root) && !file.startsWith(normalize(root + sep))) return null;
  try {
    return { body: await readFile(file), type: types[extname(file)] ?? 'application/octet-stream' };
  } catch {
    return null;
  }
}

const server = createServer(async (req, res) => {
  const at = performance.timeOrigin + performance.now();
  console.log(`quorva-mark request http://127.0.0.1${req.url} ${at.toFixed(3)}`);
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  const found = (path !== '/' && (await load(path))) || (await load('/index.html'));
  if (!found) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': found.type, 'Cache-Control': 'no-cache' });
  res.end(found.body);
});
server.listen(0, '127.0.0.1', () => console.log(`port ${server.address().port}`));
