#pragma once
// The game's player character: the motion-matching hero on a database pre-processed at start-up from
// the synthetic locomotion clips, moved by its root motion, drawn as a skeleton. "Horizontal" / "Vertical" (W A
// S D, the arrows or a controller's left stick) steer it relative to the main camera; left Shift
// (a controller's left shoulder) runs. A teleport resets the recorded motion of its goal sources,
// so the next searches do not match a past trajectory that stretches back to the old place.

#include "engine/core/world.h"
#include "game/scenes/game_scenes.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/preprocessed_synthetic_database.h"

namespace ZuvSamples {

class GameCharacterBuilder {
 public:
  GameCharacterBuilder();
  GameCharacterBuilder(const GameCharacterBuilder&) = delete;
  GameCharacterBuilder& operator=(const GameCharacterBuilder&) = delete;

  // The hero in `world` (not tagged; the game scene tags it). Its data and avatar live in this
  // builder, which must outlive the worlds it built into.
  engine::GameObject* Build(engine::World& world);
  // Build as the game scene's builder function; refers to this builder.
  game::CharacterBuilder AsBuilder();

 private:
  PreprocessedSyntheticDatabase m_database;
  AnimatorCharacterFactory m_factory;
};

}  // namespace ZuvSamples
