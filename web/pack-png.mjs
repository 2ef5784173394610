// Recompresses PNGs in place (the game's own writer stores them uncompressed).
//   node web/pack-png.mjs FILE...
import {readFileSync, writeFileSync} from 'node:fs';
import {crc32, deflateSync, inflateSync} from 'node:zlib';

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, crc]);
}

for (const file of process.argv.slice(2)) {
  const png = readFileSync(file);
  const kept = [];
  const idat = [];
  for (let off = 8; off < png.length;) {
    const len = png.readUInt32BE(off);
    const type = png.toString('latin1', off + 4, off + 8);
    const data = png.subarray(off + 8, off + 8 + len);
    if (type === 'IDAT') idat.push(data);
    else if (type !== 'IEND') kept.push(chunk(type, data));
    off += 12 + len;
  }
  const pixels = deflateSync(inflateSync(Buffer.concat(idat)), {level: 9});
  writeFileSync(file, Buffer.concat([png.subarray(0, 8), ...kept, chunk('IDAT', pixels), chunk('IEND', Buffer.alloc(0))]));
}
