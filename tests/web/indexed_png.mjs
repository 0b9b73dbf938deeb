// The runner's snapshots are 8-bit indexed PNGs: their colour indices, which
// a general PNG reader turns into colours.
import {readFileSync} from 'node:fs';
import {inflateSync} from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// {width, height, indices, colours} of an 8-bit indexed, non-interlaced PNG
// file, colours its PLTE chunk's bytes.
export function readIndexedPng(path) {
  const file = readFileSync(path);
  let width = 0, height = 0, colours = null;
  const data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at), type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error(`${path}: not an 8-bit indexed PNG`);
    } else if (type === 'PLTE') {
      colours = Buffer.from(body);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const rows = inflateSync(Buffer.concat(data));
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (width + 1)], line = rows.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const left = x > 0 ? indices[y * width + x - 1] : 0, up = y > 0 ? indices[(y - 1) * width + x] : 0;
      const upLeft = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      indices[y * width + x] = (line[x] + predicted) & 0xff;
    }
  }
  return {width, height, indices, colours};
}
