/*
 * Synthesises a short square wave and feeds it to SDL's audio queue. play() opens the device on
 * demand, queues a tone and works out closeDue_; service() compares that time with the clock and
 * calls stop(). A nonzero device_ also means that one reference on SDL's audio subsystem is held,
 * which stop() gives back, so stop() may be called twice.
 */
#include "platform/window/window_tone.h"

#include <SDL.h>

#include <algorithm>

namespace kitvu {

namespace {

// 1,193,180 Hz / 1,331, the divisor the PC BIOS gives the speaker for the bell.
constexpr double toneFrequency = 896.0;
constexpr double toneSeconds = 0.15;
constexpr double fadeSeconds = 0.004;
constexpr double amplitude = 6000.0;
// What the device may still hold after its queue ran dry, before the tone has really sounded.
constexpr auto deviceLatency = std::chrono::milliseconds(150);

}  // namespace

std::vector<std::int16_t> bellTone(int sampleRate) {
    const int count = static_cast<int>(toneSeconds * sampleRate);
    // At least 1, because the envelope divides by it; at 44100 Hz it is 176 samples.
    const int fade = std::max(1, static_cast<int>(fadeSeconds * sampleRate));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double phase = static_cast<double>(i) * toneFrequency / sampleRate;
        const double square = (phase - static_cast<long long>(phase)) < 0.5 ? 1.0 : -1.0;
        // Rises from 0 at the first sample to 1 at sample `fade`, and falls to 1/fade at the last.
        const double envelope =
            std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - i) / fade});
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(square * envelope * amplitude);
    }
    return samples;
}

WindowTone::~WindowTone() {
    stop();
}

void WindowTone::play() {
    if (device_ == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        SDL_AudioSpec obtained{};
        device_ =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        // The device may open at another rate than the one wanted, and the tone is made for the
        // rate obtained.
        sampleRate_ = obtained.freq;
        // SDL opens a device paused; until this call the queue would not drain.
        SDL_PauseAudioDevice(device_, 0);
    }
    const std::vector<std::int16_t> tone = bellTone(sampleRate_);
    const Uint32 toneBytes = static_cast<Uint32>(tone.size() * sizeof(std::int16_t));
    // A queue of exactly one tone still takes another, so at most two tones wait.
    if (SDL_GetQueuedAudioSize(device_) > toneBytes) {
        return;
    }
    SDL_QueueAudio(device_, tone.data(), toneBytes);
    // Two bytes a sample: 13230 bytes at 44100 Hz are 0.15 s.
    const double queuedSeconds = static_cast<double>(SDL_GetQueuedAudioSize(device_)) /
                                 (sizeof(std::int16_t) * static_cast<double>(sampleRate_));
    closeDue_ =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(queuedSeconds)) +
        deviceLatency;
}

void WindowTone::service() {
    if (device_ != 0 && Clock::now() >= closeDue_) {
        stop();
    }
}

void WindowTone::stop() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

}  // namespace kitvu
