// Reads an OMX file with jsfive, an HDF5 reader in plain JavaScript that does not use the HDF5
// library, and prints its root attributes, matrices and lookups as JSON.
// Usage: node jsfive_read.js MODULE_DIR FILE
const fs = require('fs');
const path = require('path');
const hdf5 = require(path.join(process.argv[2], 'node_modules', 'jsfive'));
const bytes = fs.readFileSync(process.argv[3]);
const file = new hdf5.File(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), 'omx');
const plain = (v) => (Array.isArray(v) || ArrayBuffer.isView(v) ? Array.from(v) : v);
const out = {attrs: {}, data: {}, lookup: {}};
for (const [key, value] of Object.entries(file.attrs)) out.attrs[key] = plain(value);
for (const group of ['data', 'lookup'])
  for (const name of file.get(group).keys) {
    const d = file.get(group + '/' + name);
    out[group][name] = {shape: d.shape, value: Array.from(d.value)};
  }
process.stdout.write(JSON.stringify(out));
