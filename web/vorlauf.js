// The page's side of the editor's files: fonts, colour table and help are preloaded into /run;
// ifs/ (designs, the recovery copy) and rgb/ (exported pictures) live in the browser's storage
// (IndexedDB), written back on a timer and when the page is hidden. The examples are copied into
// ifs/ where a file of that name is missing, so a user's own changes to them stay.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ['/run', '/run/ifs', '/run/rgb'].forEach(function (d) {
    try { FS.mkdir(d); } catch (e) { /* already there */ }
  });
  FS.mount(IDBFS, {}, '/run/ifs');
  FS.mount(IDBFS, {}, '/run/rgb');
  addRunDependency('farnwerk-speicher');
  FS.syncfs(true, function (fehler) {
    if (fehler) console.error('farnwerk: gespeicherte Dateien nicht lesbar: ' + fehler);
    removeRunDependency('farnwerk-speicher');
  });
});

Module['onRuntimeInitialized'] = function () {
  var beispiele = [];
  try { beispiele = FS.readdir('/beispiele'); } catch (e) { /* none */ }
  beispiele.forEach(function (n) {
    if (n === '.' || n === '..') return;
    if (FS.analyzePath('/run/ifs/' + n).exists) return;
    FS.writeFile('/run/ifs/' + n, FS.readFile('/beispiele/' + n));
  });
  FS.chdir('/run');
  var laeuft = false, nochmal = false;
  function sichern() {
    if (laeuft) { nochmal = true; return; }
    laeuft = true;
    FS.syncfs(false, function (fehler) {
      laeuft = false;
      if (fehler) console.error('farnwerk: Dateien nicht gesichert: ' + fehler);
      if (nochmal) { nochmal = false; sichern(); }
    });
  }
  Module['farnwerkSichern'] = sichern;
  setInterval(sichern, 2000);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') sichern();
  });
  window.addEventListener('pagehide', sichern);
};
