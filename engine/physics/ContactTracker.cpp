/*
 * Reduces Bullet's contact points to one record per collider pair and diffs the result against the
 * pairs kept from the previous step. gather() only appends to scratch_, so beginStep() has to come
 * first and finishAndDispatch() last. Both sides of the diff are sorted by key, so one merge pass
 * finds what began, went on or ended. Callbacks may take colliders out of the world, so pairs_ is
 * never resized while events go out: colliderRemoved() marks records dead and the next
 * finishAndDispatch() erases them.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
// Solid contacts count from the moment Bullet keeps a point for the pair (it
// starts slowing the bodies a few mm before they touch); triggers from overlap.
constexpr float kContactSlop = 0.05f;  // m

bool keyLess(const ContactTracker::Record& x, const ContactTracker::Record& y) {
    if (x.keyA != y.keyA) return x.keyA < y.keyA;
    return x.keyB < y.keyB;
}
bool sameKey(const ContactTracker::Record& x, const ContactTracker::Record& y) {
    return x.keyA == y.keyA && x.keyB == y.keyB;
}
}  // namespace

// A smaller separation is a deeper contact. With a full record whose shallowest point is at 0.002,
// a new point at -0.004 replaces it and one at 0.01 is dropped.
void ContactTracker::addPoint(Record& r, const ContactPoint& p) {
    if (r.count < Collision::kMaxContacts) {
        r.points[r.count++] = p;
        return;
    }
    // Keep the deepest points.
    int shallow = 0;
    for (int i = 1; i < r.count; ++i)
        if (r.points[i].separation > r.points[shallow].separation) shallow = i;
    if (p.separation < r.points[shallow].separation) r.points[shallow] = p;
}

void ContactTracker::gather(btDispatcher& dispatcher, int substep) {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Colliders are resolved per point, so one manifold can yield several pairs. The search
        // below starts here and covers this manifold's records only; a pair split over manifolds
        // is merged in finishAndDispatch().
        const size_t first = scratch_.size();
        for (int p = 0; p < np; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            Collider* c0 = BulletWorld::colliderOf(o0, pt.m_index0);
            Collider* c1 = BulletWorld::colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->isTrigger() || c1->isTrigger();
            // At a distance of 0.03 a solid pair counts as touching, a trigger pair does not.
            if (pt.getDistance() > (trigger ? 0.0f : kContactSlop)) continue;
            // Ordering by serial gives a pair the same key whichever body Bullet lists first,
            // which the match with the previous step relies on.
            bool swap = c1->serial() < c0->serial();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            Record* rec = nullptr;
            for (size_t k = first; k < scratch_.size(); ++k)
                if (scratch_[k].a == a && scratch_[k].b == b) rec = &scratch_[k];
            if (!rec) {
                scratch_.emplace_back();
                rec = &scratch_.back();
                rec->keyA = a->serial();
                rec->keyB = b->serial();
                rec->a = a;
                rec->b = b;
                rec->trigger = trigger;
                rec->substep = substep;
                const btCollisionObject* oa = swap ? o1 : o0;
                const btCollisionObject* ob = swap ? o0 : o1;
                rec->relVelocity = BulletWorld::objectVelocity(ob) - BulletWorld::objectVelocity(oa);
            }
            // Bullet's normal points towards its body 0. After a swap, a is on body 1, so the
            // normal is flipped to keep pointing towards a.
            Vec3 towardsA = toEng(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            ContactPoint cp;
            cp.point = toEng(pt.getPositionWorldOnB());
            cp.normal = towardsA;
            cp.separation = pt.getDistance();
            addPoint(*rec, cp);
            // Sums all accepted points, including those addPoint() drops from a full record.
            rec->impulseOnA += towardsA * pt.getAppliedImpulse();
        }
    }
}

void ContactTracker::finishAndDispatch() {
    // Puts records of one pair side by side in substep order, as the folding below compares with
    // next_.back() only.
    std::sort(scratch_.begin(), scratch_.end(), [](const Record& x, const Record& y) {
        if (!sameKey(x, y)) return keyLess(x, y);
        return x.substep < y.substep;
    });
    // One record per pair: the latest substep's points, the earliest velocity.
    next_.clear();
    for (const Record& r : scratch_) {
        if (!next_.empty() && sameKey(next_.back(), r)) {
            Record& back = next_.back();
            if (r.substep == back.substep) {
                // Same pair and substep but another manifold: both contribute points and impulse.
                for (int i = 0; i < r.count; ++i) addPoint(back, r.points[i]);
                back.impulseOnA += r.impulseOnA;
            } else {
                // A later substep replaces the record except for the velocity. For a pair touching
                // in substeps 0, 1 and 2, the points come from 2 and the velocity from 0, before
                // the contact changed it.
                Vec3 v = back.relVelocity;
                back = r;
                back.relVelocity = v;
            }
            continue;
        }
        next_.push_back(r);
    }
    // Dead pairs must go before the diff, so that a collider that left and came back gets an
    // enter, not a stay.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [](const Record& r) { return r.dead; }),
                 pairs_.end());
    // Diff the previous pairs against this step's.
    events_.clear();
    merged_.clear();
    size_t i = 0, j = 0;
    // With old keys (1,2), (1,5) and new keys (1,5), (3,4) this yields an exit, a stay and an
    // enter, in that order.
    while (i < pairs_.size() || j < next_.size()) {
        if (j == next_.size() || (i < pairs_.size() && keyLess(pairs_[i], next_[j]))) {
            Event e{Kind::Exit, -1, pairs_[i++]};
            e.record.count = 0;
            events_.push_back(e);
        } else if (i == pairs_.size() || keyLess(next_[j], pairs_[i])) {
            merged_.push_back(next_[j++]);
            // The index refers to merged_, which becomes pairs_ in the swap below.
            events_.push_back({Kind::Enter, static_cast<int>(merged_.size() - 1), {}});
        } else {
            Record r = next_[j++];
            // A pair whose enter was skipped because a collider was out of the world is still
            // unannounced, so it gets an enter here instead of a stay.
            r.announced = pairs_[i++].announced;
            merged_.push_back(r);
            events_.push_back({r.announced ? Kind::Stay : Kind::Enter, static_cast<int>(merged_.size() - 1), {}});
        }
    }
    // Swapped before any delivery, so that colliderRemoved(), when called from a callback, works
    // on this step's pairs.
    pairs_.swap(merged_);
    dispatching_ = true;
    for (size_t k = 0; k < events_.size(); ++k) {
        const Event& e = events_[k];
        if (e.kind == Kind::Exit) {
            if (e.record.a->inWorld() && e.record.b->inWorld()) deliver(Kind::Exit, e.record);
            continue;
        }
        Record& r = pairs_[static_cast<size_t>(e.pair)];
        // dead is tested first, so the collider pointers of a removed pair are not followed.
        if (r.dead || !r.a->inWorld() || !r.b->inWorld()) continue;
        // Set before delivering: if the enter callback removes one of the colliders,
        // colliderRemoved() then knows that an exit is due.
        if (e.kind == Kind::Enter) r.announced = true;
        Record copy = r;
        deliver(e.kind, copy);
    }
    dispatching_ = false;
}

// Marks all affected pairs before calling out. A callback that removes another collider re-enters
// here, finds these pairs dead and does not send their exits twice; the local list keeps nested
// calls apart.
void ContactTracker::colliderRemoved(Collider& c) {
    std::vector<Record> gone;
    for (Record& r : pairs_) {
        if (r.dead || (r.a != &c && r.b != &c)) continue;
        r.dead = true;
        if (r.announced) gone.push_back(r);
    }
    for (Record& r : gone) {
        r.count = 0;
        deliver(Kind::Exit, r);
    }
}

void ContactTracker::deliver(Kind kind, const Record& r) {
    deliverSide(kind, r, true);
    deliverSide(kind, r, false);
}

void ContactTracker::deliverSide(Kind kind, const Record& r, bool sideA) {
    Collider* self = sideA ? r.a : r.b;
    Collider* other = sideA ? r.b : r.a;
    // A collider on a child object reports to its own object and to the one carrying the rigid
    // body; when they are the same object it is told once.
    GameObject* targets[2] = {&self->gameObject(), nullptr};
    if (RigidBody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0])
        targets[1] = &rb->gameObject();
    if (r.trigger) {
        for (GameObject* t : targets) {
            if (!t) continue;
            if (kind == Kind::Enter) t->sendTriggerEnter(*other);
            else if (kind == Kind::Stay) t->sendTriggerStay(*other);
            else t->sendTriggerExit(*other);
        }
        return;
    }
    Collision col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.gameObject = &other->gameObject();
    // The record is stored from a's point of view, so normal, velocity and impulse change sign for
    // b. Each side thus sees normals towards itself and the other's velocity minus its own.
    float sign = sideA ? 1.0f : -1.0f;
    col.relativeVelocity = r.relVelocity * sign;
    col.impulse = r.impulseOnA * sign;
    col.contactCount = kind == Kind::Exit ? 0 : r.count;
    for (int i = 0; i < col.contactCount; ++i) {
        ContactPoint& p = col.contacts[static_cast<size_t>(i)];
        p = r.points[i];
        p.normal = p.normal * sign;
        p.thisCollider = self;
        p.otherCollider = other;
    }
    for (GameObject* t : targets) {
        if (!t) continue;
        if (kind == Kind::Enter) t->sendCollisionEnter(col);
        else if (kind == Kind::Stay) t->sendCollisionStay(col);
        else t->sendCollisionExit(col);
    }
}

}  // namespace eng
