/*
 * Ties the process-wide settings to text keys and reads and writes them as lines of "key = value".
 * The constructor puts the static variables back to their initial values and registers one binding
 * per variable, each built on that variable's address. Load cuts a file into lines, ParseLine
 * turns each into a key, a value and a mode, and SetValue hands the value to the binding found
 * under the key. Save goes the other way, asking the bindings for their text in a fixed order. A
 * path that Load could not read is remembered, and Save refuses to write to it.
 */
#include "Core/Config.h"

#include <array>

#include "Core/FileWriter.h"
#include "Core/Log.h"
#include "Core/Utilities.h"
#include "Platform/Files.h"

CPConfig* CPConfig::Instance = nullptr;

namespace {
// The initial values, which the settings hold from the start and get back with every new store.
constexpr std::int32_t kScreenWidth = 640, kScreenHeight = 480, kScreenBPP = 16, kFullScreen = 0, kBboxes = 0;
constexpr std::int32_t kChannels = 2, kFrequency = 22050, kBitrate = 8;
constexpr float kSoundVolume = 0.5f, kMusicVolume = 0.5f, kMouse = 0.0f;
constexpr std::int32_t kBloom = 0;
}  // namespace

std::int32_t CPConfig::screenWidth = kScreenWidth;
std::int32_t CPConfig::screenHeight = kScreenHeight;
std::int32_t CPConfig::screenBPP = kScreenBPP;
std::int32_t CPConfig::fullScreen = kFullScreen;
std::int32_t CPConfig::bboxes = kBboxes;
std::int32_t CPConfig::channels = kChannels;
std::int32_t CPConfig::frequency = kFrequency;
std::int32_t CPConfig::bitrate = kBitrate;
float CPConfig::soundVolume = kSoundVolume;
float CPConfig::musicVolume = kMusicVolume;
float CPConfig::mouse = kMouse;
std::int32_t CPConfig::bloom = kBloom;

namespace {
constexpr std::size_t kSettingCount = 12;
constexpr std::size_t kBucketCount = 100;
// Longer lines are not settings of this program; they are skipped whole.
constexpr std::size_t kMaxLineLength = 1023;

// The holders: the reference each bound variable's module keeps to its binding.
std::array<CPPtr<CPDator>, kSettingCount>& Holders()
{
    // One array serves every store: a new CPConfig overwrites the slots, and ReleaseBindings
    // empties them without removing them.
    static std::array<CPPtr<CPDator>, kSettingCount> holders;
    return holders;
}

// The order in which Save writes the keys.
constexpr std::array<const char*, kSettingCount> kSaveOrder = {
    "fullScreen", "bloom",    "screenBPP",   "musicVolume", "mouse",     "bitrate",
    "channels",   "bboxes",   "soundVolume", "screenWidth", "frequency", "screenHeight",
};
}  // namespace

void CPConfig::RestoreInitialValues(std::int32_t initialBloom)
{
    screenWidth = kScreenWidth;
    screenHeight = kScreenHeight;
    screenBPP = kScreenBPP;
    fullScreen = kFullScreen;
    bboxes = kBboxes;
    channels = kChannels;
    frequency = kFrequency;
    bitrate = kBitrate;
    soundVolume = kSoundVolume;
    musicVolume = kMusicVolume;
    mouse = kMouse;
    bloom = initialBloom;
}

namespace {
// Takes the text by value, so the caller's path keeps its case.
std::string LowerCopy(std::string text) { return ToLower(text); }
}  // namespace

CPConfig::CPConfig(std::int32_t initialBloom) : m_bindings(kBucketCount)
{
    Instance = this;
    RestoreInitialValues(initialBloom);
    RegisterDefaults();
}

// Both sets of references go, the shared holders and this store's map. Instance is cleared only if
// it still points here, so a store created later stays reachable.
CPConfig::~CPConfig()
{
    ReleaseBindings();
    m_bindings.clear();
    if (Instance == this)
        Instance = nullptr;
}

// Registering a key again replaces its earlier binding.
void CPConfig::Register(const std::string& key, const CPPtr<CPDator>& binding) { m_bindings[key] = binding; }

