#pragma once
#include <functional>

#include "engine/core/Vec3.h"
#include "engine/tween/Tween.h"
#include "shared/Vec2.h"

namespace lumo {

class CanvasGroup;
class Graphic;
class Node;

// The tween facility: a pool of tweens and sequences updated once per frame by a driver object
// "[Tweens]" (created with the first tween). Targets are objects: a tween on a node is killed
// when the node is destroyed (a small link component on the node sees to it), and Kill/KillTree
// stop them by target. Property tweens read their start value when they start (after their
// delay). Capacity is reserved up front (Reserve; 400 tweens and 100 sequences by default); a
// warm pool allocates nothing per frame, and going past the reserve grows it with a log line.
// Stopped by the root's lifetime; tests start clean through the same Stop().
namespace Tweens {

// Local scale (x and y; z is kept).
Tween Scale(Node* target, Vec3 to, float seconds);
Tween ScaleX(Node* target, float to, float seconds);
Tween ScaleY(Node* target, float to, float seconds);
// Anchored position of the target's RectTransform (local position for a plain node).
Tween Move(Node* target, Vec2 to, float seconds);
Tween MoveX(Node* target, float to, float seconds);
Tween MoveY(Node* target, float to, float seconds);
// Group opacity, or a graphic's colour alpha.
Tween Fade(CanvasGroup* group, float to, float seconds);
Tween Fade(Graphic* graphic, float to, float seconds);
// A value from `from` to `to` handed to onValue every update; target (optional) ties its life.
Tween Float(Node* target, float from, float to, float seconds, std::function<void(float)> onValue);
// Runs f after the delay (or in a sequence, at its place).
Tween Callback(Node* target, std::function<void()> f);
Sequence NewSequence(Node* target = nullptr);

// Stops every tween and sequence on target (complete: they jump to their end first).
int Kill(const Node* target, bool complete = false);
// The same for target and every object under it, active or not.
int KillTree(const Node* root, bool complete = false);
int KillAll();

// Advances every tween: scaled ones by dt, unscaled ones by unscaledDt. The driver object
// "[Tweens]" calls it once a frame, or the owner that took the stepping over.
void Update(float dt, float unscaledDt);
// An owner that runs its frame in a fixed order calls Update itself at its place: then no driver
// object steps the tweens (one that exists goes). Stop hands the stepping back to the driver.
void SetSteppedByOwner(bool byOwner);

void Reserve(int tweens, int sequences);
int ActiveTweens();
int ActiveSequences();
int TweenCapacity();
int SequenceCapacity();
// Kills every tween and sequence and forgets the pools.
void Stop();

}  // namespace Tweens
}  // namespace lumo
