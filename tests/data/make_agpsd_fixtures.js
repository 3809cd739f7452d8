// Writes the ag-psd fixtures of the reader tests into the folder given as the first argument.
// Run by make_fixtures.sh with NODE_PATH pointing at a node_modules that holds ag-psd.
'use strict';
const fs = require('fs');
const path = require('path');
const { writePsdBuffer } = require('ag-psd');

const out = process.argv[2];

// A layer picture of w x h pixels whose colour and alpha come from f(x, y) -> [r, g, b, a].
function picture(w, h, f) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) data.set(f(x, y), (y * w + x) * 4);
  }
  return { width: w, height: h, data };
}

function layer(name, left, top, w, h, f, extra) {
  return Object.assign({ name, left, top, imageData: picture(w, h, f) }, extra || {});
}

const ground = (x, y) => [40 + x * 3, 90 + y * 2, 200 - x - y, 255];
const tree = (x, y) => (Math.abs(x - 5) * 2 < 10 - y / 2 ? [20, 120 + y, 30, 255] : [0, 0, 0, 0]);
const poseA = (x, y) => [230, 40 + 10 * x, 40, x < 2 ? 128 : 255];
const poseB = (x, y) => [40, 40 + 10 * y, 230, y < 2 ? 64 : 255];
const flag = (x, y) => [255, 255 - 20 * x, 0, (x + y) % 3 ? 255 : 0];
const frame = (c) => (x, y) => [c, 255 - c, (x * 37 + y * 11) & 255, 200];

function save(name, psd, options) {
  fs.writeFileSync(path.join(out, name), writePsdBuffer(psd, options || {}));
}

// Camera groups by resource 1026: IDs 1 (two poses), 0x0102 (kind 2 by its low byte), 256 (low
// byte 0, so it must be given a free kind) and 300 (low byte 44); a folder whose two members form
// group 3, written as two extra empty layers around them.
save('agpsd_groups.psd', {
  width: 60,
  height: 40,
  imageResources: {
    resolutionInfo: {
      horizontalResolution: 72.5, horizontalResolutionUnit: 'PPI', widthUnit: 'Inches',
      verticalResolution: 72.5, verticalResolutionUnit: 'PPI', heightUnit: 'Inches',
    },
  },
  children: [
    layer('ground', 0, 0, 60, 40, ground),
    layer('tree', 5, 10, 10, 20, tree),
    layer('pose A', 30, 4, 8, 12, poseA, { linkGroup: 1 }),
    layer('pose B', 31, 5, 8, 12, poseB, { linkGroup: 1 }),
    layer('flag', 50, 2, 6, 5, flag, { linkGroup: 0x0102 }),
    layer('sign', 2, 30, 7, 4, flag, { linkGroup: 256 }),
    layer('cloud', 40, 1, 9, 3, frame(250), { linkGroup: 300 }),
    {
      name: 'frames',
      opened: true,
      children: [
        layer('frame 1', 20, 20, 6, 6, frame(10), { linkGroup: 3 }),
        layer('frame 2', 21, 20, 6, 6, frame(120), { linkGroup: 3 }),
      ],
    },
  ],
}, { generateThumbnail: false });

save('agpsd_cmyk.psd', {
  width: 32,
  height: 24,
  colorMode: 4,
  imageResources: {
    resolutionInfo: {
      horizontalResolution: 300, horizontalResolutionUnit: 'PPI', widthUnit: 'Inches',
      verticalResolution: 300, verticalResolutionUnit: 'PPI', heightUnit: 'Inches',
    },
  },
  children: [
    layer('ground', 0, 0, 32, 24, ground),
    layer('pose A', 3, 4, 8, 12, poseA),
    layer('flag', 20, 10, 6, 5, flag),
  ],
}, { generateThumbnail: false });

// ZIP compressed channels, which the reader refuses.
save('agpsd_zip.psd', {
  width: 16,
  height: 16,
  children: [layer('ground', 0, 0, 16, 16, ground), layer('pose A', 3, 4, 8, 12, poseA)],
}, { generateThumbnail: false, compress: true });
