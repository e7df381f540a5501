// VideoStream: one video file decoded with FFmpeg (libavformat, libavcodec, libswscale), its
// pictures into memory the caller gives and its sound into a sound stream of Platform/Audio, in
// place of the DirectShow multimedia stream.
//
// The pictures wait for nothing: the owner calls Update once per frame, which reads a little ahead
// of the clock and decodes the pictures that are due by now (a bounded number per call, late ones
// are dropped). The sound is a track of its own, fed from its own thread as the music is, so it
// plays on while the frame loop is held up; it starts, stops and rewinds with the clock, which
// runs on the platform clock while the stream runs, and keeps in step with it. A damaged or cut
// file ends the video where it stops making sense. Files are opened from disk by game path,
// through the file protocol only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Media.h"

namespace Platform {

class SoundDevice;

// MS_S_ENDOFSTREAM: the video has shown its last picture, or cannot go on.
constexpr HResult HR_MEDIA_END_OF_STREAM = static_cast<HResult>(0x00040003u);

// The layouts a picture is written in, those of the texture formats of the same names.
enum class VideoPixelFormat { X8R8G8B8, R5G6B5 };

class VideoStream {
public:
    // The largest picture side taken; larger videos are refused as unsupported.
    static constexpr int kMaxSide = 2048;

    // Opens the file at the game path: its best video stream and, when it has one and there is a
    // device, its best audio stream into a sound stream (a video without sound still plays).
    // Stopped at the start. HR_MEDIA_NOT_FOUND for a missing file, HR_MEDIA_UNKNOWN_FILE_TYPE for
    // one that is no media file, HR_MEDIA_UNSUPPORTED_STREAM for one without a video it can decode.
    static HResult Open(SoundDevice* device, const std::string& gamePath, std::unique_ptr<VideoStream>& stream);

    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    int Width() const;
    int Height() const;
    bool HasSound() const;

    // Starts or resumes the clock and the sound from the current position.
    HResult Run();
    // Stops the clock and the sound; the position stays.
    HResult Stop();
    // Back to the start, running or not.
    HResult Rewind();
    // Hundredths of a decibel, -10000 to 0; nothing for a video without sound.
    HResult SetVolume(long millibels);

    // Feeds the sound now, as its thread does by itself on a device that plays in real time (the
    // loopback device's tests feed between their renders).
    void PumpSound();

    // HR_OK when a newer picture is ready to copy, HR_FALSE while the last one still stands (or
    // the stream is stopped), HR_MEDIA_END_OF_STREAM once the video is over.
    HResult Update();
    // Writes the latest picture into Height() rows of `pitch` bytes from `bits`, Width() pixels
    // each; HR_FALSE when no picture was decoded yet.
    HResult CopyFrame(void* bits, std::int32_t pitch, VideoPixelFormat format);

private:
    struct File;
    VideoStream();

    std::unique_ptr<File> m_file;
};

}  // namespace Platform
