// CPAVIPlayer: the video player task. It plays a file of Data\Video into the texture listed as
// "video", which the interface shows like any other texture, with the video's sound at the sound
// effects' volume. Each update copies the picture that is due into the texture; when the video is
// over the interface scripts hear "video_end" and the task idles until it is stopped. A video that
// cannot be played is logged, and its start ends it at once with "video_end", so that a script
// waiting for the end goes on. The texture manager makes the one player and keeps it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Core/Task.h"
#include "Platform/Gfx.h"
#include "Platform/Result.h"

namespace Platform {
class SoundDevice;
class VideoStream;
}  // namespace Platform

class CPAVIPlayer : public CPTask {
public:
    MANAGED_CLASS(CPAVIPlayer, "CPAVIPlayer")

    static CPAVIPlayer* Instance;
    static constexpr const char* kVideoFolder = "Data\\Video";

    // Where the videos' sound goes; the program sets it once the sound system is up (none: silent).
    static void SetSoundDevice(Platform::SoundDevice* device) { s_soundDevice = device; }

    // Priority 5000, nothing open.
    CPAVIPlayer();

    // Opens Data\Video\<fileName> stopped at its start, makes or keeps the video texture and gives
    // it to the texture manager's entry "video". A failure is logged and returned.
    HResult Play(const std::string& fileName);
    // Rewinds and runs what Play opened, unless it already runs; then the task start rule.
    bool Start() override;
    // Copies the picture that is due into the video texture; sends "video_end" once at the end.
    void Update() override;
    // Stops the video and the task.
    void Stop() override;
    int Kind() const override { return 3; }

    // Closes the file and its sound.
    void ReleaseStream();

    bool IsPlaying() const { return m_playing; }
    const std::shared_ptr<Platform::GfxTexture>& VideoTexture() const { return m_texture; }
    int TextureWidth() const { return m_textureWidth; }
    int TextureHeight() const { return m_textureHeight; }
    int TextureDepth() const { return m_textureDepth; }

protected:
    // Releases the stream and the texture and clears Instance.
    ~CPAVIPlayer() override;

private:
    HResult PrepareTexture();
    void CopyPicture();
    void EndVideo();

    static Platform::SoundDevice* s_soundDevice;

    std::unique_ptr<Platform::VideoStream> m_stream;
    Platform::GfxRect m_sourceRect;
    std::shared_ptr<Platform::GfxTexture> m_texture;
    Platform::GfxDevice* m_device = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    int m_textureDepth = -1;
    bool m_playing = false;
    bool m_failed = false;  // the last Play failed; its start ends it
};

// 2 below 2, otherwise the smallest power of two greater than n: a power of two is doubled.
int NextPowerOfTwo(int n);
