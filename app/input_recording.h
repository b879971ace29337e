// Recording the two pads as a pad script that orvandine-run replays: a line
// "FRAME PAD BUTTON..." for every change of a pad, and at the end a comment
// "# frames N crc XXXXXXXX": the frames run and the CRC of the last one's
// picture, which the runner checks. A recording made with exact timing says
// so in a line "# timing exact" after the first.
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
void resetInputRecording();

// The buttons held in a pad word (bit set = released) as the pad script writes them.
std::string padScriptButtons(uint16_t padBits);
