// CPConfig: the configuration store behind config.cfg. Twelve settings of the engine are bound to
// the keys of the file through CPDator bindings; Load reads "key = value" lines ("+key" means 1,
// "-key" 0), Save writes every key back as "%s = %s\r\n" in a fixed order. Both the game and the
// launcher use it; the launcher's bloom starts at 1.
//
// The bound variables are the static members below; the modules that use them read and change
// them directly.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Core/Dator.h"
#include "Platform/Result.h"

class CPConfig {
public:
    static CPConfig* Instance;

    // The bound settings, set to their initial values when the store is created.
    static std::int32_t screenWidth;   // window client and back-buffer width (640)
    static std::int32_t screenHeight;  // window client and back-buffer height (480)
    static std::int32_t screenBPP;     // colour depth of the full-screen mode (16)
    static std::int32_t fullScreen;    // non-zero: full screen (0)
    static std::int32_t bboxes;        // kept and written back only (0)
    static std::int32_t channels;      // primary sound buffer channels (2)
    static std::int32_t frequency;     // primary sound buffer sample rate (22050)
    static std::int32_t bitrate;       // bits per sample (8)
    static float soundVolume;          // sound effects, 0 to 1 (0.5)
    static float musicVolume;          // music, 0 to 1 (0.5)
    static float mouse;                // mouse movement is multiplied by mouse + 1 (0)
    static std::int32_t bloom;         // bloom pass on or off (0; the launcher passes 1)

    // Sets the twelve settings to their initial values, bloom to `initialBloom`.
    static void RestoreInitialValues(std::int32_t initialBloom = 0);

    // Sets Instance, resets the twelve settings to their initial values (bloom to `initialBloom`)
    // and registers their bindings.
    explicit CPConfig(std::int32_t initialBloom = 0);
    virtual ~CPConfig();
    CPConfig(const CPConfig&) = delete;
    CPConfig& operator=(const CPConfig&) = delete;

    // Stores the binding under the key (exact case), releasing an earlier one.
    void Register(const std::string& key, const CPPtr<CPDator>& binding);
    // Creates the twelve bindings, keeps one in each holder and registers it.
    void RegisterDefaults();
    // Drops the holders' references; the map keeps its own. Called when the main loop ends.
    void ReleaseBindings();

    // Reads the file from disk (never from the archives), line by line. HR_FAIL when it cannot be
    // read; every setting then keeps its value.
    HResult Load(const std::string& path);
    // Applies one line: "[+|-]key [= value]".
    void ParseLine(const std::string& line);
    // Applies one setting; mode +1 adds, -1 subtracts and 0 sets the items of a list binding.
    void SetValue(const std::string& key, const std::string& value, int mode);
    // Writes every registered key of the fixed order. HR_FAIL when the file could not be written,
    // or when it exists but failed to load (it is not written over).
    HResult Save(const std::string& path);

    // The binding under a key, or null.
    CPDator* Find(const std::string& key) const;

private:
    std::unordered_map<std::string, CPPtr<CPDator>> m_bindings;
    // A file that exists but could not be read, lower-cased; never overwritten.
    std::string m_unreadablePath;
};
