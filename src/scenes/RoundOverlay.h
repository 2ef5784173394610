// Screen furniture of a round that is not part of its state: the pause button
// and menu, the first-play hint and the price beside the block in hand. Built
// into the engine's overlay. And the sound and motion switches, for any canvas.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class Scene;
class SceneObject;
class Button;
}  // namespace engine
class GameMain;

// Into the overlay of the engine that builds this round scene.
void BuildRoundOverlay(engine::Scene& round, GameMain& game);

// A "Sound: On/Off" button that flips the stored sound choice.
engine::Button* BuildSoundSwitch(engine::Scene& scene, engine::SceneObject& parent, engine::Vec2 anchor,
                                 engine::Vec2 position, engine::Vec2 size, float fontSize);

// A thumb-sized switch for a screen corner (100 units square): a speaker
// and "On" or "Off" beside it.
engine::Button* BuildCornerSoundSwitch(engine::Scene& scene, engine::SceneObject& parent, engine::Vec2 anchor,
                                       engine::Vec2 position);

// A "Reduce motion: On/Off" button that flips the stored motion choice.
engine::Button* BuildMotionSwitch(engine::Scene& scene, engine::SceneObject& parent, engine::Vec2 anchor,
                                  engine::Vec2 position, engine::Vec2 size, float fontSize);
