/*
 * Plays a video by copying its decoded pictures into a texture shared with the texture manager.
 * Play opens the stream and prepares the texture, Start sets the stream running, and Update then
 * polls it, copying a picture or ending the video according to the result. Two flags carry the
 * state between these calls: m_playing lets Update poll the stream, and m_failed makes the next
 * Update announce the end of a video that could not be prepared.
 */
#include "Render/PAVIPlayer.h"

#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/Volume.h"
#include "Platform/GfxResult.h"
#include "Platform/VideoStream.h"
#include "Render/PRender.h"
#include "Render/PTexture.h"
#include "Script/ScriptManager.h"

using namespace Platform;

CPAVIPlayer* CPAVIPlayer::Instance = nullptr;
SoundDevice* CPAVIPlayer::s_soundDevice = nullptr;

namespace {

constexpr const char* kSourceFile = "PAVIPlayer";

// The default argument is evaluated where the function is called, so the log names the caller's
// line rather than this one.
bool CheckMedia(HResult result, int line = static_cast<int>(std::source_location::current().line()))
{
    return CheckDXResult(kSourceFile, result, MediaResults(), line);
}

bool CheckGfx(HResult result, int line = static_cast<int>(std::source_location::current().line()))
{
    return CheckDXResult(kSourceFile, result, GfxResults(), line);
}

}  // namespace

int NextPowerOfTwo(int n)
{
    // For example 480 gives 512, 640 gives 1024 and 512 also gives 1024. The bound at 1 << 30
    // stops the shift before it would overflow an int.
    int power = 2;
    while (power <= n && power < (1 << 30))
        power <<= 1;
    return power;
}

CPAVIPlayer::CPAVIPlayer() { Instance = this; }

CPAVIPlayer::~CPAVIPlayer()
{
    ReleaseStream();
    m_texture.reset();
    if (Instance == this)
        Instance = nullptr;
}

void CPAVIPlayer::ReleaseStream() { m_stream.reset(); }

// ---------------------------------------------------------------------------------------------
// Play
// ---------------------------------------------------------------------------------------------
HResult CPAVIPlayer::Play(const std::string& fileName)
{
    // Fetched anew for each video. It may be null, which matters only if PrepareTexture has to
    // create a texture.
    m_device = CPRender::Instance ? CPRender::Instance->GetDevice() : nullptr;
    ReleaseStream();
    m_playing = false;
    // Assumed failed from the outset, so each early return below leaves the flag set for Update;
    // only the full success path clears it.
    m_failed = true;
    const std::string path = std::string(kVideoFolder) + "\\" + fileName;
    HResult result = VideoStream::Open(s_soundDevice, path, m_stream);
    if (!CheckMedia(result))
        return result;
    // The picture fills just this corner of the texture, whose sides are rounded up: a 640 by 480
    // video lies in a 1024 by 512 texture.
    m_sourceRect = {0, 0, m_stream->Width(), m_stream->Height()};
    result = PrepareTexture();
    if (Failed(result)) {
        ReleaseStream();
        return result;
    }
    m_stream->SetVolume(VolumeToMillibels(CPConfig::soundVolume));
    result = m_stream->Stop();
    if (!CheckMedia(result)) {
        ReleaseStream();
        return result;
    }
    m_failed = false;
    if (CPTextureManager::Instance)
        CPTextureManager::Instance->VideoTexture()->SetVideo(m_texture);
    return HR_OK;
}

// The texture is kept while its size and the screen depth it was made for still fit.
HResult CPAVIPlayer::PrepareTexture()
{
    const int width = NextPowerOfTwo(m_stream->Width());
    const int height = NextPowerOfTwo(m_stream->Height());
    if (m_texture && m_textureDepth == CPConfig::screenBPP && m_textureWidth == width && m_textureHeight == height)
        return HR_OK;
    m_texture.reset();
    // Reset before the attempt, so a failed creation does not leave the old size and depth on
    // record.
    m_textureWidth = m_textureHeight = 0;
    m_textureDepth = -1;
    if (!m_device) {
        LogDXError(kSourceFile, HR_FAIL, GfxResults());
        return HR_FAIL;
    }
    const GfxFormat format = CPConfig::screenBPP == 32 ? GfxFormat::X8R8G8B8 : GfxFormat::R5G6B5;
    const HResult created = m_device->CreateTexture(static_cast<std::uint32_t>(width),
                                                    static_cast<std::uint32_t>(height), 1, 0, format,
                                                    GfxPool::Managed, &m_texture);
    if (!CheckGfx(created))
        return created;
    m_textureWidth = width;
    m_textureHeight = height;
    m_textureDepth = CPConfig::screenBPP;
    return HR_OK;
}

// ---------------------------------------------------------------------------------------------
// The task
// ---------------------------------------------------------------------------------------------
bool CPAVIPlayer::Start()
{
    // The conditions run left to right: the stream is run only after a successful rewind, and a
    // failure of either leaves m_playing false. The task's start rule applies in every case.
    if (m_stream && !m_playing && CheckMedia(m_stream->Rewind()) && CheckMedia(m_stream->Run()))
        m_playing = true;
    return StartRule();
}

void CPAVIPlayer::Update()
{
    if (m_failed) {
        // Cleared first, so the end of a failed video is announced by one update only.
        m_failed = false;
        EndVideo();
        return;
    }
    if (!m_stream || !m_playing)
        return;
    // HR_OK means a picture is due and HR_FALSE leaves the texture as it is; any other result,
    // error or not, ends the video.
    const HResult next = m_stream->Update();
    if (next == HR_OK)
        CopyPicture();
    else if (next != HR_FALSE)
        EndVideo();
}

// A picture whose texture cannot be locked is skipped; the next one tries again.
void CPAVIPlayer::CopyPicture()
{
    GfxLockedRect locked;
    if (!CheckGfx(m_texture->LockRect(0, &locked, &m_sourceRect, 0)))
        return;
    // Chosen from the depth the texture was made with, not from the current setting, so the pixels
    // match the texture even if the setting has changed since.
    const VideoPixelFormat format = m_textureDepth == 32 ? VideoPixelFormat::X8R8G8B8 : VideoPixelFormat::R5G6B5;
    CheckMedia(m_stream->CopyFrame(locked.bits, locked.pitch, format));
    // Reached even when the copy fails, so the texture does not stay locked.
    m_texture->UnlockRect(0);
}

void CPAVIPlayer::EndVideo()
{
    if (CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByCategory("interface", "video_end", "");
    if (m_stream)
        m_stream->Stop();
    // Makes later updates return early, so "video_end" is not sent again for this run.
    m_playing = false;
}

// Unlike EndVideo, this sends no "video_end", and clearing m_failed also drops an announcement
// still pending from a failed Play.
void CPAVIPlayer::Stop()
{
    if (m_stream)
        m_stream->Stop();
    m_playing = false;
    m_failed = false;
    CPTask::Stop();
}
