// Runs before the game's main in the page: the profile folder kept in IndexedDB, where the content and
// fonts were preloaded, and the hook the preferences call after each save.
Module['arguments'] = Module['arguments'] || ['--profile-dir', '/profile'];
// index.html?scenario=NAME starts a new profile from content/scenarios/NAME.json (refused over a kept one).
if (typeof location === 'object' && location.search) {
  var cartsQuery = new URLSearchParams(location.search);
  if (cartsQuery.get('scenario')) Module['arguments'].push('--scenario', cartsQuery.get('scenario'));
  if (cartsQuery.get('seed')) Module['arguments'].push('--seed', cartsQuery.get('seed'));
}
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['CARTS_CONTENT_DIR'] = '/content';
  ENV['CARTS_FONT_DIR'] = '/fonts';
  FS.mkdir('/profile');
  FS.mount(IDBFS, {}, '/profile');
  addRunDependency('profile');
  FS.syncfs(true, function (err) {
    if (err) console.warn('carts: the saved profile could not be read: ' + err);
    removeRunDependency('profile');
  });
});

// One copy to IndexedDB at a time; a save during a copy asks for one more after it.
var cartsSyncing = false;
var cartsSyncAgain = false;
Module['cartsSyncSaves'] = function () {
  if (cartsSyncing) {
    cartsSyncAgain = true;
    return;
  }
  cartsSyncing = true;
  FS.syncfs(false, function (err) {
    cartsSyncing = false;
    if (err) console.warn('carts: the profile could not be stored: ' + err);
    if (Module['onProfileStored']) Module['onProfileStored'](!err);
    if (cartsSyncAgain) {
      cartsSyncAgain = false;
      Module['cartsSyncSaves']();
    }
  });
};
