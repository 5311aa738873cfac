/*
 * Changes node scale, position, alpha and plain floats over time, and runs callbacks, from two
 * pools of reusable slots. Callers hold an index and a generation; freeing a slot raises its
 * generation, so older handles stop matching. Making a tween or sequence takes a slot and lists
 * it. Update walks the lists: a tween uses up its delay, goes through Start once, then Seek writes
 * its value and Finish runs its callbacks at the end. Tweens placed on a sequence are passed over
 * there and stepped by AdvanceSequence. User callbacks can kill slots or grow the pools, which
 * moves the slots in memory.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "shared/Log.h"

namespace lumo {

namespace {

// Float gets its start value from the caller and Callback writes no value, so these two work
// without a target; the others read and write the target node.
enum class Prop : uint8_t { Scale, ScaleX, ScaleY, Move, MoveX, MoveY, GroupAlpha, GraphicAlpha, Float, Callback };

constexpr int DefaultTweens = 400;
constexpr int DefaultSequences = 100;
// Callbacks use up an entry too; intervals do not. The warning in Place spells this number out as
// text, so change both together.
constexpr int MaxEntries = 24;
constexpr uint32_t None = UINT32_MAX;

struct TweenSlot {
    // Raised when the slot is freed and kept when it is taken again, so a handle matches one use
    // of the slot only.
    uint32_t gen = 0;
    bool used = false;
    bool started = false;
    bool done = false;
    bool unscaled = false;
    // None while the tween runs by itself. Another value only marks it as driven by a sequence; it
    // is not an index.
    uint32_t sequence = None;
    Prop prop = Prop::Float;
    Node* target = nullptr;
    Vec2 from, to;
    // delay counts down to 0, then time counts up across the loops. A placed tween uses neither:
    // its local time comes from the sequence's clock.
    float duration = 0, delay = 0, time = 0;
    int loops = 1, loop = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Eases::Default;
    float amplitude = 0, period = 0;
    std::function<void()> onStart, onComplete, call;
    std::function<void(float)> onValue;
};

struct Entry {
    // Seconds from the start of the sequence, after the sequence's own delay, with the tween's
    // delay already added.
    float at = 0;
    uint32_t tween = None;
    uint32_t gen = 0;
};

struct SequenceSlot {
    uint32_t gen = 0;
    bool used = false;
    bool unscaled = false;
    Node* target = nullptr;
    // duration is the end of the timeline so far, where Append places the next step; lastStart is
    // where Join does.
    float delay = 0, time = 0, lastStart = 0, duration = 0;
    std::array<Entry, MaxEntries> entries{};
    int count = 0;
    std::function<void()> onComplete;
};

struct Handle {
    uint32_t index;
    uint32_t gen;
};

struct Pool {
    std::vector<TweenSlot> tweens;
    std::vector<SequenceSlot> sequences;
    std::vector<uint32_t> freeTweens, freeSequences;
    std::vector<Handle> activeTweens, activeSequences;
    Node* driver = nullptr;
    // While set, no driver node is made and the owner has to call Update.
    bool byOwner = false;
    // Set by the first Reserve, so a capacity asked for before the first tween is not raised to
    // the defaults.
    bool reserved = false;
    bool warnedTweens = false, warnedSequences = false;
};

// Never destroyed: links of nodes freed during static destruction still reach it.
Pool& P() {
    static Pool* p = new Pool;
    return *p;
}

// Kills the tweens of its node when the node goes: the destructor runs for every destroyed node,
// even one that was never active (which gets no OnDestroy).
class TweenLink : public Component {
public:
    ~TweenLink() override;
};

class TweenDriver : public Component {
public:
    void Update() override { Tweens::Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); }
    ~TweenDriver() override {
        // Leaves the pointer alone when it already names a newer driver.
        if (P().driver == GetNode()) P().driver = nullptr;
    }
};

void Forget(const Node* n);

TweenLink::~TweenLink() { Forget(GetNode()); }

void ReserveDefault() {
    if (!P().reserved) Tweens::Reserve(DefaultTweens, DefaultSequences);
}

void EnsureDriver() {
    Pool& p = P();
    if (p.driver || p.byOwner) return;
    p.driver = Node::Create("[Tweens]");
    Scene::MarkPersistent(p.driver);
    p.driver->AddComponent<TweenDriver>();
}

// One link serves all tweens and sequences of the node. Without a target nothing is linked, and no
// node's destruction ends the tween directly.
void Link(Node* target) {
    if (target && !target->GetComponent<TweenLink>()) target->AddComponent<TweenLink>();
}

void FreeTween(uint32_t i) {
    TweenSlot& t = P().tweens[i];
    if (!t.used) return;
    t.used = false;
    ++t.gen;
    // Drops the closures now, so what they captured is not held until the slot is used again.
    t.onStart = nullptr;
    t.onComplete = nullptr;
    t.call = nullptr;
    t.onValue = nullptr;
    t.target = nullptr;
    P().freeTweens.push_back(i);
}

void FreeSequence(uint32_t i) {
    SequenceSlot& s = P().sequences[i];
    if (!s.used) return;
    s.used = false;
    ++s.gen;
    s.onComplete = nullptr;
    s.target = nullptr;
    for (int k = 0; k < s.count; ++k) {
        const Entry& e = s.entries[static_cast<size_t>(k)];
        // The step's tween may have been freed earlier, through its handle or with its node, and
        // its slot given to another tween. The generation check spares that newer one.
        if (P().tweens[e.tween].gen == e.gen) FreeTween(e.tween);
    }
    s.count = 0;
    P().freeSequences.push_back(i);
}

// Gives null for a handle that was never set (its index is the largest uint32_t), for a free slot
// and for one reused since.
TweenSlot* Live(uint32_t i, uint32_t g) {
    auto& v = P().tweens;
    if (i >= v.size() || !v[i].used || v[i].gen != g) return nullptr;
    return &v[i];
}

SequenceSlot* LiveSeq(uint32_t i, uint32_t g) {
    auto& v = P().sequences;
    if (i >= v.size() || !v[i].used || v[i].gen != g) return nullptr;
    return &v[i];
}

}  // namespace

// Handles reach the pool through here.
struct TweenAccess {
    static Tween MakeTween(uint32_t i, uint32_t g) { return {i, g}; }
    static Sequence MakeSequence(uint32_t i, uint32_t g) { return {i, g}; }
    static TweenSlot* Of(const Tween& t) { return Live(t.index, t.generation); }
    static SequenceSlot* Of(const Sequence& s) { return LiveSeq(s.index, s.generation); }
    static uint32_t Index(const Tween& t) { return t.index; }
    static uint32_t Index(const Sequence& s) { return s.index; }
    static uint32_t Gen(const Tween& t) { return t.generation; }
};

namespace {

// Single-axis tweens get both axes, since Start needs the other one. A missing CanvasGroup or
// Graphic reads as 0, and Write then does nothing.
Vec2 Read(const TweenSlot& t) {
    Node* n = t.target;
    switch (t.prop) {
        case Prop::Scale:
        case Prop::ScaleX:
        case Prop::ScaleY: return {n->localScale.x, n->localScale.y};
        case Prop::Move:
        case Prop::MoveX:
        case Prop::MoveY:
            if (RectTransform* r = RectOf(n)) return r->AnchoredPosition();
            return {n->localPosition.x, n->localPosition.y};
        case Prop::GroupAlpha:
            if (auto* g = n->GetComponent<CanvasGroup>()) return {g->alpha, 0};
            return {};
        case Prop::GraphicAlpha:
            if (auto* g = n->GetComponent<Graphic>()) return {g->color.a, 0};
            return {};
        case Prop::Float:
        case Prop::Callback: return t.from;
    }
    return {};
}

// e is eased progress and may leave 0..1: going from 1 to 2 with e at 1.1 writes 2.1, which is how
// back eases overshoot.
void Write(TweenSlot& t, float e) {
    const Vec2 v = t.from + (t.to - t.from) * e;
    Node* n = t.target;
    switch (t.prop) {
        case Prop::Scale: n->localScale.x = v.x, n->localScale.y = v.y; break;
        case Prop::ScaleX: n->localScale.x = v.x; break;
        case Prop::ScaleY: n->localScale.y = v.y; break;
        case Prop::Move:
        case Prop::MoveX:
        case Prop::MoveY: {
            RectTransform* r = RectOf(n);
            // Takes the position as it is now and replaces only the animated axis, so a MoveX and
            // a MoveY can run together on one node.
            Vec2 p = r ? r->AnchoredPosition() : Vec2{n->localPosition.x, n->localPosition.y};
            if (t.prop != Prop::MoveY) p.x = v.x;
            if (t.prop != Prop::MoveX) p.y = v.y;
            if (r) {
                r->SetAnchoredPosition(p);
            } else {
                n->localPosition.x = p.x, n->localPosition.y = p.y;
            }
            break;
        }
        case Prop::GroupAlpha:
            if (auto* g = n->GetComponent<CanvasGroup>()) g->alpha = v.x;
            break;
        case Prop::GraphicAlpha:
            if (auto* g = n->GetComponent<Graphic>()) g->color.a = v.x;
            break;
        case Prop::Float:
            if (t.onValue) t.onValue(v.x);
            break;
        case Prop::Callback: break;
    }
}

// Reads the start value (property tweens begin where their target stands) and runs OnStart.
// Returns false when OnStart killed the tween.
bool Start(uint32_t i) {
    TweenSlot& t = P().tweens[i];
    const uint32_t g = t.gen;
    // Set before OnStart runs: a Kill(true) inside it reaches CompleteNow, which would otherwise
    // call Start again.
    t.started = true;
    if (t.prop != Prop::Float && t.prop != Prop::Callback) {
        const Vec2 now = Read(t);
        // Single-axis tweens keep the other axis of their target value as it is now.
        t.from = now;
        if (t.prop == Prop::ScaleX || t.prop == Prop::MoveX) t.to.y = now.y;
        if (t.prop == Prop::ScaleY || t.prop == Prop::MoveY) t.to.x = now.x;
    }
    if (t.onStart) {
        // Runs a copy, because the callback may kill this tween, which clears onStart, or grow the
        // pool, which moves it.
        auto f = t.onStart;
        f();
    }
    return Live(i, g) != nullptr;
}

// Shows local time `time` into the tween's whole run (all loops); true when it has reached the end.
bool Seek(TweenSlot& t, float time) {
    const int loops = t.loops < 0 ? -1 : std::max(1, t.loops);
    // A tween of no length shows its end value and is over on its first step, whatever its loop
    // count; callbacks fire this way. It also keeps the divisions below from dividing by 0.
    if (t.duration <= 0) {
        Write(t, Eases::Evaluate(t.ease, 1, t.amplitude, t.period));
        return true;
    }
    // With duration 0.5 and three loops, time 1.2 gives loop 2 and u 0.4.
    int loop = static_cast<int>(time / t.duration);
    float u = (time - static_cast<float>(loop) * t.duration) / t.duration;
    bool end = false;
    if (loops > 0 && loop >= loops) {
        // Time 1.5 in that example gives loop 3, past the last one. Going back to loop 2 with u 1
        // shows the end of the last loop instead of the start of another. With two yoyo loops the
        // last runs backwards, so the tween ends at its start value.
        loop = loops - 1;
        u = 1;
        end = true;
    }
    t.loop = loop;
    const bool back = t.loopType == LoopType::Yoyo && loop % 2 == 1;
    Write(t, Eases::Evaluate(t.ease, back ? 1 - u : u, t.amplitude, t.period));
    return end;
}

// Runs call, then onComplete, and leaves the slot in use. The caller frees a lone tween; one in a
// sequence normally stays, marked done, until the sequence is freed.
void Finish(uint32_t i) {
    TweenSlot& t = P().tweens[i];
    // Set first, so a callback that completes the whole sequence does not complete this tween a
    // second time.
    t.done = true;
    const uint32_t g = t.gen;
    if (t.call) {
        auto f = t.call;
        f();
    }
    // A callback may have grown the pool: look the slot up again.
    TweenSlot* s = Live(i, g);
    if (s && s->onComplete) {
        auto f = s->onComplete;
        f();
    }
}

void AdvanceTween(uint32_t i, float dt) {
    TweenSlot& t = P().tweens[i];
    const uint32_t g = t.gen;
    if (t.delay > 0) {
        t.delay -= dt;
        if (t.delay > 0) return;
        // Time left over from the delay goes into the tween: a delay of 0.010 and a step of 0.016
        // start it 0.006 in.
        dt = -t.delay;
        t.delay = 0;
    }
    if (!t.started && !Start(i)) return;
    // OnStart may have grown the pool, so t must not be used from here on.
    TweenSlot& s = P().tweens[i];
    if (s.loops < 0 && s.duration > 0) {
        // Forever: keep the clock within one yoyo cycle so it never loses precision.
        s.time = std::fmod(s.time + dt, 2 * s.duration);
    } else {
        s.time += dt;
    }
    if (Seek(s, s.time)) {
        Finish(i);
        // The callbacks may have killed it already, and the slot may have a new user.
        if (Live(i, g)) FreeTween(i);
    }
}

// Moves the sequence's clock and shows each due step at the clock minus the step's start: a step
// at 1.0 with the clock at 1.03 is shown 0.03 in, so no time is lost between steps.
void AdvanceSequence(uint32_t si, float dt) {
    SequenceSlot& s = P().sequences[si];
    const uint32_t g = s.gen;
    if (s.delay > 0) {
        s.delay -= dt;
        if (s.delay > 0) return;
        dt = -s.delay;
        s.delay = 0;
    }
    s.time += dt;
    for (int k = 0; k < s.count; ++k) {
        SequenceSlot& q = P().sequences[si];
        if (!LiveSeq(si, g)) return;
        const Entry e = q.entries[static_cast<size_t>(k)];
        const float local = q.time - e.at;
        // Goes on to the next entry because entries stand in the order placed, and Insert can put
        // an earlier time after a later one. Steps due in the same update also run in that order.
        if (local < 0) continue;
        TweenSlot* t = Live(e.tween, e.gen);
        // Finished steps keep their slots, so without the done test their callbacks would run
        // again on later updates.
        if (!t || t->done) continue;
        // Started only when the clock reaches it, so a property step begins at the value its
        // target has by then.
        if (!t->started && !Start(e.tween)) continue;
        t = Live(e.tween, e.gen);
        if (!t) continue;
        if (Seek(*t, local)) Finish(e.tween);
    }
    SequenceSlot* q = LiveSeq(si, g);
    // A sequence without steps or intervals has duration 0 and ends on its first update after any
    // delay, so fill it before then.
    if (!q || q->time < q->duration) return;
    if (q->onComplete) {
        auto f = q->onComplete;
        f();
    }
    if (LiveSeq(si, g)) FreeSequence(si);
}

// Takes a free slot (growing the pool, with one log line, past its reserve) and resets it.
template <typename Slot>
uint32_t Take(std::vector<Slot>& slots, std::vector<uint32_t>& free, bool& warned, const char* what) {
    ReserveDefault();
    if (free.empty()) {
        if (!warned) {
            Log::Warning("[Tween] more than " + std::to_string(slots.size()) + " " + what + " at once; growing the pool");
            warned = true;
        }
        slots.emplace_back();
        free.push_back(static_cast<uint32_t>(slots.size() - 1));
    }
    const uint32_t i = free.back();
    free.pop_back();
    Slot& slot = slots[i];
    const uint32_t gen = slot.gen;
    // Clears what the last user left, such as started, done and the sequence mark. The generation
    // is put back, since counting from 0 again could match an old handle.
    slot = Slot{};
    slot.gen = gen;
    slot.used = true;
    return i;
}

uint32_t NewTweenSlot() {
    Pool& p = P();
    return Take(p.tweens, p.freeTweens, p.warnedTweens, "tweens");
}

// Starts the tween if needed, so OnStart still runs, then seeks to the end of its run: three loops
// of 0.5 seek to 1.5.
void CompleteNow(uint32_t i) {
    TweenSlot& t = P().tweens[i];
    const uint32_t g = t.gen;
    if (!t.started && !Start(i)) return;
    TweenSlot* s = Live(i, g);
    if (!s) return;
    const int loops = s->loops < 0 ? 1 : std::max(1, s->loops);
    Seek(*s, s->duration * static_cast<float>(loops));
    Finish(i);
}

void KillTweenSlot(uint32_t i, bool complete) {
    // Taken before any callback runs: completing may already have freed the slot and given it to a
    // tween that must stay.
    const uint32_t g = P().tweens[i].gen;
    if (complete) CompleteNow(i);
    if (Live(i, g)) FreeTween(i);
}

void KillSequenceSlot(uint32_t si, bool complete) {
    const uint32_t g = P().sequences[si].gen;
    if (complete) {
        SequenceSlot& s = P().sequences[si];
        for (int k = 0; k < s.count && LiveSeq(si, g); ++k) {
            const Entry e = P().sequences[si].entries[static_cast<size_t>(k)];
            TweenSlot* t = Live(e.tween, e.gen);
            if (t && !t->done) CompleteNow(e.tween);
        }
        if (SequenceSlot* q = LiveSeq(si, g); q && q->onComplete) {
            auto f = q->onComplete;
            f();
        }
    }
    if (LiveSeq(si, g)) FreeSequence(si);
}

// Runs while the node is being destroyed, so its address is only compared. No completion callbacks
// run. A sequence on another target goes on without this node's steps, whose handles are now dead.
void Forget(const Node* n) {
    Pool& p = P();
    if (p.driver == n) p.driver = nullptr;
    for (uint32_t i = 0; i < p.tweens.size(); ++i)
        if (p.tweens[i].used && p.tweens[i].target == n) FreeTween(i);
    for (uint32_t i = 0; i < p.sequences.size(); ++i)
        if (p.sequences[i].used && p.sequences[i].target == n) FreeSequence(i);
}

Tween Make(Node* target, Prop prop, Vec2 to, float seconds) {
    // A destroyed target gives an inactive handle, so chained setters do nothing.
    if (target && target->IsDestroyed()) return {};
    EnsureDriver();
    const uint32_t i = NewTweenSlot();
    TweenSlot& t = P().tweens[i];
    t.target = target;
    t.prop = prop;
    t.to = to;
    t.duration = std::max(0.0f, seconds);
    Link(target);
    P().activeTweens.push_back({i, t.gen});
    return TweenAccess::MakeTween(i, t.gen);
}

bool Under(const Node* n, const Node* root) {
    for (; n; n = n->Parent())
        if (n == root) return true;
    return false;
}

template <typename Pred>
int KillWhere(Pred pred, bool complete) {
    Pool& p = P();
    int n = 0;
    // Sequences go first: killing one frees its tweens, so the loop below does not count them
    // again. One matching step is enough to kill the whole sequence, its steps on other nodes
    // included.
    for (uint32_t i = 0; i < p.sequences.size(); ++i) {
        if (!p.sequences[i].used) continue;
        bool hit = p.sequences[i].target && pred(p.sequences[i].target);
        for (int k = 0; k < p.sequences[i].count && !hit; ++k) {
            const Entry& e = p.sequences[i].entries[static_cast<size_t>(k)];
            const TweenSlot* t = Live(e.tween, e.gen);
            hit = t && t->target && pred(t->target);
        }
        if (hit) {
            KillSequenceSlot(i, complete);
            ++n;
        }
    }
    for (uint32_t i = 0; i < p.tweens.size(); ++i) {
        if (p.tweens[i].used && p.tweens[i].target && pred(p.tweens[i].target)) {
            KillTweenSlot(i, complete);
            ++n;
        }
    }
    return n;
}

}  // namespace

bool Tween::IsActive() const { return TweenAccess::Of(*this) != nullptr; }

Tween& Tween::SetEase(Ease e, float amplitude, float period) {
    if (TweenSlot* t = TweenAccess::Of(*this)) t->ease = e, t->amplitude = amplitude, t->period = period;
    return *this;
}
// Set this before placing the tween on a sequence: Place moves the delay into the step's start,
// and AdvanceSequence does not read it later.
Tween& Tween::SetDelay(float seconds) {
    if (TweenSlot* t = TweenAccess::Of(*this)) t->delay = std::max(0.0f, seconds);
    return *this;
}
// A count of 0 is taken as 1. Place works out the sequence's length from the loops, so set them
// before placing too.
Tween& Tween::SetLoops(int count, LoopType type) {
    if (TweenSlot* t = TweenAccess::Of(*this)) t->loops = count < 0 ? -1 : std::max(1, count), t->loopType = type;
    return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
    if (TweenSlot* t = TweenAccess::Of(*this)) t->unscaled = unscaled;
    return *this;
}
Tween& Tween::OnStart(std::function<void()> f) {
    if (TweenSlot* t = TweenAccess::Of(*this)) t->onStart = std::move(f);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
    if (TweenSlot* t = TweenAccess::Of(*this)) t->onComplete = std::move(f);
    return *this;
}
// Killing one step of a sequence leaves the sequence's length and its other steps as they were.
void Tween::Kill(bool complete) {
    if (TweenAccess::Of(*this)) KillTweenSlot(index, complete);
}

bool Sequence::IsActive() const { return TweenAccess::Of(*this) != nullptr; }

namespace {
// Puts tw on the timeline at `at` (plus its own delay); returns false when it cannot.
bool Place(SequenceSlot& s, float at, Tween tw) {
    TweenSlot* t = TweenAccess::Of(tw);
    if (!t) return false;
    if (s.count >= MaxEntries || t->sequence != None) {
        Log::Warning(s.count >= MaxEntries ? "[Tween] a sequence holds at most 24 steps; step dropped"
                                           : "[Tween] a tween can be in one sequence only; step dropped");
        KillTweenSlot(TweenAccess::Index(tw), false);
        return false;
    }
    // Driven by the sequence from now on; its own delay moves it along the timeline.
    t->sequence = 1;
    // With one second on the timeline, appending a tween with delay 0.5, duration 2 and two loops
    // puts it at 1.5 and moves the end to 5.5.
    at += t->delay;
    t->delay = 0;
    s.entries[static_cast<size_t>(s.count++)] = {at, TweenAccess::Index(tw), TweenAccess::Gen(tw)};
    const int loops = t->loops < 0 ? 1 : std::max(1, t->loops);
    s.duration = std::max(s.duration, at + t->duration * static_cast<float>(loops));
    s.lastStart = at;
    return true;
}
}  // namespace

// Append places at the end of the timeline so far; Join at the start of the last placed step.
Sequence& Sequence::Append(Tween t) {
    if (SequenceSlot* s = TweenAccess::Of(*this)) Place(*s, s->duration, t);
    return *this;
}
Sequence& Sequence::Join(Tween t) {
    if (SequenceSlot* s = TweenAccess::Of(*this)) {
        const float last = s->lastStart;
        Place(*s, last, t);
        // Place moved lastStart by the joined tween's delay; putting it back lets the next Join
        // start with the same step.
        s->lastStart = last;
    }
    return *this;
}
Sequence& Sequence::Insert(float at, Tween t) {
    if (SequenceSlot* s = TweenAccess::Of(*this)) Place(*s, std::max(0.0f, at), t);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // Leaves lastStart alone, so a Join after an interval still starts with the step before it.
    if (SequenceSlot* s = TweenAccess::Of(*this)) s->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> f) {
    if (SequenceSlot* s = TweenAccess::Of(*this)) InsertCallback(s->duration, std::move(f));
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
    if (SequenceSlot* s = TweenAccess::Of(*this)) {
        Tween c = Tweens::Callback(s->target, std::move(f));
        // Making the callback may have grown the pools.
        if (SequenceSlot* q = TweenAccess::Of(*this)) Place(*q, std::max(0.0f, at), c);
    }
    return *this;
}
Sequence& Sequence::SetUnscaled(bool unscaled) {
    if (SequenceSlot* s = TweenAccess::Of(*this)) s->unscaled = unscaled;
    return *this;
}
Sequence& Sequence::SetDelay(float seconds) {
    if (SequenceSlot* s = TweenAccess::Of(*this)) s->delay = std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::OnComplete(std::function<void()> f) {
    if (SequenceSlot* s = TweenAccess::Of(*this)) s->onComplete = std::move(f);
    return *this;
}
void Sequence::Kill(bool complete) {
    if (TweenAccess::Of(*this)) KillSequenceSlot(index, complete);
}
float Sequence::Duration() const {
    const SequenceSlot* s = TweenAccess::Of(*this);
    return s ? s->duration : 0;
}

namespace Tweens {

Tween Scale(Node* target, Vec3 to, float seconds) { return Make(target, Prop::Scale, {to.x, to.y}, seconds); }
// Start overwrites the unused axis with its current value.
Tween ScaleX(Node* target, float to, float seconds) { return Make(target, Prop::ScaleX, {to, 0}, seconds); }
Tween ScaleY(Node* target, float to, float seconds) { return Make(target, Prop::ScaleY, {0, to}, seconds); }
Tween Move(Node* target, Vec2 to, float seconds) { return Make(target, Prop::Move, to, seconds); }
Tween MoveX(Node* target, float to, float seconds) { return Make(target, Prop::MoveX, {to, 0}, seconds); }
Tween MoveY(Node* target, float to, float seconds) { return Make(target, Prop::MoveY, {0, to}, seconds); }
// The tween belongs to the group's node, so Kill on that node stops it too. A null group gives an
// inactive handle.
Tween Fade(CanvasGroup* group, float to, float seconds) {
    return group ? Make(group->GetNode(), Prop::GroupAlpha, {to, 0}, seconds) : Tween{};
}
Tween Fade(Graphic* graphic, float to, float seconds) {
    return graphic ? Make(graphic->GetNode(), Prop::GraphicAlpha, {to, 0}, seconds) : Tween{};
}
Tween Float(Node* target, float from, float to, float seconds, std::function<void(float)> onValue) {
    Tween t = Make(target, Prop::Float, {to, 0}, seconds);
    if (TweenSlot* s = TweenAccess::Of(t)) s->from = {from, 0}, s->onValue = std::move(onValue);
    return t;
}
// f does not run inside this call, only once an update steps the tween.
Tween Callback(Node* target, std::function<void()> f) {
    Tween t = Make(target, Prop::Callback, {}, 0);
    if (TweenSlot* s = TweenAccess::Of(t)) s->call = std::move(f);
    return t;
}

Sequence NewSequence(Node* target) {
    if (target && target->IsDestroyed()) return {};
    EnsureDriver();
    Pool& p = P();
    const uint32_t i = Take(p.sequences, p.freeSequences, p.warnedSequences, "sequences");
    SequenceSlot& s = p.sequences[i];
    const uint32_t gen = s.gen;
    s.target = target;
    Link(target);
    p.activeSequences.push_back({i, gen});
    return TweenAccess::MakeSequence(i, gen);
}

int Kill(const Node* target, bool complete) {
    // Null does not select the tweens that have no target; KillAll reaches those.
    if (!target) return 0;
    return KillWhere([target](const Node* n) { return n == target; }, complete);
}

int KillTree(const Node* root, bool complete) {
    if (!root) return 0;
    return KillWhere([root](const Node* n) { return Under(n, root); }, complete);
}

int KillAll() {
    Pool& p = P();
    int n = 0;
    for (uint32_t i = 0; i < p.sequences.size(); ++i)
        if (p.sequences[i].used) FreeSequence(i), ++n;
    for (uint32_t i = 0; i < p.tweens.size(); ++i)
        if (p.tweens[i].used) FreeTween(i), ++n;
    return n;
}

void Update(float dt, float unscaledDt) {
    Pool& p = P();
    // New tweens made by callbacks wait for the next frame.
    const size_t nt = p.activeTweens.size();
    for (size_t k = 0; k < nt; ++k) {
        const Handle h = p.activeTweens[k];
        TweenSlot* t = Live(h.index, h.gen);
        if (!t || t->sequence != None) continue;
        AdvanceTween(h.index, t->unscaled ? unscaledDt : dt);
    }
    // Counted only now, so a sequence made by a tween callback above takes its first step in this
    // update, while one made by a sequence callback waits.
    const size_t ns = p.activeSequences.size();
    for (size_t k = 0; k < ns; ++k) {
        const Handle h = p.activeSequences[k];
        SequenceSlot* s = LiveSeq(h.index, h.gen);
        if (!s) continue;
        AdvanceSequence(h.index, s->unscaled ? unscaledDt : dt);
    }
    auto& at = p.activeTweens;
    // Dead handles go after both loops, so positions hold during the walk. A slot reused this
    // frame can be listed twice, but only its newer generation is live.
    at.erase(std::remove_if(at.begin(), at.end(), [](const Handle& h) { return !Live(h.index, h.gen); }), at.end());
    auto& as = p.activeSequences;
    as.erase(std::remove_if(as.begin(), as.end(), [](const Handle& h) { return !LiveSeq(h.index, h.gen); }), as.end());
}

// Only grows the pools; smaller numbers than the present size leave the slots as they are.
void Reserve(int tweens, int sequences) {
    Pool& p = P();
    p.reserved = true;
    const auto nt = static_cast<size_t>(std::max(0, tweens)), ns = static_cast<size_t>(std::max(0, sequences));
    p.tweens.reserve(nt);
    p.sequences.reserve(ns);
    p.freeTweens.reserve(nt);
    p.freeSequences.reserve(ns);
    p.activeTweens.reserve(nt);
    p.activeSequences.reserve(ns);
    while (p.tweens.size() < nt) {
        p.tweens.emplace_back();
        p.freeTweens.push_back(static_cast<uint32_t>(p.tweens.size() - 1));
    }
    while (p.sequences.size() < ns) {
        p.sequences.emplace_back();
        p.freeSequences.push_back(static_cast<uint32_t>(p.sequences.size() - 1));
    }
    // Slots are taken from the back: keep low indices first.
    std::sort(p.freeTweens.rbegin(), p.freeTweens.rend());
    std::sort(p.freeSequences.rbegin(), p.freeSequences.rend());
}

// Scans the whole pool and counts slots in use, including delayed tweens and finished steps of a
// running sequence.
int ActiveTweens() {
    int n = 0;
    for (const TweenSlot& t : P().tweens) n += t.used ? 1 : 0;
    return n;
}
int ActiveSequences() {
    int n = 0;
    for (const SequenceSlot& s : P().sequences) n += s.used ? 1 : 0;
    return n;
}
int TweenCapacity() { return static_cast<int>(P().tweens.size()); }
int SequenceCapacity() { return static_cast<int>(P().sequences.size()); }

void SetSteppedByOwner(bool byOwner) {
    Pool& p = P();
    p.byOwner = byOwner;
    if (byOwner && p.driver) {
        Scene::Destroy(p.driver);
        p.driver = nullptr;
    } else if (!byOwner && !p.activeTweens.empty()) {
        // With no tweens listed, the next new tween or sequence makes the driver.
        EnsureDriver();
    }
}

// Slots and their generations stay, so the capacity is kept and handles from before remain
// inactive.
void Stop() {
    KillAll();
    Pool& p = P();
    p.activeTweens.clear();
    p.activeSequences.clear();
    p.warnedTweens = p.warnedSequences = false;
    p.byOwner = false;
}

}  // namespace Tweens
}  // namespace lumo
