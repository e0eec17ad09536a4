// Runs inside the compiled module before main(): the PC's directory is kept in the
// browser's storage (IndexedDB) and written back whenever files have changed.
(() => {
  const farnglocke = Module.farnglocke;
  const directory = '/farnglocke';
  const syncEvery = 1000; // ms
  let pending = Promise.resolve(true);
  let busy = 0;

  function sync() {
    busy++;
    pending = pending.then(() => new Promise((resolve) => {
      FS.syncfs(false, (err) => {
        busy--;
        if (err) console.warn('farnglocke: cannot store the files', err);
        resolve(!err);
      });
    }));
    return pending;
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir(directory);
    FS.mount(IDBFS, {}, directory);
    addRunDependency('farnglocke-files');
    FS.syncfs(true, (err) => {
      if (err) {
        // No storage (a private window, say): the files live until the page closes.
        farnglocke.filesKept = false;
        console.warn('farnglocke: the browser keeps no files', err);
      } else {
        farnglocke.sync = sync;
        setInterval(() => { if (busy === 0) sync(); }, syncEvery);
        document.addEventListener('visibilitychange', () => { if (document.hidden) sync(); });
        window.addEventListener('pagehide', () => sync());
      }
      removeRunDependency('farnglocke-files');
    });
  });
})();
