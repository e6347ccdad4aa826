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

// Files to and from the user's disk: the Datei menu's "Hochladen..." and "Herunterladen..."
// open these panels; files dropped onto the page go to ifs/ as well. A name from the user's
// disk is used as a plain name inside ifs/ only (no folders, no hidden files).
(function () {
  if (typeof window === 'undefined') return;  // this file runs in the program's workers too
  function sichererName(n) {
    n = String(n).split(/[\\/]/).pop();
    if (!n || n[0] === '.' || n.length > 200 || /[\u0000-\u001f]/.test(n)) return null;
    return n;
  }
  function ablegen(dateien, fertig) {
    var offen = dateien.length, namen = [];
    if (!offen) { fertig(namen); return; }
    Array.prototype.forEach.call(dateien, function (d) {
      d.arrayBuffer().then(function (puffer) {
        var n = sichererName(d.name);
        if (n) { FS.writeFile('/run/ifs/' + n, new Uint8Array(puffer)); namen.push(n); }
        if (--offen === 0) { if (Module['farnwerkSichern']) Module['farnwerkSichern'](); fertig(namen); }
      });
    });
  }
  function tafel(titel) {
    var alt = document.getElementById('farnwerk-tafel');
    if (alt) alt.remove();
    var t = document.createElement('div');
    t.id = 'farnwerk-tafel';
    t.style.cssText = 'position:fixed;left:50%;top:80px;transform:translateX(-50%);background:#d8d8d8;' +
      'color:#000;border:2px solid #000;padding:12px 16px;font:14px sans-serif;min-width:320px;z-index:10';
    var k = document.createElement('div');
    k.textContent = titel;
    k.style.cssText = 'font-weight:bold;margin-bottom:8px';
    t.appendChild(k);
    var zu = document.createElement('button');
    zu.textContent = 'Schließen';
    zu.id = 'farnwerk-schliessen';
    zu.onclick = function () { t.remove(); Module['canvas'].focus(); };
    t.zu = zu;
    document.body.appendChild(t);
    return t;
  }
  Module['farnwerkHochladen'] = function () {
    var t = tafel('Hochladen in ifs/');
    var wahl = document.createElement('input');
    wahl.type = 'file';
    wahl.multiple = true;
    wahl.id = 'farnwerk-hochladen';
    var zeile = document.createElement('div');
    zeile.style.margin = '8px 0';
    zeile.textContent = 'Oder Dateien auf die Seite ziehen.';
    wahl.onchange = function () {
      ablegen(wahl.files, function (namen) {
        zeile.textContent = namen.length ? 'Abgelegt: ' + namen.join(', ') : 'Keine Datei abgelegt.';
      });
    };
    t.appendChild(wahl);
    t.appendChild(zeile);
    t.appendChild(t.zu);
  };
  Module['farnwerkHerunterladen'] = function () {
    var t = tafel('Herunterladen');
    ['ifs', 'rgb'].forEach(function (v) {
      var namen = [];
      try { namen = FS.readdir('/run/' + v).filter(function (n) { return n[0] !== '.'; }); } catch (e) { /* none */ }
      namen.sort().forEach(function (n) {
        var a = document.createElement('a');
        a.textContent = v + '/' + n;
        a.href = '#';
        a.style.cssText = 'display:block;margin:2px 0';
        a.onclick = function (e) {
          e.preventDefault();
          var url = URL.createObjectURL(new Blob([FS.readFile('/run/' + v + '/' + n)]));
          var l = document.createElement('a');
          l.href = url;
          l.download = n;
          document.body.appendChild(l);
          l.click();
          l.remove();
          setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
        };
        t.appendChild(a);
      });
    });
    t.appendChild(t.zu);
  };
  window.addEventListener('dragover', function (e) { e.preventDefault(); });
  window.addEventListener('drop', function (e) {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) ablegen(e.dataTransfer.files, function () {});
  });
})();
