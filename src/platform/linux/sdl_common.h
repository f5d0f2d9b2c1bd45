// What the Linux player and the studio ask of SDL2 alike: the same OpenGL context and the same audio device.
#pragma once

#include <SDL.h>

#include <cstdint>

// Double-buffered RGB with 24-bit depth and 8-bit stencil, no version asked: the legacy context that lets
// immediate-mode quads stand beside GLSL 1.30 programs. Set before the window is created.
void askForLegacyGlContext();

// A 16-bit device of `channels` at sampleRate whose `fill` hands over periods of 1024 frames (about 23 ms, the
// clock's coarsest step), not yet started; SDL converts to whatever the device takes. 0 with `problem` ("no
// audio driver" or "no audio device"; SDL_GetError() has the details) when there is none.
SDL_AudioDeviceID openSdlAudioDevice(uint32_t sampleRate, int channels, SDL_AudioCallback fill, const char*& problem);

// Holds a device's lock (none for device 0) for the scope: everything its callback shares is used under it.
struct SdlAudioLock {
    explicit SdlAudioLock(SDL_AudioDeviceID device) : device(device)
    {
        if(device) SDL_LockAudioDevice(device);
    }
    ~SdlAudioLock()
    {
        if(device) SDL_UnlockAudioDevice(device);
    }
    SdlAudioLock(const SdlAudioLock&) = delete;
    SdlAudioLock& operator=(const SdlAudioLock&) = delete;

private:
    SDL_AudioDeviceID device;
};
