#include "Core/Config.h"

#include <array>

#include "Core/FileWriter.h"
#include "Core/Log.h"
#include "Core/Utilities.h"
#include "Platform/Files.h"

CPConfig* CPConfig::Instance = nullptr;

std::int32_t CPConfig::screenWidth = 640;
std::int32_t CPConfig::screenHeight = 480;
std::int32_t CPConfig::screenBPP = 16;
std::int32_t CPConfig::fullScreen = 0;
std::int32_t CPConfig::bboxes = 0;
std::int32_t CPConfig::channels = 2;
std::int32_t CPConfig::frequency = 22050;
std::int32_t CPConfig::bitrate = 8;
float CPConfig::soundVolume = 0.5f;
float CPConfig::musicVolume = 0.5f;
float CPConfig::mouse = 0.0f;
std::int32_t CPConfig::bloom = 0;

namespace {
constexpr std::size_t kSettingCount = 12;
constexpr std::size_t kBucketCount = 100;
// Longer lines are not settings of this program; they are skipped whole.
constexpr std::size_t kMaxLineLength = 1023;

// The holders: the reference each bound variable's module keeps to its binding.
std::array<CPPtr<CPDator>, kSettingCount>& Holders()
{
    static std::array<CPPtr<CPDator>, kSettingCount> holders;
    return holders;
}

// The order in which Save writes the keys.
constexpr std::array<const char*, kSettingCount> kSaveOrder = {
    "fullScreen", "bloom",    "screenBPP",   "musicVolume", "mouse",     "bitrate",
    "channels",   "bboxes",   "soundVolume", "screenWidth", "frequency", "screenHeight",
};

void ResetSettings(std::int32_t initialBloom)
{
    CPConfig::screenWidth = 640;
    CPConfig::screenHeight = 480;
    CPConfig::screenBPP = 16;
    CPConfig::fullScreen = 0;
    CPConfig::bboxes = 0;
    CPConfig::channels = 2;
    CPConfig::frequency = 22050;
    CPConfig::bitrate = 8;
    CPConfig::soundVolume = 0.5f;
    CPConfig::musicVolume = 0.5f;
    CPConfig::mouse = 0.0f;
    CPConfig::bloom = initialBloom;
}

std::string LowerCopy(std::string text) { return ToLower(text); }
}  // namespace

CPConfig::CPConfig(std::int32_t initialBloom) : m_bindings(kBucketCount)
{
    Instance = this;
    ResetSettings(initialBloom);
    RegisterDefaults();
}

CPConfig::~CPConfig()
{
    ReleaseBindings();
    m_bindings.clear();
    if (Instance == this)
        Instance = nullptr;
}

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

HResult CPConfig::Load(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    const Platform::FileStatus status = Platform::ReadWholeFile(path, bytes);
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
    const std::size_t equals = rest.find('=');
    if (equals == std::string::npos) {
        key = rest;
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
    if (!binding->IsList()) {
        binding->Set(value);
        return;
    }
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
        CPLog::Print(CPLog::Instance(), 0, "File - %s not saved: it could not be read\n", path.c_str());
        return HR_FAIL;
    }
    CPFileWriter writer(path, false);
    for (const char* key : kSaveOrder) {
        if (const CPDator* binding = Find(key)) {
            const std::string line = std::string(key) + " = " + binding->ToString() + "\r\n";
            writer.Write(line.data(), static_cast<int>(line.size()));
        }
    }
    return writer.Save();
}

CPDator* CPConfig::Find(const std::string& key) const
{
    const auto found = m_bindings.find(key);
    return found == m_bindings.end() ? nullptr : found->second.Get();
}
