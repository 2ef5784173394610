// Makes the round's class-wide fields visible in state dumps.
#pragma once

// Registers GameMain's, UiController's and BaseController's class-wide
// fields with engine::StateRegistry. Repeated calls change nothing.
void RegisterRoundState();
