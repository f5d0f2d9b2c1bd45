// The web backend's services on the page's side (an Emscripten JavaScript library): yielding to the browser,
// the viewer's input, and the soundtrack on Web Audio, whose clock is the demo's. Each instance of the module
// is one show; the page (index.html) hands it its audio context and input queue as Module properties, and
// reads what the show has done from others: presents, firstPresentTime, playbackStartTime, soundtrack.
mergeInto(LibraryManager.library, {
  vantrelYield__deps: ['$callUserCallback'],
  vantrelYield: function(nextFrame) {
    Module['presents'] = (Module['presents'] || 0) + 1;
    if (!Module['firstPresentTime']) Module['firstPresentTime'] = performance.now();
    Asyncify.handleSleep(function(wakeUp) {
      // A show that has ended (its runtime exited) is not woken again.
      var resume = function() { callUserCallback(wakeUp); };
      if (nextFrame) requestAnimationFrame(resume);
      else setTimeout(resume, 0);
    });
  },

  // Filled by the page: 1 to end the show, 2 to pause or resume it, 3 when the WebGL context is lost
  // (WebInput in web.h).
  vantrelNextInput: function() {
    var queue = Module['inputQueue'];
    return queue && queue.length ? queue.shift() : 0;
  },

  // The whole soundtrack in one buffer. The position counts from the audio context's clock, which stands
  // still while the context is suspended; without a context (or when the buffer cannot be played) the show
  // goes on silently on a clock of its own.
  $vantrelAudio: {frames: 0, frameCount: 0, rate: 0, context: null, startTime: 0, clockStart: 0, pausedAt: null},

  vantrelStartAudio__deps: ['$vantrelAudio', 'vantrelAudioPosition'],
  vantrelStartAudio: function(frames, frameCount, sampleRate, channels) {
    var audio = vantrelAudio, context = Module['audioContext'];
    audio.frames = frames;
    audio.frameCount = frameCount;
    audio.rate = sampleRate;
    // What the page (and a test) may read: the buffer, its clock and when playback began.
    Module['soundtrack'] = {frames: frames, frameCount: frameCount, position: _vantrelAudioPosition};
    Module['playbackStartTime'] = performance.now();
    try {
      if (!context) throw new Error('the page has no audio context');
      var buffer = context.createBuffer(channels, frameCount, sampleRate);
      for (var channel = 0; channel < channels; ++channel) {
        var data = buffer.getChannelData(channel);
        for (var i = 0, word = (frames >> 1) + channel; i < frameCount; ++i, word += channels)
          data[i] = HEAP16[word] / 32768;
      }
      var source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      if (context.state === 'suspended') context.resume();
      source.start();
      audio.context = context;
      audio.startTime = context.currentTime;
    } catch (e) {
      err('vantrel: the demo plays without sound (' + e.message + ')');
      audio.clockStart = performance.now();
    }
  },

  vantrelPauseAudio__deps: ['$vantrelAudio'],
  vantrelPauseAudio: function() {
    var audio = vantrelAudio;
    if (audio.context) audio.context.suspend();
    else audio.pausedAt = performance.now();
  },

  vantrelRestartAudio__deps: ['$vantrelAudio'],
  vantrelRestartAudio: function() {
    var audio = vantrelAudio;
    if (audio.context) audio.context.resume();
    else if (audio.pausedAt !== null) {
      audio.clockStart += performance.now() - audio.pausedAt;
      audio.pausedAt = null;
    }
  },

  vantrelAudioPosition__deps: ['$vantrelAudio'],
  vantrelAudioPosition: function() {
    var audio = vantrelAudio, seconds;
    if (!audio.frameCount) return 0;
    if (audio.context) seconds = audio.context.currentTime - audio.startTime;
    else seconds = ((audio.pausedAt !== null ? audio.pausedAt : performance.now()) - audio.clockStart) / 1000;
    return Math.max(0, Math.min(audio.frameCount, Math.floor(seconds * audio.rate)));
  },

  vantrelReportFailure: function(message) {
    Module['failureMessage'] = UTF8ToString(message);
  },
});
