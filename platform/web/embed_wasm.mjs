// Writes the page's one script: emscripten's script with the WebAssembly
// beside it, put inside as deflated base64 (wasm_inflate.js takes it out).
//
//   node embed_wasm.mjs LINKED.js LINKED.wasm OUT.js
import {readFileSync, writeFileSync} from 'node:fs';
import {deflateRawSync} from 'node:zlib';

const [script, wasm, out] = process.argv.slice(2);
const deflated = deflateRawSync(readFileSync(wasm), {level: 9}).toString('base64');
writeFileSync(out, `var turfwickDeflatedWasm = '${deflated}';\n${readFileSync(script, 'utf8')}`);
