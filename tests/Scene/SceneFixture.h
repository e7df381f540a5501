// Game objects with stand-ins for what the higher layers give them: a render body, a part
// animation, a physics description and a controlling enemy that note what they are asked, a
// flame source with one flame system, a kernel and a script manager with one running script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "Core/ManagedObject.h"
#include "Scene/FlameSource.h"
#include "Scene/GameObject.h"
#include "Scene/ObjectController.h"
#include "Scene/RenderBody.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

// A body of any kind; a particle body is its own task.
class FakeBody : public CPTask, public CPRenderBody {
public:
    // Everything a test wants to check is kept in the public fields below; the calls do no more
    // than fill them.
    MANAGED_CLASS(FakeBody, "FakeBody")
    void Update() override {}
    int Kind() const override { return 1; }

    void SetBodyOwner(CPGameObject* owner) override { this->owner = owner; }
    // The clone starts with an identity matrix, no material and an empty list of animations; only
    // its source and its new owner are set, so a test can tell what was given to the clone
    // afterwards.
    CPPtr<CPManagedObject> CloneBody(CPGameObject& newOwner) const override
    {
        CPPtr<FakeBody> clone = MakeManaged<FakeBody>();
        clone->cloneOf = this;
        clone->owner = &newOwner;
        return clone;
    }
    void SetWorldMatrix(const SPMatrix& matrix) override { world = matrix; }
    void SetBodyMaterial(const CPPtr<CPManagedObject>& given) override { material = given; }
    void PlayAnimation(const SPAnimationRequest& request, bool restart) override
    {
        // A request for "walk" is noted as "walk", or as "walk again" when restart is set, so one
        // string shows both the name and the flag.
        played.push_back(request.name + (restart ? " again" : ""));
    }
    // The body is itself the task, so a test can pass it straight to Running.
    CPTask* BodyTask() override { return this; }

    CPGameObject* owner = nullptr;
    const FakeBody* cloneOf = nullptr;
    SPMatrix world = MatrixIdentity();
    CPPtr<CPManagedObject> material;
    std::vector<std::string> played;
};

class FakeAnimation : public CPObjectAnimation {
public:
    MANAGED_CLASS(FakeAnimation, "FakeAnimation")
    explicit FakeAnimation(CPGameObject* owner = nullptr) : owner(owner) {}
    void Update() override {}
    int Kind() const override { return 0; }
    // The copy takes nothing from this animation; its owner field tells which object asked for it.
    CPPtr<CPObjectAnimation> CopyFor(CPGameObject& newOwner) const override
    {
        return MakeManaged<FakeAnimation>(&newOwner);
    }
    CPGameObject* owner;
};

class FakePhysics : public CPObjectPhysics {
public:
    MANAGED_CLASS(FakePhysics, "FakePhysics")
    void SetBodyPosition(const SPVector3& position) override { positions.push_back(position); }
    // Rotations are only counted, while positions are kept in order of arrival.
    void SetBodyRotation(const SPQuaternion&) override { ++rotations; }
    // The copy has no positions and a rotation count of zero, so what it records later is its own.
    CPPtr<CPObjectPhysics> CopyFor(CPGameObject& owner) const override
    {
        CPPtr<FakePhysics> copy = MakeManaged<FakePhysics>();
        copy->copiedFor = &owner;
        return copy;
    }
    std::vector<SPVector3> positions;
    int rotations = 0;
    CPGameObject* copiedFor = nullptr;
};

// Damage and the other calls are noted in separate lists, so the order between a blow and a call
// such as "gib" is not kept.
class FakeController : public CPObjectController {
public:
    void Damage(const SPVector3&, const SPVector3&, float amount, float, bool silent, float) override
    {
        blows.push_back(amount);
        // This holds the flag of the latest blow alone, unlike blows, which grows with each one.
        lastSilent = silent;
    }
    void OnAnimationStopped() override { calls.push_back("stopped"); }
    // std::to_string writes six decimals, so a value of 0.5 is noted as "report 0.500000".
    void OnAnimationReport(float value) override { calls.push_back("report " + std::to_string(value)); }
    void OnAnimationSecondFrame(float value) override { calls.push_back("second " + std::to_string(value)); }
    void SetGibOnDeath(bool gib) override { calls.push_back(gib ? "gib" : "no gib"); }
    std::vector<float> blows;
    bool lastSilent = false;
    std::vector<std::string> calls;
};

// One flame system, at index 0.
class FakeFlames : public CPFlameSource {
public:
    // Instance points at this object for exactly its lifetime, so a test should keep no more than
    // one alive at a time.
    FakeFlames() { Instance = this; }
    ~FakeFlames() override { Instance = nullptr; }
    CPPtr<CPManagedObject> CloneSystem(int index) override
    {
        ++asked;
        // An index other than 0 gives an empty pointer, yet still counts in asked. Both branches
        // name the base pointer type because the conditional needs one common type.
        return index == 0 ? CPPtr<CPManagedObject>(MakeManaged<FakeBody>()) : CPPtr<CPManagedObject>();
    }
    int asked = 0;
};

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel is made before the script manager and the script, and TearDown lets go of
        // them in the opposite order.
        m_kernel = std::make_unique<CPKernel>();
        m_scripts = std::make_unique<CPScriptManager>();
        script = MakeManaged<CPLuaScript>("crate", "level");
        script->Start();
        m_scripts->AddScript(script);
    }
    void TearDown() override
    {
        // The collection runs after the script reference, the manager and the kernel are gone, so
        // that none of them still holds an object at that point.
        script = nullptr;
        m_scripts.reset();
        m_kernel.reset();
        CPManagedObject::CollectGarbage();
        // The damage factor is a global that outlives the fixture; without this a test that
        // changes it would affect the next one.
        g_DamageFactor = 1.0f;
    }

    static CPPtr<CPGameObject> Object(const std::string& name, int kind = CPGameObject::kOwnBody)
    {
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>(name);
        object->SetKind(kind);
        return object;
    }
    static CPPtr<FakeBody> GiveBody(const CPPtr<CPGameObject>& object, int kind)
    {
        CPPtr<FakeBody> body = MakeManaged<FakeBody>();
        // The kind given here replaces the one chosen in Object, and is in place before the body
        // is attached.
        object->SetKind(kind);
        object->SetBody(body);
        return body;
    }
    // The commands the script received since the last look, as "command parameters".
    std::vector<std::string> Taken()
    {
        // Only the first parameter is shown: "play" with "a" and "b" gives "play a", and a command
        // with none gives its bare name.
        std::vector<std::string> taken;
        for (const SPScriptCommand& command : script->Commands())
            taken.push_back(command.command + (command.parameters.empty() ? "" : " " + command.parameters[0]));
        // Emptying the queue makes the next call report only what arrives after this one.
        script->Commands().clear();
        return taken;
    }
    // Tasks are compared by address, so an equal but separate task does not count.
    bool Running(const CPTask* task) const
    {
        for (const CPPtr<CPTask>& running : m_kernel->RunningTasks())
            if (running.Get() == task)
                return true;
        return false;
    }
    // The fixture keeps its own reference to the script, so Taken still works afterwards, and the
    // reset in TearDown then finds nothing to do.
    void DropScripts() { m_scripts.reset(); }

    std::unique_ptr<CPKernel> m_kernel;
    std::unique_ptr<CPScriptManager> m_scripts;
    CPPtr<CPLuaScript> script;
};
