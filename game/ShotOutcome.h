// What one arrow did, as the arrow saw it: the kind of result, how the miss ended, the body part
// hit and how near the apple the arrow passed. Filled by the arrow before it reports the result,
// read by the play screen for its words and by the records.
#pragma once

#include <limits>

enum class ShotKind { Win, Miss, Defeat };

// How a miss ended: in the wall, in the ground (it fell below the ground line first), high (over
// the top of the view or over the wall and out), or out of the view behind the archer.
enum class MissKind { None, Wall, Ground, High, Out };

enum class BodyPart { None, Head, Chest, Arm, Legs };

struct ShotOutcome {
    ShotKind kind = ShotKind::Miss;
    int stars = 0;  // of a win: 3 for the first shot at the level, 2 for the second, 1 later
    MissKind miss = MissKind::None;
    BodyPart part = BodyPart::None;
    // Closest distance between the arrow's tip and the apple's centre, world units (infinite when
    // it was never measured), and whether the arrow was above the apple there.
    float nearest = std::numeric_limits<float>::infinity();
    bool passedAbove = false;
    // Reported by an arrow in flight (not a plain report without one).
    bool flown = false;
    // The arrow's first result (a winning arrow may go on into the person or out of the view).
    bool first = true;
};
