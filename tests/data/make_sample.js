// Puts the layer pictures that make_sample.sh drew together as a layered PSD with ag-psd.
// Arguments: the folder with manifest.txt, the raw RGBA layers and merged.rgba; width; height;
// the output file.
'use strict';
const fs = require('fs');
const path = require('path');
const { writePsdBuffer } = require('ag-psd');

const [dir, width, height, out] = [process.argv[2], +process.argv[3], +process.argv[4], process.argv[5]];

function raw(file, w, h) {
  return { width: w, height: h, data: new Uint8ClampedArray(fs.readFileSync(path.join(dir, file))) };
}

const children = fs.readFileSync(path.join(dir, 'manifest.txt'), 'utf8').trim().split('\n').map((line) => {
  const [name, box, group] = line.split(' ');
  const [, w, h, x, y] = box.match(/^(\d+)x(\d+)\+(-?\d+)\+(-?\d+)$/).map(Number);
  const label = name.replace(/^\d+_/, '').replace(/_/g, ' ');
  return { name: label, left: x, top: y, imageData: raw(name + '.rgba', w, h), linkGroup: +group };
});

const psd = {
  width,
  height,
  imageData: raw('merged.rgba', width, height),
  imageResources: {
    resolutionInfo: {
      horizontalResolution: 300, horizontalResolutionUnit: 'PPI', widthUnit: 'Inches',
      verticalResolution: 300, verticalResolutionUnit: 'PPI', heightUnit: 'Inches',
    },
  },
  children,
};
fs.writeFileSync(out, writePsdBuffer(psd, { generateThumbnail: false }));
