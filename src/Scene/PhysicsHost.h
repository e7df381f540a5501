// CPPhysicsHost: what a physics description asks of the level's physics when its object enters
// or leaves play. The physics task above the scene implements it and installs itself while it
// exists; without one, a description stays without a body.
#pragma once

class CPGameObject;
class CPPhysicData;

class CPPhysicsHost {
public:
    // The installed host, or null.
    static CPPhysicsHost* Current() { return s_current; }

    // Builds the body of the object's description; copying it back is the tracking's business.
    virtual void AddObject(CPGameObject& object) = 0;
    // Takes the description's body out of the world, freed a few updates later.
    virtual void Remove(CPPhysicData& data) = 0;
    // The description is going: its body is removed and its owner no longer copied back.
    virtual void Forget(CPPhysicData& data) = 0;

protected:
    CPPhysicsHost() = default;
    ~CPPhysicsHost() = default;
    static void Install(CPPhysicsHost* host) { s_current = host; }

private:
    static inline CPPhysicsHost* s_current = nullptr;
};
