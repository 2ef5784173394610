// tower-headless.js under node: the game reads the environment node was
// started with (TOWER_DATA_DIR, TMPDIR, HOME), as the desktop program does,
// and the player's languages from the locale variables, handed to it in the
// browser's form ("de_DE.UTF-8" becomes "de-DE").
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var key in process.env) ENV[key] = process.env[key];
});
if (typeof navigator === 'undefined') {
  var towerLocales = [];
  var towerEnv = process.env;
  var towerFirst = towerEnv.LC_ALL || towerEnv.LC_MESSAGES || towerEnv.LANG || '';
  (towerEnv.LANGUAGE && towerFirst !== 'C' && towerFirst !== 'POSIX' ? towerEnv.LANGUAGE.split(':') : [towerFirst])
    .forEach(function (l) {
      var tag = l.split('.')[0].split('@')[0].replace('_', '-');
      if (tag && tag !== 'C' && tag !== 'POSIX') towerLocales.push(tag);
    });
  globalThis.navigator = {languages: towerLocales, language: towerLocales[0] || ''};
}
