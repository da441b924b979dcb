/*
 * Turns the outcome of a shot into a ribbon picture, a title and a line of advice. WordsFor picks
 * the helper by the kind of shot, and the helper tests the details. Each helper ends in a general
 * text, so a detail without words of its own still fills the panel.
 */
#include "screens/ResultWords.h"

#include "game/Records.h"

namespace {

ResultWords Win(const ShotOutcome& shot) {
    // Three stars or more get the top words and exactly two the middle ones; any other count, zero
    // included, gets the last.
    if (shot.stars >= 3)
        return {"UI/ribbon_perfect", "PERFECT!", "First arrow, right through the apple!"};
    if (shot.stars == 2)
        return {"UI/ribbon_great", "GREAT!", "Second arrow. Next time, the first!"};
    return {"UI/ribbon_nice", "NICE!", "Got it! Now try it with fewer arrows."};
}

ResultWords Miss(const ShotOutcome& shot) {
    // Tested before the kind of miss, so an arrow that passed close and then struck the ground
    // reads SO CLOSE!, not TOO SHORT!. A distance equal to kCloseMiss is no longer close.
    if (shot.nearest < Records::kCloseMiss)
        return {"UI/ribbon_close", "SO CLOSE!",
                shot.passedAbove ? "Just over the apple! Aim a hair lower."
                                 : "Just under the apple! A hair higher."};
    switch (shot.miss) {
        case MissKind::Ground:
            return {"UI/ribbon_short", "TOO SHORT!", "Into the ground! Aim higher."};
        case MissKind::High:
            return {"UI/ribbon_high", "TOO HIGH!", "Over the top, out of sight. Aim lower."};
        case MissKind::Out:
            return {"UI/ribbon_missed", "MISSED!", "The arrow flew out of sight."};
        case MissKind::Wall:
            return {"UI/ribbon_missed", "MISSED!",
                    shot.passedAbove ? "Over the apple. Aim a little lower."
                                     : "Under the apple. Aim a little higher."};
        // Named instead of a default label, so compilers can warn when a new MissKind has no case.
        case MissKind::None:
            break;
    }
    return {"UI/ribbon_missed", "MISSED!", "The apple is still there. Try again!"};
}

ResultWords Defeat(const ShotOutcome& shot) {
    switch (shot.part) {
        case BodyPart::Head:
            return {"UI/ribbon_ouch", "OUCH!", "Ouch! Aim for the apple, not the head."};
        case BodyPart::Chest:
            return {"UI/ribbon_oof", "OOF!", "Right in the chest! Aim higher."};
        case BodyPart::Arm:
            return {"UI/ribbon_yikes", "YIKES!", "That was his arm! Aim for the apple."};
        case BodyPart::Legs:
            return {"UI/ribbon_yikes", "YIKES!", "Not the legs! Aim much higher."};
        case BodyPart::None:
            break;
    }
    return {"UI/ribbon_ouch", "OUCH!", "You hit him! Aim for the apple."};
}

}  // namespace

ResultWords WordsFor(const ShotOutcome& shot) {
    switch (shot.kind) {
        case ShotKind::Win:
            return Win(shot);
        case ShotKind::Miss:
            return Miss(shot);
        case ShotKind::Defeat:
            return Defeat(shot);
    }
    // Reached only by a kind that has no case above.
    return Miss(shot);
}
