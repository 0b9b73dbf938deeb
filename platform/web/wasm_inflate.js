// The game's WebAssembly comes inside turfwick.js (a page opened from disk
// cannot fetch a file beside it), deflated by embed_wasm.mjs: as plain
// base64 it made the page a fifth larger, compressed as it is served.
Module.instantiateWasm = (imports, receive) => {
  const bytes = Uint8Array.from(atob(turfwickDeflatedWasm), c => c.charCodeAt(0));
  new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'))).arrayBuffer()
    .then(wasm => WebAssembly.instantiate(wasm, imports))
    .then(made => receive(made.instance, made.module))
    .catch(error => console.error(`turfwick: the game's code cannot start: ${error}`));
  return {};
};
