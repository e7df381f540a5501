// Platform-internal: one OpenAL device and its context, shared by everything created on them.
// It keeps the primary (mixing) format, makes its context current before each use, counts the
// sources so that a context is never rebuilt under them, carries the listener's rolloff factor to
// every 3D source, and silences the sound buffers' sources while the cooperative window is out of
// the foreground (streams play on).
//
// OpenAL keeps one error state per context, and the streams' feeder threads share the context
// with the main thread: each use holds the output's session for its calls and the error check
// after them, so that no thread takes (or clears) another's error.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Audio.h"

namespace Platform {

// Held for one use of the output: its AL calls and the error check that follows them.
using ALSession = std::unique_lock<std::mutex>;

class ALOutput {
public:
    // Takes the opened device; the mixing format starts as DirectSound's default.
    ALOutput(ALCdevice* device, bool loopback);
    ~ALOutput();
    ALOutput(const ALOutput&) = delete;
    ALOutput& operator=(const ALOutput&) = delete;

    // The one context, with the inverse-distance-clamped model; false when it cannot be had.
    bool CreateContext();
    // Changes the mixing format; the sources and buffers made so far stay.
    HResult Reset(const WaveFormat& format);
    // The session of one use: the context current on this thread, its error state cleared.
    [[nodiscard]] ALSession MakeCurrent() const;

    ALCdevice* Device() const { return m_device; }
    bool IsLoopback() const { return m_loopback; }
    bool HasFloatSamples() const { return m_floatSamples; }
    const WaveFormat& PrimaryFormat() const { return m_primaryFormat; }

    // The rest are called inside a session.
    // A new source, counted; HR_OUT_OF_MEMORY (and 0) when OpenAL has none left.
    HResult GenerateSource(ALuint& source);
    void DeleteSource(ALuint source);

    // 3D sources follow the listener's rolloff factor.
    float Rolloff() const { return m_rolloff; }
    void AddSpatialSource(ALuint source) { m_spatialSources.push_back(source); }
    void RemoveSpatialSource(ALuint source);
    void SetRolloff(float rolloff);

    // Sound buffers are heard only while this window is in the foreground; null: always.
    void FollowFocus(const Window* window);
    void AddBufferSource(ALuint source);
    void RemoveBufferSource(ALuint source);

private:
    void HearBuffers(bool heard);

    std::vector<ALCint> Attributes(const WaveFormat& format, bool withRate) const;
    bool RecreateContext(const std::vector<ALCint>& attributes);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    mutable std::mutex m_session;
    bool m_loopback = false;
    bool m_floatSamples = false;
    WaveFormat m_primaryFormat;
    int m_sources = 0;
    float m_rolloff = 1.0f;
    std::vector<ALuint> m_spatialSources;
    std::vector<ALuint> m_bufferSources;
    const Window* m_focusWindow = nullptr;
    int m_focusObserver = 0;
    bool m_buffersHeard = true;
};

using ALOutputRef = std::shared_ptr<ALOutput>;

// A 2D source: it sits on the listener and never fades with distance.
void PinToListener(ALuint source);

}  // namespace Platform
