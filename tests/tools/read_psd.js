#!/usr/bin/env node
// Reads a PSD with ag-psd and prints what it found as JSON: the document's size and colour mode,
// and for each layer its name, bounds, opacity and pixels (RGBA bytes in hex, row by row), and
// the composite's pixels when there is one. Usage: node read_psd.js file.psd
'use strict';
const fs = require('fs');
const { readPsd, initializeCanvas } = require('ag-psd');

// No canvas package: pixels are read into plain image-data objects.
initializeCanvas(
  () => {
    throw new Error('no canvas');
  },
  (width, height) => ({ width, height, data: new Uint8ClampedArray(width * height * 4) }),
);

const buffer = fs.readFileSync(process.argv[2]);
const psd = readPsd(buffer, { useImageData: true, throwForMissingFeatures: false, logMissingFeatures: false });
const hex = (img) => (img ? Buffer.from(img.data.buffer, img.data.byteOffset, img.data.byteLength).toString('hex') : null);
const out = {
  width: psd.width,
  height: psd.height,
  colorMode: psd.colorMode,
  channels: psd.channels,
  composite: hex(psd.imageData),
  layers: (psd.children || []).map((l) => ({
    name: l.name,
    top: l.top,
    left: l.left,
    bottom: l.bottom,
    right: l.right,
    opacity: l.opacity,
    blendMode: l.blendMode,
    id: l.id,
    pixels: hex(l.imageData),
  })),
};
process.stdout.write(JSON.stringify(out) + '\n');
