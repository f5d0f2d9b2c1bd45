'use strict';
// The page's side of the demo: the settings form, built from the core's lists, and the shows. Every "Party!"
// starts a fresh instance of the module on a fresh canvas, as every run of a player is a fresh process; one show,
// one instance of the module and one audio context exist at a time, and when the show ends the form comes back.
// Options in the address, for a quick look on a slow machine and for the tests: size=WxH, a picture of any size
// in pixels; music=SECONDS, only the start of the soundtrack rendered (the show ends where the music does).
const input = {quit: 1, pause: 2, contextLost: 3};   // WebInput in web.h
const form = document.getElementById('settings');
const message = document.getElementById('message');
const showElement = document.getElementById('show');
const notice = document.getElementById('notice');

// The page's script may run; a violation of the host's Content-Security-Policy is named in the message it causes.
const policyViolations = [];
document.addEventListener('securitypolicyviolation', event => policyViolations.push(event.violatedDirective));

// ---- the module ----

function fileProblem(file, response) {
  if(response.status === 404)
    return `${file} is missing on the server (404 Not Found): the page needs it served beside index.html.`;
  return `The server answered "${response.status} ${response.statusText}" for ${file}, which the page needs.`;
}

// Why vantrel.js, which defines createVantrel, did not run.
async function scriptProblem() {
  try {
    const response = await fetch('vantrel.js', {method: 'HEAD'});
    if(!response.ok) return fileProblem('vantrel.js', response);
  }
  catch(error) {}
  return 'vantrel.js, served beside index.html, did not run.';
}

// The compiled module; an error whose message says what is wrong with the host or the browser when there is none.
async function compileModule() {
  if(location.protocol === 'file:')
    throw new Error('This page was opened from a file, and a browser loads no module for such a page: serve its ' +
                    'folder with a web server (python3 -m http.server in the folder will do) and open its address.');
  if(typeof WebAssembly !== 'object') throw new Error('This browser cannot run WebAssembly, which the demo needs.');
  if(typeof createVantrel !== 'function') throw new Error(await scriptProblem());
  let response;
  try {
    response = await fetch('vantrel.wasm');
  }
  catch(error) {
    throw new Error(`The page could not load vantrel.wasm from its server (${error.message}).`);
  }
  if(!response.ok) throw new Error(fileProblem('vantrel.wasm', response));
  const bytes = await response.arrayBuffer();
  try {
    return await WebAssembly.compile(bytes);
  }
  catch(error) {
    if(policyViolations.includes('script-src') || /unsafe-eval|content.security|\bCSP\b/i.test(error.message))
      throw new Error("The server's Content-Security-Policy does not let the page compile its module: its " +
                      "script-src needs 'wasm-unsafe-eval'.");
    throw new Error(`vantrel.wasm on the server is not the demo's module (${error.message}): copy it there again ` +
                    'from the build.');
  }
}

const compiled = compileModule();

// A fresh instance of the compiled module, once it is ready to run.
function instantiate(compiledModule) {
  return createVantrel({
    noInitialRun: true,
    inputQueue: [],
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiledModule, imports).then(instance => receive(instance));
      return {};
    },
  });
}

// The show running or last run, the instance for the next one, and the problems found when the page opened.
const vantrel = {show: null, next: null, problems: []};
window.vantrel = vantrel;

// ---- checks before any show ----

// The address's options, or a message saying what is wrong with them. Numbers are decimal.
function addressOptions() {
  const options = new URLSearchParams(location.search), chosen = {};
  if(options.has('size')) {
    const size = /^(\d+)x(\d+)$/.exec(options.get('size'));
    if(!size || +size[1] < 1 || +size[1] > 8192 || +size[2] < 1 || +size[2] > 8192)
      return {problem: 'size must be WxH with both from 1 to 8192, not ' + options.get('size')};
    chosen.size = [+size[1], +size[2]];
  }
  if(options.has('music')) {
    const text = options.get('music'), seconds = Number(text);
    if(!/^(\d+\.?\d*|\.\d+)$/.test(text) || !(seconds > 0 && seconds <= 157))
      return {problem: 'music must be a decimal number of seconds above 0, up to 157, not ' + text};
    chosen.music = seconds;
  }
  return chosen;
}

