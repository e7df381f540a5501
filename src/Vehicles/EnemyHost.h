// CPEnemyHost: what the super weapon asks of the enemies while they live in a layer above it:
// a blow on every one of them. The AI installs itself while it exists; without it the blow
// reaches no one.
#pragma once

class CPEnemyHost {
public:
    static CPEnemyHost* Current() { return s_current; }

    // Every enemy takes the amount from a random direction.
    virtual void DamageAllEnemies(float amount) = 0;

protected:
    CPEnemyHost() = default;
    ~CPEnemyHost() = default;
    static void Install(CPEnemyHost* host) { s_current = host; }
    static void Uninstall(CPEnemyHost* host)
    {
        if (s_current == host)
            s_current = nullptr;
    }

private:
    static inline CPEnemyHost* s_current = nullptr;
};
