// The module with stack switching: fsync() waits until the browser's storage has the
// files, as it does under Asyncify. The page makes this import suspend (page/jspi.js).
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    var mount = stream.node.mount;
    if (!mount.type.syncfs) return 0;
    return new Promise(function(resolve) {
      mount.type.syncfs(mount, false, function(err) { resolve(err ? {{{ cDefine('EIO') }}} : 0); });
    });
  },
});
