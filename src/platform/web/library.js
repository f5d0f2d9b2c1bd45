// The web backend's services on the page's side (an Emscripten JavaScript library): returning to the browser, the
// viewer's input, and the soundtrack on Web Audio, whose output is the demo's clock. Each instance of the module is
// one show; the page (page.js) hands it its audio context, input queue and callbacks as Module properties, and
// reads what the show has done from others: presents, firstPresentTime, shownSeconds, playbackStartTime,
// soundtrack.
mergeInto(LibraryManager.library, {
  // Returns to the browser and comes back at its next animation frame, or as soon as it has had its turn. A show
  // that has ended (its runtime exited) is not woken again.
  vantrelYield__deps: ['$callUserCallback'],
  vantrelYield: function(nextFrame) {
    Asyncify.handleSleep(function(wakeUp) {
      var resume = function() { callUserCallback(wakeUp); };
      if (nextFrame) requestAnimationFrame(resume);
      else setTimeout(resume, 0);
    });
  },

  // The picture drawn since the last present is shown when the module next returns to the browser; frameSeconds
  // is the song time it was drawn at.
  vantrelPresent: function(frameSeconds) {
    Module['presents'] = (Module['presents'] || 0) + 1;
    Module['shownSeconds'] = frameSeconds;
    if (!Module['firstPresentTime']) Module['firstPresentTime'] = performance.now();
  },

  // Filled by the page: 1 to end the show, 2 to pause or resume it, 3 when the WebGL context is lost
  // (WebInput in web.h).
  vantrelNextInput: function() {
    var queue = Module['inputQueue'];
    return queue && queue.length ? queue.shift() : 0;
  },

  // The whole soundtrack in one buffer, played by one buffer source at a time: a pause stops it where the sound
  // stops, and the next source starts from that frame. The clock counts what the listener hears: the context's
  // time at the output (its output timestamp, or its time less the output latency, whichever is later; in Firefox
  // its own time, see vantrelHeardTime). A context that is not running soon after "Party!" (a browser without a
  // working sound device) is given up: the show goes on silently on a clock of the page's own, and says so once,
  // as it does without a context at all.
  $vantrelAudio: {
    frameCount: 0, rate: 0, buffer: null,
    context: null, source: null,
    offset: 0,      // frames: where the latest source started in the buffer
    startedAt: 0,   // the context time at which it started
    heldAt: null,   // frames: where the sound stopped for a pause; null while it plays
    reported: 0,    // the last position answered: the clock never goes back
    latencyReadable: false,   // the browser's output latency may be read (see vantrelHeardTime)
    clockStart: 0, pausedAt: null,   // performance.now() times of the clock without sound
  },

  // What the listener hears, in context time. Firefox answers the first read of the output latency (or of the
  // output timestamp, made from it) by asking its sound server while it holds its audio graph's lock; when that
  // comes while the server waits on the graph for sound, the page hangs for good, Escape and all. There the clock
  // is the context's own time, ahead of the sound by the device's latency (tens of milliseconds).
  $vantrelLatencyReadable: function() {
    return !/Firefox\//.test(navigator.userAgent);
  },

  $vantrelHeardTime__deps: ['$vantrelAudio'],
  $vantrelHeardTime: function(context) {
    if (!vantrelAudio.latencyReadable) return context.currentTime;
    var byLatency = context.currentTime - (context.outputLatency || 0);
    var stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (!stamp || !(stamp.contextTime > 0) || !(stamp.performanceTime > 0)) return byLatency;
    return Math.min(byLatency, stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000);
  },

  $vantrelPlayFrom__deps: ['$vantrelAudio'],
  $vantrelPlayFrom: function(frame) {
    var audio = vantrelAudio, context = audio.context;
    var source = context.createBufferSource();
    source.buffer = audio.buffer;
    source.connect(context.destination);
    audio.offset = frame;
    audio.startedAt = context.currentTime;
    source.start(audio.startedAt, frame / audio.rate);
    audio.source = source;
  },

  // The show goes on silently, on the page's clock from where it stands.
  $vantrelPlaySilently__deps: ['$vantrelAudio', 'vantrelAudioPosition'],
  $vantrelPlaySilently: function(why) {
    var audio = vantrelAudio, frames = _vantrelAudioPosition(), now = performance.now();
    if (audio.source) audio.source.stop();
    audio.source = null;
    audio.context = null;
    audio.clockStart = now - frames / audio.rate * 1000;
    audio.pausedAt = audio.heldAt !== null ? now : null;
    var text = 'No sound: ' + why + ', so the demo plays silently.';
    err('vantrel: ' + text);
    if (Module['onSilent']) Module['onSilent'](text);
  },

  // Paused, the frame at which the clock stands still (it gets there once the listener has heard the sound up to
  // where it stopped); null while the show plays.
  $vantrelHeldAt__deps: ['$vantrelAudio', 'vantrelAudioPosition'],
  $vantrelHeldAt: function() {
    var audio = vantrelAudio;
    if (audio.context) return audio.heldAt === null ? null : Math.min(audio.frameCount, Math.floor(audio.heldAt));
    return audio.pausedAt === null ? null : _vantrelAudioPosition();
  },

  vantrelStartAudio__deps: ['$vantrelAudio', '$vantrelPlayFrom', '$vantrelPlaySilently', 'vantrelAudioPosition',
                            '$vantrelHeldAt', '$vantrelLatencyReadable'],
  vantrelStartAudio: function(frames, frameCount, sampleRate, channels) {
    var audio = vantrelAudio, context = Module['audioContext'];
    audio.frameCount = frameCount;
    audio.rate = sampleRate;
    audio.clockStart = performance.now();
    audio.latencyReadable = vantrelLatencyReadable();
    // What the page (and a test) may read: the buffer, its clock and when playback began.
    Module['soundtrack'] = {frames: frames, frameCount: frameCount, position: _vantrelAudioPosition,
                            heldAt: vantrelHeldAt};
    Module['playbackStartTime'] = performance.now();
    try {
      if (!context) throw new Error('this browser gives the page no audio context');
      var buffer = context.createBuffer(channels, frameCount, sampleRate);
      for (var channel = 0; channel < channels; ++channel) {
        var data = buffer.getChannelData(channel);
        for (var i = 0, word = (frames >> 1) + channel; i < frameCount; ++i, word += channels)
          data[i] = HEAP16[word] / 32768;
      }
      audio.buffer = buffer;
      audio.context = context;
      vantrelPlayFrom(0);
    } catch (e) {
      return vantrelPlaySilently(e.message);
    }
    if (context.state === 'running') return;
    // Time for the sound device to start: up to 3 s from "Party!", and half a second after the music's render.
    var wait = Math.max(3000 - (performance.now() - (Module['partyTime'] || 0)), 500);
    setTimeout(function() {
      if (audio.context === context && context.state !== 'running')
        vantrelPlaySilently("the browser's sound output did not start");
    }, wait);
  },

  vantrelPauseAudio__deps: ['$vantrelAudio'],
  vantrelPauseAudio: function() {
    var audio = vantrelAudio, context = audio.context;
    if (!context) {
      audio.pausedAt = performance.now();
      return;
    }
    audio.heldAt = Math.min(audio.frameCount,
                            audio.offset + Math.max(0, context.currentTime - audio.startedAt) * audio.rate);
    audio.source.stop();
    audio.source = null;
  },

  vantrelRestartAudio__deps: ['$vantrelAudio', '$vantrelPlayFrom'],
  vantrelRestartAudio: function() {
    var audio = vantrelAudio;
    if (audio.context) {
      if (audio.heldAt !== null) vantrelPlayFrom(audio.heldAt);
    } else if (audio.pausedAt !== null) {
      audio.clockStart += performance.now() - audio.pausedAt;
      audio.pausedAt = null;
    }
    audio.heldAt = null;
  },

  vantrelAudioPosition__deps: ['$vantrelAudio', '$vantrelHeardTime'],
  vantrelAudioPosition: function() {
    var audio = vantrelAudio, frames;
    if (!audio.frameCount) return 0;
    if (audio.context) {
      frames = audio.offset + Math.max(0, vantrelHeardTime(audio.context) - audio.startedAt) * audio.rate;
      if (audio.heldAt !== null) frames = Math.min(frames, audio.heldAt);
    } else {
      frames = ((audio.pausedAt !== null ? audio.pausedAt : performance.now()) - audio.clockStart) / 1000 * audio.rate;
    }
    audio.reported = Math.max(audio.reported, Math.min(audio.frameCount, Math.floor(frames)));
    return audio.reported;
  },

  vantrelReportFailure: function(message) {
    Module['failureMessage'] = UTF8ToString(message);
  },
});
