/*
 * Spawns shots by key and keeps them running. Start turns the lines of the weapons file into
 * prototypes in m_pools; CreateShot takes an instance from the key's pool, launches it and moves
 * it to m_shots, and Update steps that list and returns finished instances to their pools.
 * Instances thus circulate between the two containers, while a pool's first entry stays behind as
 * the source of clones. The pools have to be filled before anything is launched.
 */
#include "Vehicles/WeaponsSystem.h"

#include "Core/FileReader.h"
#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"

CPWeaponsSystem* CPWeaponsSystem::Instance = nullptr;

SPWeaponsLine SplitWeaponsLine(const std::string& line)
{
    SPWeaponsLine fields;
    CPTokenizer tokenizer(line, " ", true);
    tokenizer.Next(fields.key);
    tokenizer.Next(fields.typeWord);
    std::string field;
    // The remaining fields are joined without their blanks, so "gun type 1; 2;3" gives the
    // parameters "1;2;3".
    while (tokenizer.Next(field))
        fields.parameters += field;
    return fields;
}

std::vector<std::string> ParameterItems(const std::string& parameters)
{
    std::vector<std::string> items;
    CPTokenizer tokenizer(parameters, ";", true);
    std::string item;
    while (tokenizer.Next(item))
        items.push_back(item);
    return items;
}

CPWeaponsSystem::CPWeaponsSystem() { Instance = this; }

CPWeaponsSystem::~CPWeaponsSystem()
{
    m_pools.clear();
    m_shots.clear();
    // A newer system may have taken over Instance; only the one it points at clears it.
    if (Instance == this)
        Instance = nullptr;
}

bool CPWeaponsSystem::Start()
{
    CPFileReader file(kWeaponsFile, false);
    if (Failed(file.Load()))
        return false;
    CPTextReader lines(file.Data(), file.Size());
    std::string line;
    while (lines.NextLine(line))
        ReadLine(line);
    return CPTask::Start();
}

void CPWeaponsSystem::ReadLine(const std::string& line)
{
    const SPWeaponsLine fields = SplitWeaponsLine(line);
    AddPrototype(fields.key, CreatePrototype(fields.key, fields.typeWord, fields.parameters));
}

void CPWeaponsSystem::AddPrototype(const std::string& key, const CPPtr<CPShot>& prototype)
{
    // An empty pointer, as CreatePrototype returns for an unknown type word, must stay out: as the
    // pool's first entry it would be what CreateShot clones.
    if (prototype)
        m_pools[key].push_back(prototype);
}

CPPtr<CPShot> CPWeaponsSystem::CreatePrototype(const std::string& key, const std::string& typeWord,
                                               const std::string& parameters)
{
    const SPShotClass* shotClass = FindShotClass(typeWord);
    if (!shotClass)
        return {};
    CPPtr<CPShot> shot = shotClass->make(key);
    if (shot)
        shot->Setup(ParameterItems(parameters));
    return shot;
}

void CPWeaponsSystem::CreateShot(const std::string& key, const SPVector3& position, const SPVector3& direction,
                                 float value, const CPPtr<CPGameObject>& owner, std::uint32_t extra)
{
    auto pool = m_pools.find(key);
    if (pool == m_pools.end() || pool->second.empty())
        return;
    std::vector<CPPtr<CPShot>>& shots = pool->second;
    CPPtr<CPShot> shot;
    // One entry means that only the prototype is left, so it is cloned and stays. With three
    // entries the last is taken and two remain.
    if (shots.size() == 1) {
        shot = shots.front()->Clone();
    } else {
        shot = std::move(shots.back());
        shots.pop_back();
    }
    if (!shot)
        return;
    shot->Launch(position, direction, value, owner, extra);
    m_shots.push_back(std::move(shot));
}

void CPWeaponsSystem::ClearShots()
{
    m_shots.clear();
    m_clearedDuringWalk = m_walking;
}

void CPWeaponsSystem::Update()
{
    CPPtr<CPRenderBlock> block = CPRender::Instance ? CPRender::Instance->GetDynamicBlock() : CPPtr<CPRenderBlock>();
    // By index: an update may spawn, and what it spawns is reached in this walk; the live objects
    // are packed to the front as it goes.
    std::size_t kept = 0;
    m_walking = true;
    m_clearedDuringWalk = false;
    for (std::size_t i = 0; i < m_shots.size(); ++i) {
        // This copy of the pointer keeps the shot alive while its update spawns others, which can
        // make m_shots reallocate.
        CPPtr<CPShot> shot = m_shots[i];
        if (shot->Update()) {
            if (block)
                block->AddObjectTree(shot);
            m_shots[kept++] = std::move(shot);
        } else {
            // The pool is found by the shot's name, so a clone has to carry its prototype's key to
            // be reused for it.
            m_pools[shot->GetName()].push_back(std::move(shot));
        }
    }
    m_walking = false;
    if (m_clearedDuringWalk)
        m_shots.clear();
    else
        m_shots.resize(kept);
}

const std::vector<CPPtr<CPShot>>* CPWeaponsSystem::Pool(const std::string& key) const
{
    auto pool = m_pools.find(key);
    return pool == m_pools.end() ? nullptr : &pool->second;
}
