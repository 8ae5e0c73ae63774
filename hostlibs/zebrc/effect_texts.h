/* The effect's texts as the host's resource library holds them: string
   resources 61 (name), 62 (group name) and 63 (description). Shared by the
   resource scripts and the native resource module, so the two cannot drift.
   Plain macros only, because the resource compiler reads this file too. */
#ifndef REVEAL_HOSTLIBS_EFFECT_TEXTS_H
#define REVEAL_HOSTLIBS_EFFECT_TEXTS_H

#define REVEAL_STRING_EFFECT_NAME 61
#define REVEAL_STRING_GROUP_NAME  62
#define REVEAL_STRING_DESCRIPTION 63

/* What the host shows: within 19, 24 and 128 characters. */
#define REVEAL_TEXT_EFFECT_NAME "Reveal"
#define REVEAL_TEXT_GROUP_NAME  "Shape transitions"
#define REVEAL_TEXT_DESCRIPTION \
    "Opens a wobbly shape around a chosen centre and lets the incoming clip show through it as the shape grows."

/* The test variant's texts, each longer than its field: the description has
   exactly 200 characters. */
#define REVEAL_LONG_TEXT_EFFECT_NAME "Reveal, with a name too long to fit"
#define REVEAL_LONG_TEXT_GROUP_NAME  "Shape transitions with a group name too long"
#define REVEAL_LONG_TEXT_DESCRIPTION \
    "This deliberately overlong description stands in for a resource library whose texts exceed the room of the descriptor; the plug-in cuts it to one hundred and twenty-eight characters, and then it ends."

#ifndef RC_INVOKED
static_assert(sizeof(REVEAL_TEXT_EFFECT_NAME) - 1 <= 19, "effect name fits its field");
static_assert(sizeof(REVEAL_TEXT_GROUP_NAME) - 1 <= 24, "group name fits its field");
static_assert(sizeof(REVEAL_TEXT_DESCRIPTION) - 1 <= 128, "description fits its field");
static_assert(sizeof(REVEAL_LONG_TEXT_EFFECT_NAME) - 1 > 19, "long name overflows its field");
static_assert(sizeof(REVEAL_LONG_TEXT_GROUP_NAME) - 1 > 24, "long group name overflows its field");
static_assert(sizeof(REVEAL_LONG_TEXT_DESCRIPTION) - 1 == 200, "long description has 200 characters");
#endif

#endif
