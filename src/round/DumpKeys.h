// Makes the round's state visible in state dumps, by its classes' names.
#pragma once

// Registers the round state's fields (read from the engine being dumped) and
// the lobby's tables with engine::StateRegistry, under "Class.field" keys.
// Repeated calls change nothing.
void RegisterRoundState();
