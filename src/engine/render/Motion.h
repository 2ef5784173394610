// How much the screen may move for this player. Some players feel ill or lose
// track of the game when the view shakes, flashes or slides, so they can ask
// for less: with the system's setting (the browser's reduced-motion wish) or
// the game's own switch. The switch, once used, wins over the system.
//
// Only presentation listens: the rules, their timings and what the game keeps
// are the same either way.
#pragma once

#include <cstdint>

namespace engine::motion {

// The preferences key of the game's switch: "1" reduced, "0" full, absent:
// follow the system.
inline constexpr const char* kPreferenceKey = "reduce_motion";

// Cheap enough for every burst and every clip sample: the stored choice is
// read once and then kept, and the switch and the system's wish update it.
bool Reduced();
// Reads the stored choice again at the next Reduced(), after the preferences
// were reloaded or the data folder changed.
void Forget();
// The game's switch: stored, and from now on it decides.
void SetReduced(bool on);
// The system's wish. A change of it (not the first word) is the player's
// newest choice, so it drops the stored one.
void SetSystemWish(bool reduce);
bool SystemWish();

// Shakes that really started, counted for the page's tests and for tools.
std::uint64_t ShakesStarted();
void CountShake();

// How many of `count` sparks a burst keeps: a quarter (at least one) when
// reduced, all otherwise.
int ParticleCount(int count);

}  // namespace engine::motion
