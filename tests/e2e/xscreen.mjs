// The X server's own view, for checks that must not trust the web view: the
// screen's pixels as the server holds them (xwd), the windows mapped on it
// (xwininfo), and real key presses (xdotool, through XTEST).
import { execFileSync } from 'node:child_process';

function run(command, args) {
  return execFileSync(command, args, { maxBuffer: 64 << 20, timeout: 10_000 });
}

// Reads xwd's ZPixmap dump of a TrueColor screen: {width, height, rgb(x, y)}.
export function parseXwd(data) {
  const field = (i) => data.readUInt32BE(i * 4);
  const [headerSize, format, width, height] = [field(0), field(2), field(4), field(5)];
  const [byteOrder, bitsPerPixel, bytesPerLine, visualClass] = [
    field(7),
    field(11),
    field(12),
    field(13),
  ];
  const masks = [field(14), field(15), field(16)];
  const colours = field(19);
  if (format !== 2 || ![4, 5].includes(visualClass) || ![24, 32].includes(bitsPerPixel)) {
    throw new Error(`xwd: not a TrueColor ZPixmap (format ${format}, class ${visualClass})`);
  }
  const bytes = bitsPerPixel / 8;
  const start = headerSize + colours * 12;
  const shifts = masks.map((m) => Math.log2(m & -m));
  const rgb = (x, y) => {
    const at = start + y * bytesPerLine + x * bytes;
    let value = 0;
    for (let i = 0; i < bytes; i++) {
      const b = data[byteOrder === 0 ? at + i : at + bytes - 1 - i];
      value += b * 2 ** (8 * i);
    }
    return masks.map((m, i) => Math.round((((value & m) >>> shifts[i]) * 255) / (m >>> shifts[i])));
  };
  return { width, height, rgb };
}

export function captureScreen() {
  return parseXwd(run('xwd', ['-root', '-silent']));
}

// Pixels of a rectangle (screen coordinates), as one string to compare.
export function region(shot, { x, y, width, height }) {
  const values = [];
  for (let j = Math.max(0, y); j < Math.min(shot.height, y + height); j++) {
    for (let i = Math.max(0, x); i < Math.min(shot.width, x + width); i++) {
      values.push(shot.rgb(i, j).join(','));
    }
  }
  return values.join(';');
}

// How many pixels of the rectangle are as dark as text is drawn.
export function darkPixels(shot, { x, y, width, height }) {
  let dark = 0;
  for (let j = y; j < y + height; j++) {
    for (let i = x; i < x + width; i++) {
      const [r, g, b] = shot.rgb(i, j);
      if (0.299 * r + 0.587 * g + 0.114 * b < 128) dark++;
    }
  }
  return dark;
}

// The mapped children of the root: {id, name, x, y, width, height}.
export function mappedWindows() {
  const ids = run('xwininfo', ['-root', '-children'])
    .toString()
    .split('\n')
    .map((line) => /^\s+(0x[0-9a-f]+)/.exec(line)?.[1])
    .filter(Boolean);
  const windows = [];
  for (const id of ids) {
    let info;
    try {
      info = run('xwininfo', ['-id', id]).toString();
    } catch {
      continue; // gone in the meantime
    }
    if (!/Map State:\s+IsViewable/.test(info)) continue;
    const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
    windows.push({
      id,
      name: /xwininfo: Window id: \S+ (.*)/.exec(info)[1].replace(/^"|"$/g, ''),
      x: number('Absolute upper-left X'),
      y: number('Absolute upper-left Y'),
      width: number('Width'),
      height: number('Height'),
    });
  }
  return windows;
}

// Key presses as the keyboard makes them: X keysym names, one after another.
export function pressKeys(...keys) {
  run('xdotool', ['key', '--delay', '120', ...keys]);
}