void CPConfig::RegisterDefaults()
{
    struct IntSetting { const char* key; std::int32_t* variable; };
    struct FloatSetting { const char* key; float* variable; };
    // Registration order: eight integers, then the floats, then bloom.
    const IntSetting integers[] = {
        {"screenWidth", &screenWidth}, {"screenHeight", &screenHeight}, {"screenBPP", &screenBPP},
        {"fullScreen", &fullScreen},   {"bboxes", &bboxes},             {"channels", &channels},
        {"frequency", &frequency},     {"bitrate", &bitrate},
    };
    const FloatSetting floats[] = {{"soundVolume", &soundVolume}, {"musicVolume", &musicVolume}, {"mouse", &mouse}};
    // Runs on through all three groups: 8 integers, 3 floats and bloom fill slots 0 to 11, exactly
    // kSettingCount. A new setting must raise that count, or the last bind writes past the array;
    // it also needs a name in kSaveOrder, whose unfilled last entry would be a null key.
    std::size_t holder = 0;
    auto bind = [&](const char* key, CPPtr<CPDator> binding) {
        Holders()[holder++] = binding;
        Register(key, binding);
    };
    for (const IntSetting& setting : integers)
        bind(setting.key, MakeManaged<CPIntDator>(setting.variable));
    for (const FloatSetting& setting : floats)
        bind(setting.key, MakeManaged<CPFloatDator>(setting.variable));
    bind("bloom", MakeManaged<CPIntDator>(&bloom));
}

void CPConfig::ReleaseBindings()
{
    for (CPPtr<CPDator>& holder : Holders())
        holder = nullptr;
}

// Settings that the file does not name keep their present values.
HResult CPConfig::Load(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    const Platform::FileStatus status = Platform::ReadWholeFile(path, bytes);
    // Only a read error is remembered. After any other failure, such as a missing file, Save may
    // still write to the path.
    if (status == Platform::FileStatus::ReadError)
        m_unreadablePath = LowerCopy(path);
    if (status != Platform::FileStatus::Ok)
        return HR_FAIL;
    m_unreadablePath.clear();

    const std::string text(bytes.begin(), bytes.end());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The length leaves out the newline. A last line without one ends at the end of the text,
        // and the next start then lies beyond it, which ends the loop.
        if (end - start <= kMaxLineLength) {
            // A zero byte ends the line, as it would for a C string.
            const std::string line = text.substr(start, end - start);
            ParseLine(line.substr(0, line.find('\0')));
        }
        start = end + 1;
    }
    return HR_OK;
}

void CPConfig::ParseLine(const std::string& line)
{
    if (line.empty())
        return;
    // The sign is taken before any trimming: " +bloom" has the key "+bloom".
    int mode = 0;
    std::string rest = line;
    if (rest.front() == '+' || rest.front() == '-') {
        mode = rest.front() == '+' ? 1 : -1;
        rest.erase(0, 1);
    }
    std::string key;
    std::string value;
    // Only the first equals sign splits: "a=b=c" gives the key "a" and the value "b=c".
    const std::size_t equals = rest.find('=');
    if (equals == std::string::npos) {
        key = rest;
        // Without an equals sign the sign supplies the value: "+bloom" gives (1 + 1) / 2 = 1,
        // "-bloom" gives 0, and a bare "bloom" also gives 0, as 1 / 2 rounds down.
        value = std::to_string((mode + 1) / 2);
    } else {
        key = rest.substr(0, equals);
        value = rest.substr(equals + 1);
    }
    SetValue(Trim(key), Trim(value), mode);
}

void CPConfig::SetValue(const std::string& key, const std::string& value, int mode)
{
    CPDator* binding = Find(key);
    if (!binding)
        return;
    // A single-valued binding ignores the mode, so "-bloom=1" still sets 1.
    if (!binding->IsList()) {
        binding->Set(value);
        return;
    }
    // "a;b" passes on "a", then "b". Items are not trimmed again, and an empty value or a trailing
    // semicolon yields an empty item.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = value.find(';', start);
        const std::string item = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (mode > 0)
            binding->Add(item);
        else if (mode < 0)
            binding->Subtract(item);
        else
            binding->Set(item);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

HResult CPConfig::Save(const std::string& path)
{
    if (!m_unreadablePath.empty() && LowerCopy(path) == m_unreadablePath) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "File - %s not saved: it could not be read\n", path.c_str());
        return HR_FAIL;
    }
    CPFileWriter writer(path, false);
    for (const char* key : kSaveOrder) {
        if (const CPDator* binding = Find(key)) {
            // Load trims the spaces around the equals sign away again, so a saved line such as
            // "bloom = 0" finds its key.
            const std::string line = std::string(key) + " = " + binding->ToString() + "\r\n";
            writer.Write(line.data(), static_cast<int>(line.size()));
        }
    }
    return writer.Save();
}

// The pointer is borrowed: the map and the holders own the binding. Looking up with find, not [],
// keeps unknown keys in a file from adding empty bindings.
CPDator* CPConfig::Find(const std::string& key) const
{
    const auto found = m_bindings.find(key);
    return found == m_bindings.end() ? nullptr : found->second.Get();
}
