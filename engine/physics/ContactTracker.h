// Keeps the set of touching collider pairs from one physics step to the next
// and turns its changes into enter / stay / exit deliveries. Contacts are
// gathered after each Bullet substep and delivered after the whole step, never
// from inside Bullet. Storage is reused from step to step.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Collision.h"

class btDispatcher;

namespace eng {

class Collider;

class ContactTracker {
public:
    struct Record {
        uint64_t keyA = 0, keyB = 0;  // collider serials, keyA < keyB
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        bool announced = false;  // enter delivered
        bool dead = false;       // a collider left the world
        int substep = 0;
        int count = 0;
        ContactPoint points[Collision::kMaxContacts];  // normals point towards a
        Vec3 relVelocity;        // b's velocity minus a's, before the substep
        Vec3 impulseOnA;
    };

    void beginStep() { scratch_.clear(); }
    // Reads Bullet's contact manifolds after a substep.
    void gather(btDispatcher& dispatcher, int substep);
    // Compares the step's contacts with the previous step and delivers the changes.
    void finishAndDispatch();
    // A collider leaves the world: its touching pairs get their exits now.
    void colliderRemoved(Collider& c);
    int pairCount() const { return static_cast<int>(pairs_.size()); }

private:
    enum class Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        int pair;       // index into pairs_ (enter, stay)
        Record record;  // copy for exits
    };
    void addPoint(Record& r, const ContactPoint& p);
    void deliver(Kind kind, const Record& r);
    static void deliverSide(Kind kind, const Record& r, bool sideA);

    std::vector<Record> scratch_;
    std::vector<Record> pairs_;
    std::vector<Record> next_;
    std::vector<Record> merged_;
    std::vector<Event> events_;
    bool dispatching_ = false;
};

}  // namespace eng
