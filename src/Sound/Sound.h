// CNSound: one sound effect in its own secondary buffer, filled once with the whole content of a
// WAVE file; a plain 2D sound or a positional 3D one.
//
// Every sound whose buffer exists is listed in AllSounds, so that one call changes the volume of
// all of them and the frequency factor (slow motion) reaches each sound at its next Play. A sound
// keeps its samples in memory (its CNWaveFile) to refill a buffer that was lost. A sound without a
// buffer (missing file, refused format, no device) does nothing at all.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "Core/ManagedObject.h"
#include "Platform/Audio.h"
#include "Sound/WaveFile.h"

class CNSound : public CPManagedObject {
public:
    MANAGED_CLASS(CNSound, "CNSound")

    // Creates the buffer on the device from the WAVE file at the path and fills it; stopped at
    // position 0. A null device, an unreadable file or a refused buffer leave the sound silent.
    CNSound(Platform::SoundDevice* device, const std::string& path, bool is3D);

    // Plays from the current position at the file's rate times FrequencyFactor; flag 1 loops.
    // A failure (no buffer, a buffer that stays lost, a refused rate) is returned as such.
    HResult Play(std::int32_t priority, std::uint32_t flags);
    // Stops; the position stays.
    void Stop();
    // Back to the first sample.
    void Rewind();
    bool IsPlaying() const;
    // Sets the buffer's volume from Volume().
    HResult ApplyVolume();

    // Stores the volume (clamped to 0..1) and applies it to every sound.
    static void SetGlobalVolume(float volume);
    // Stores the factor for the next Play of every sound, and applies the volume again.
    static void SetFrequencyFactor(float factor);
    static float Volume() { return s_volume; }
    static float FrequencyFactor() { return s_frequencyFactor; }
    // Every sound whose buffer was created, oldest first.
    static const std::list<CNSound*>& AllSounds() { return s_allSounds; }

    // Reads all 3D parameters, lets `change` edit them and writes them back at once; nothing for
    // a 2D sound or a sound without a buffer.
    template <class Change>
    HResult Change3DParameters(Change change)
    {
        if (!m_buffer3D)
            return HR_OK;
        const HResult read = m_buffer3D->GetAllParameters(m_params3D);
        if (Failed(read))
            return read;
        change(m_params3D);
        return m_buffer3D->SetAllParameters(m_params3D);
    }

    bool HasBuffer() const { return m_buffer != nullptr; }
    bool Is3D() const { return m_is3D; }
    const Platform::Sound3DParams& Parameters3D() const { return m_params3D; }
    // The buffer, for the tests; null without one.
    Platform::SoundBuffer* Buffer() const { return m_buffer.get(); }
    // The file's own rate, as read back after filling.
    std::uint32_t Frequency() const { return m_frequency; }
    std::uint32_t DataSize() const { return m_dataSize; }

    // The frame in which a shot last started this sound; -1 as created.
    std::int32_t FrameStamp() const { return m_frameStamp; }
    void SetFrameStamp(std::int32_t frame) { m_frameStamp = frame; }

    // Tries of Restore before a lost buffer is given up, 10 ms apart.
    static constexpr int kRestoreTries = 20;

protected:
    ~CNSound() override;

private:
    enum class Restore { NotLost, Restored, GaveUp };

    HResult CreateBuffer(Platform::SoundDevice* device, const std::string& path);
    void Initialise3D();
    Restore RestoreBuffer();
    void FillBuffer();

    std::unique_ptr<Platform::SoundBuffer> m_buffer;
    std::uint32_t m_dataSize = 0;
    std::unique_ptr<CNWaveFile> m_waveFile;
    bool m_is3D = false;
    std::uint32_t m_frequency = 0;
    Platform::Sound3DBuffer* m_buffer3D = nullptr;
    Platform::Sound3DParams m_params3D;
    std::int32_t m_frameStamp = -1;
    bool m_listed = false;
    std::list<CNSound*>::iterator m_listPosition;

    static std::list<CNSound*> s_allSounds;
    static float s_volume;
    static float s_frequencyFactor;
};