// The probe's context is let go, not lost: a lost one is what the browser warns of.
function hasWebGl2() {
  return !!document.createElement('canvas').getContext('webgl2');
}

const noWebGl2 = 'This browser gives the page no WebGL 2, which the demo needs.';

function say(text) {
  message.textContent = text;
  form.hidden = false;
}

// ---- the form ----

// The resolution to open on: the screen's own size in device pixels when the list has it, else the largest that
// fits the screen, else the smallest.
function openingResolution(entries) {
  const ratio = window.devicePixelRatio || 1;
  const screenWidth = Math.round(screen.width * ratio), screenHeight = Math.round(screen.height * ratio);
  const sizes = entries.map(entry => entry.split('*').map(Number)), all = sizes.map((size, index) => index);
  const area = index => sizes[index][0] * sizes[index][1];
  const exact = all.find(i => sizes[i][0] === screenWidth && sizes[i][1] === screenHeight);
  if(exact !== undefined) return exact;
  const fitting = all.filter(i => sizes[i][0] <= screenWidth && sizes[i][1] <= screenHeight);
  if(fitting.length) return fitting.reduce((best, i) => (area(i) > area(best) ? i : best));
  return all.reduce((best, i) => (area(i) < area(best) ? i : best));
}

// The players' order: the resolution list, Mute, the other lists, then "Party!", the form's default button.
function buildForm(module) {
  const layout = JSON.parse(module.UTF8ToString(module._vantrelSettingsForm()));
  document.title = document.getElementById('title').textContent = layout.title;
  const add = element => form.insertBefore(element, message);
  layout.lists.forEach((list, index) => {
    const label = document.createElement('label'), select = document.createElement('select');
    label.textContent = list.label;
    label.htmlFor = select.id = 'list' + list.control;
    select.dataset.control = list.control;
    for(const entry of list.entries) select.add(new Option(entry));
    select.selectedIndex = index === 0 ? openingResolution(list.entries) : list.opening;
    add(label);
    add(select);
    if(index === 0) {
      const mute = document.createElement('label'), box = document.createElement('input');
      mute.className = 'wide';
      box.type = 'checkbox';
      box.id = 'mute';
      mute.append(box, layout.mute);
      add(mute);
    }
  });
  const party = document.createElement('button');
  party.id = 'party';
  party.textContent = layout.party;
  add(party);
  form.hidden = false;
  party.focus();
}

// ---- a show ----

function newAudioContext() {
  try {
    return new AudioContext({sampleRate: 44100});
  }
  catch(e) {
    try { return new AudioContext(); } catch(e) { return null; }
  }
}

// Full screen where the page may have it; a request that is granted after the show has ended is left at once.
function enterFullScreen(show) {
  if(!document.fullscreenEnabled || !showElement.requestFullscreen) return Promise.resolve();
  return showElement.requestFullscreen().then(() => {
    if(show.ended) return leaveFullScreen();
    show.fullScreen = true;
  }, () => {});
}

function leaveFullScreen() {
  return document.fullscreenElement ? document.exitFullscreen().catch(() => {}) : Promise.resolve();
}

