// Recording the two pads, as a pad script that orvandine-run replays (a line
// "FRAME PAD BUTTON..." for every change of a pad, and at the end a comment
// "# frames N crc XXXXXXXX": the frames run and the CRC of the last one's
// picture, which the runner checks) or, for a file named *.fm2, as an FM2
// movie, which also holds the resets made while recording. Loading a state
// saved during the recording takes the recording back to that state's frame
// and counts a rerecord.
// A recording made with exact timing says so ("# timing exact" after the
// first line of a pad script, a comment line of an FM2 movie).
#pragma once

#include <cstdint>
#include <string>

bool recordingInput();
// "Record Input...": asks for the file, makes a hard reset, and records from
// the next frame on.
void recordInputCommand();
// "Stop Recording" (also when the program closes or another image comes):
// writes the last line and closes the file.
void stopRecordingCommand();
// Once per frame from the message pump: the pads the frame that just ended read.
void recordFrame();
// While recording, a command that would change the run behind the pads'
// back is refused with a message naming it; true when refused.
bool refusedWhileRecording(const std::string& command);
// A reset (MovieCommand) while recording: the recording keeps it for the
// next frame, except a power-on in a pad script, which has no line for it and
// is refused. True when the reset may be made.
bool resetWhileRecording(uint8_t command, const std::string& name);
// A state saved while recording is remembered with the frame it was taken at.
void stateSavedWhileRecording(const std::string& statePath);
// Before Load State: a state saved during this recording may be loaded; any
// other is refused with a message while recording. True when it may load.
bool stateMayLoadWhileRecording(const std::string& statePath, int slot);
// After a state loaded: the recording goes back to the state's frame and
// counts a rerecord; a movie that played stops.
void stateLoadedWhileRecording(const std::string& statePath);
void resetInputRecording();
void showRecordingInMenu();

// The buttons held in a pad word (bit set = released) as the pad script writes them.
std::string padScriptButtons(uint16_t padBits);
