// Viewers that follow the running game: after emulated frames, every visible
// viewer whose "Refresh" box is checked redraws, at most 15 times a second.
#pragma once

// Called once per frame, between frames.
void refreshLiveViewers();
// Forgets when the viewers last redrew (a new run of the program).
void resetLiveRefresh();