async function party() {
  if(vantrel.show && !vantrel.show.ended) return;   // one show at a time: a second "Party!" while it starts
  const options = addressOptions();
  if(options.problem) return say(options.problem);
  // Sound and full screen are allowed only within the viewer's click or key, so both are asked for first.
  const audioContext = newAudioContext();
  if(audioContext && audioContext.state === 'suspended') audioContext.resume().catch(() => {});
  const canvas = document.createElement('canvas');
  canvas.id = 'vantrel-canvas';
  canvas.addEventListener('webglcontextlost', () => send(input.contextLost));
  showElement.prepend(canvas);
  notice.hidden = true;
  showElement.hidden = false;
  form.hidden = true;
  message.textContent = '';
  if(document.activeElement) document.activeElement.blur();
  const show = {canvas, audioContext, partyTime: performance.now(), fullScreen: false, ended: false, module: null};
  vantrel.show = show;
  show.fullScreenRequest = enterFullScreen(show);

  let module;
  try {
    module = await vantrel.next;
  }
  catch(error) {
    vantrel.next = compiled.then(instantiate);
    return endShow(show, 1, 'The demo could not start: ' + error.message);
  }
  if(show.ended) return;   // ended before its instance was ready, which stays for the next show
  vantrel.next = null;
  show.module = module;
  for(const select of form.querySelectorAll('select'))
    module._vantrelChoose(Number(select.dataset.control), select.selectedIndex);
  if(document.getElementById('mute').checked) module._vantrelToggleMute();
  if(options.size) module._vantrelSetPictureSize(options.size[0], options.size[1]);
  if(options.music) module._vantrelSetMusicSeconds(options.music);
  module.audioContext = audioContext;
  module.partyTime = show.partyTime;
  module.onSilent = text => {
    notice.textContent = text;
    notice.hidden = false;
    setTimeout(() => { notice.hidden = true; }, 6000);
  };
  module.onExit = code => endShow(show, code);
  module.onAbort = what => endShow(show, 1, String(what));
  module.callMain([]);
}

function endShow(show, code, reason) {
  if(show.ended) return;
  show.ended = true;
  show.exitCode = code;
  // The instance is done with: only the next show's lives on.
  const module = show.module;
  show.module = null;
  if(show.audioContext) show.audioContext.close().catch(() => {});
  show.canvas.remove();
  notice.hidden = true;
  leaveFullScreen();
  showElement.hidden = true;
  if(code !== 0) message.textContent = (module && module.failureMessage) || reason || 'The show ended with code ' + code;
  form.hidden = false;
  const party = document.getElementById('party');
  if(party) party.focus();
  if(module) vantrel.next = compiled.then(instantiate);
}

// The viewer's input for the show: to its module once it runs; Escape before that ends the show at once.
function send(code) {
  const show = vantrel.show;
  if(!show || show.ended) return;
  if(show.module) show.module.inputQueue.push(code);
  else if(code === input.quit) endShow(show, 0);
}

form.addEventListener('submit', event => {
  event.preventDefault();
  party();
});
window.addEventListener('keydown', event => {
  const show = vantrel.show, showing = show && !show.ended;
  // Enter anywhere on the form is its default button's, as in the players' settings windows.
  if(!showing && event.key === 'Enter' && !form.hidden && document.getElementById('party')) {
    event.preventDefault();
    if(!event.repeat) party();
    return;
  }
  if(!showing) return;
  if(event.key === 'Escape') send(input.quit);
  else if(event.key === ' ') send(input.pause);
  else return;
  event.preventDefault();
});
showElement.addEventListener('mousedown', event => { if(event.button === 2) send(input.quit); });
showElement.addEventListener('contextmenu', event => event.preventDefault());
// Leaving full screen (the browser's own Escape) closes the show, as closing a player's window does.
document.addEventListener('fullscreenchange', () => {
  const show = vantrel.show;
  if(show && show.fullScreen && !document.fullscreenElement) send(input.quit);
});

// The problems that no show can get past are told as soon as the page opens; "Party!" stays for another try.
const addressProblem = addressOptions().problem;
if(addressProblem) vantrel.problems.push(addressProblem);
if(!hasWebGl2()) vantrel.problems.push(noWebGl2);
vantrel.next = compiled.then(instantiate);
vantrel.next.then(module => {
  buildForm(module);
  if(vantrel.problems.length) say(vantrel.problems.join('\n'));
}, error => say(error.message));
