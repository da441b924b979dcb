// [Screens][ResultWords] the title and the line of a result panel for each kind of result.
#include <cmath>

#include <gtest/gtest.h>

#include "game/Records.h"
#include "screens/ResultWords.h"

// Feeds WordsFor a table of shot outcomes and compares the ribbon, title and line it returns with
// the expected texts. The rows cover wins by stars left, misses by distance and kind, and defeats
// by the body part hit. No world or scene is needed, since the outcome passed in is the whole
// input.
TEST(ResultWords, TitleAndLineFollowWhatTheArrowDid) {
    // near is 80 percent of the close-miss limit and so falls inside it; the rows with far expect
    // the plain miss words.
    const float far = 3, near = Records::kCloseMiss * 0.8F;
    // Rows name just the fields that matter; the rest of the ShotOutcome keeps its default values.
    struct Case {
        ShotOutcome shot;
        const char* ribbon;
        const char* title;
        const char* line;
    };
    // A near miss outranks its kind: MissKind::High gives "SO CLOSE!" with near but "TOO HIGH!"
    // with far. For Wall and for near misses passedAbove picks between the over and under lines,
    // while Ground, High and Out with far have one line each. The rows that set no miss kind or
    // body part expect the general words.
    const Case cases[] = {
        {{.kind = ShotKind::Win, .stars = 3},
         "UI/ribbon_perfect",
         "PERFECT!",
         "First arrow, right through the apple!"},
        {{.kind = ShotKind::Win, .stars = 2},
         "UI/ribbon_great",
         "GREAT!",
         "Second arrow. Next time, the first!"},
        {{.kind = ShotKind::Win, .stars = 1},
         "UI/ribbon_nice",
         "NICE!",
         "Got it! Now try it with fewer arrows."},
        {{.kind = ShotKind::Miss, .miss = MissKind::Wall, .nearest = near, .passedAbove = true},
         "UI/ribbon_close",
         "SO CLOSE!",
         "Just over the apple! Aim a hair lower."},
        {{.kind = ShotKind::Miss, .miss = MissKind::High, .nearest = near, .passedAbove = false},
         "UI/ribbon_close",
         "SO CLOSE!",
         "Just under the apple! A hair higher."},
        {{.kind = ShotKind::Miss, .miss = MissKind::Wall, .nearest = far, .passedAbove = true},
         "UI/ribbon_missed",
         "MISSED!",
         "Over the apple. Aim a little lower."},
        {{.kind = ShotKind::Miss, .miss = MissKind::Wall, .nearest = far, .passedAbove = false},
         "UI/ribbon_missed",
         "MISSED!",
         "Under the apple. Aim a little higher."},
        {{.kind = ShotKind::Miss, .miss = MissKind::Ground, .nearest = far},
         "UI/ribbon_short",
         "TOO SHORT!",
         "Into the ground! Aim higher."},
        {{.kind = ShotKind::Miss, .miss = MissKind::High, .nearest = far},
         "UI/ribbon_high",
         "TOO HIGH!",
         "Over the top, out of sight. Aim lower."},
        {{.kind = ShotKind::Miss, .miss = MissKind::Out, .nearest = far},
         "UI/ribbon_missed",
         "MISSED!",
         "The arrow flew out of sight."},
        {{.kind = ShotKind::Miss},
         "UI/ribbon_missed",
         "MISSED!",
         "The apple is still there. Try again!"},
        {{.kind = ShotKind::Defeat, .part = BodyPart::Head},
         "UI/ribbon_ouch",
         "OUCH!",
         "Ouch! Aim for the apple, not the head."},
        {{.kind = ShotKind::Defeat, .part = BodyPart::Chest},
         "UI/ribbon_oof",
         "OOF!",
         "Right in the chest! Aim higher."},
        {{.kind = ShotKind::Defeat, .part = BodyPart::Arm},
         "UI/ribbon_yikes",
         "YIKES!",
         "That was his arm! Aim for the apple."},
        {{.kind = ShotKind::Defeat, .part = BodyPart::Legs},
         "UI/ribbon_yikes",
         "YIKES!",
         "Not the legs! Aim much higher."},
        {{.kind = ShotKind::Defeat}, "UI/ribbon_ouch", "OUCH!", "You hit him! Aim for the apple."},
    };
    for (const Case& c : cases) {
        // Each row has a different line, so the line alone tells which row failed; the
        // expectations do not stop the loop, and one run reports every wrong row.
        SCOPED_TRACE(c.line);
        const ResultWords words = WordsFor(c.shot);
        EXPECT_EQ(words.ribbon, c.ribbon);
        EXPECT_EQ(words.title, c.title);
        EXPECT_EQ(words.line, c.line);
    }
}
