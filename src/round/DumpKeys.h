// Makes the round's class-wide fields visible in state dumps.
#pragma once

// Registers the class-wide fields of the round's and the lobby's classes
// with engine::StateRegistry. Repeated calls change nothing.
void RegisterRoundState();
