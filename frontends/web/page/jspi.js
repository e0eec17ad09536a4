// Runs inside the module built for stack switching, before it is instantiated: the imports
// that wait become suspending (the browser parks the module's stack until their promise
// settles) and main() a promising export, which returns at its first wait.
Module.instantiateWasm = (imports, receiveInstance) => {
  for (const name of ['web_sleep', 'fd_sync']) {
    imports.env[name] = new WebAssembly.Suspending(imports.env[name]);
  }
  const finish = ({ instance, module }) => {
    const exports = Object.assign({}, instance.exports);
    const main = WebAssembly.promising(instance.exports.main);
    exports.main = (...args) => {
      main(...args).catch((e) => abort(e));
      return 0;
    };
    receiveInstance({ exports }, module);
  };
  const file = locateFile('farnglocke.wasm');
  WebAssembly.instantiateStreaming(fetch(file, { credentials: 'same-origin' }), imports)
      .catch(() => fetch(file, { credentials: 'same-origin' })
                       .then((response) => response.arrayBuffer())
                       .then((bytes) => WebAssembly.instantiate(bytes, imports)))
      .then(finish, (e) => abort(e));
  return {};
};
