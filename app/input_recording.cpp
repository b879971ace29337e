#include "app/input_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "app/shell.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/bus.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/output_file.h"
#include "core/timing_model.h"
#include "input/fm2_file.h"
#include "input/movie_player.h"
#include "input/pad_script.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "ppu/video_output.h"

namespace {

enum class RecordingFormat { padScript, fm2 };

struct Recording {
  std::unique_ptr<OutputFile> file;
  std::string path;
  RecordingFormat format = RecordingFormat::padScript;
  PadMovie movie;                        // every frame recorded so far
  uint8_t pendingCommands = 0;           // resets made since the last frame
  Fm2Facts facts;                        // what an FM2 file says of the image
  std::map<std::string, size_t> states;  // saved during the recording: file, frames then
};

Recording recording;

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void closeRecording() {
  if (!recording.file) return;
  recording.file->commit();
  recording = Recording{};
  showRecordingInMenu();
}

void reportWriteFailure() {
  const std::string problem =
      recording.file->problem().empty() ? std::strerror(errno) : recording.file->problem();
  const std::string path = recording.path;
  closeRecording();
  reportError("Couldn't write the input recording \"" + path + "\": " + problem +
              ". The recording has stopped.");
}

// Every line reaches the file at once, so a crash loses nothing recorded.
bool writeLine(const std::string& line) {
  if (recording.file->write(line.data(), line.size()) && std::fflush(recording.file->file()) == 0)
    return true;
  reportWriteFailure();
  return false;
}

// A recording into a file may be written again from its start; one into a
// pipe or a device goes only forward.
bool rewritable() { return std::fseek(recording.file->file(), 0, SEEK_CUR) == 0; }

std::string padLine(size_t frame, int pad, uint8_t held) {
  return std::to_string(frame) + " " + std::to_string(pad + 1) + " " +
         padScriptButtons(static_cast<uint16_t>(~held & 0xFF)) + "\n";
}

std::string headerText() {
  if (recording.format == RecordingFormat::fm2) {
    PadMovie header = recording.movie;
    header.frames.clear();
    return fm2Text(header, recording.facts);
  }
  return "# Orvandine input recording of " + imageFileName(imagePath) + ", from a hard reset\n" +
         (recording.movie.exactTiming ? "# timing exact\n" : "");
}

// What frame `index` adds to the file: an FM2 line, or the pad script's
// lines for the pads that changed (both at the first frame).
std::string frameText(size_t index) {
  const std::vector<MovieFrame>& frames = recording.movie.frames;
  if (recording.format == RecordingFormat::fm2) return fm2FrameLine(frames[index]);
  std::string text;
  if (frames[index].commands & movieSoftReset) text += std::to_string(index) + " reset\n";
  for (int pad = 0; pad < 2; ++pad)
    if (index == 0 || frames[index].held[pad] != frames[index - 1].held[pad])
      text += padLine(index, pad, frames[index].held[pad]);
  return text;
}

// A pad script's last lines.
std::string endText(uint32_t crc) {
  std::string text;
  if (recording.movie.rerecords > 0)
    text += "# rerecords " + std::to_string(recording.movie.rerecords) + "\n";
  char line[64];
  std::snprintf(line, sizeof line, "# frames %zu crc %08X\n", recording.movie.frames.size(), crc);
  return text + line;
}

// The whole file anew, in place: its header changed, or frames were taken back.
bool rewriteFile() {
  std::string text = recording.format == RecordingFormat::fm2
                         ? fm2Text(recording.movie, recording.facts)
                         : headerText();
  if (recording.format == RecordingFormat::padScript)
    for (size_t i = 0; i < recording.movie.frames.size(); ++i) text += frameText(i);
  std::FILE* file = recording.file->file();
  if (std::fseek(file, 0, SEEK_SET) != 0 || !recording.file->write(text.data(), text.size()) ||
      std::fflush(file) != 0 || ftruncate(fileno(file), static_cast<off_t>(text.size())) != 0) {
    reportWriteFailure();
    return false;
  }
  return true;
}

Fm2Facts imageFacts() {
  std::string name = imageFileName(imagePath);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return Fm2Facts{name, loadedImageChecksum(), newFm2Guid()};
}

}  // namespace

std::string padScriptButtons(uint16_t padBits) {
  std::string text;
  for (int bit = 0; bit < 8; ++bit) {
    if (padBits & (1u << bit)) continue;
    if (!text.empty()) text += ' ';
    text += padButtonNames[bit];
  }
  return text.empty() ? "-" : text;
}

bool recordingInput() { return recording.file != nullptr; }

void recordInputCommand() {
  if (!machine.imageLoaded) {
    reportError("No image loaded (Record Input)");
    return;
  }
  if (recordingInput()) {
    reportError("Input is already being recorded into \"" + recording.path +
                "\". Stop Recording first.");
    return;
  }
  std::string path;
  if (!platform().askSavePath(mainWindow(), path,
                              {FileFilter{"Pad script", "*.txt"}, FileFilter{"FM2 movie", "*.fm2"}},
                              "txt"))
    return;
  auto file = std::make_unique<OutputFile>(path, OutputFile::inPlace);
  if (!file->isOpen()) {
    reportError("Couldn't create the input recording \"" + path + "\": " + file->problem());
    return;
  }
  // What was typed into the file dialog reached the key state too, as taps:
  // the first poll reads them away, the second gives the keys really held.
  pollPads();
  pollPads();
  stopMoviePlayback();
  recording.file = std::move(file);
  recording.path = path;
  recording.format = endsWith(path, ".fm2") ? RecordingFormat::fm2 : RecordingFormat::padScript;
  recording.movie.pal = tvSystem() == tvPal;
  // The runner replays a recording in the model it was made in; none named is classic.
  if (exactTiming()) recording.movie.exactTiming = true;
  recording.facts = imageFacts();
  showRecordingInMenu();
  if (!writeLine(headerText())) return;
  hardReset();
}

void recordFrame() {
  if (!recordingInput()) return;
  MovieFrame frame;
  for (int pad = 0; pad < 2; ++pad)
    frame.held[pad] = static_cast<uint8_t>(~padBitsOfLastFrame(pad) & 0xFF);
  frame.commands = recording.pendingCommands;
  recording.pendingCommands = 0;
  recording.movie.frames.push_back(frame);
  writeLine(frameText(recording.movie.frames.size() - 1));
}

void stopRecordingCommand() {
  if (!recordingInput()) return;
  const uint32_t crc = pictureCrc(shownPicture());
  recording.movie.lastPictureCrc = crc;
  // An FM2 movie's header gains the last picture; a pipe has had its lines.
  const bool written = recording.format != RecordingFormat::fm2 ? writeLine(endText(crc))
                       : rewritable()                           ? rewriteFile()
                                                                : true;
  if (written) closeRecording();
}

bool refusedWhileRecording(const std::string& command) {
  if (!recordingInput()) return false;
  reportError(command + " is off while input is being recorded: the recording would no longer " +
              "match the game. Stop Recording first.");
  return true;
}

bool resetWhileRecording(uint8_t command, const std::string& name) {
  if (!recordingInput()) return true;
  // A pad script knows the Reset button ("FRAME reset"), not the power switch.
  if (recording.format != RecordingFormat::fm2 && command != movieSoftReset)
    return !refusedWhileRecording(name);
  recording.pendingCommands |= command;
  return true;
}

void stateSavedWhileRecording(const std::string& statePath) {
  if (recordingInput()) recording.states[statePath] = recording.movie.frames.size();
}

bool stateMayLoadWhileRecording(const std::string& statePath, int slot) {
  if (!recordingInput()) return true;
  if (recording.states.count(statePath) && !rewritable()) {
    reportError("Load State is off while input is being recorded into \"" + recording.path +
                "\": it is no file whose frames can be taken back. Stop Recording first.");
    return false;
  }
  if (recording.states.count(statePath)) return true;
  reportError(
      "Load State is off while input is being recorded for states saved before it: the "
      "state in slot " +
      std::to_string(slot) +
      " was not saved during this recording, so the recording would no longer match the "
      "game. Save a state while recording, or Stop Recording first.");
  return false;
}

void stateLoadedWhileRecording(const std::string& statePath) {
  stopMoviePlayback();
  const auto found = recording.states.find(statePath);
  if (!recordingInput() || found == recording.states.end()) return;
  const size_t frame = found->second;
  recording.movie.frames.resize(frame);
  recording.movie.rerecords += 1;
  recording.pendingCommands = 0;
  // States of the frames taken back belong to a run the recording no longer holds.
  for (auto state = recording.states.begin(); state != recording.states.end();)
    state = state->second > frame ? recording.states.erase(state) : std::next(state);
  if (rewriteFile())
    showNotice("Recording back at frame " + std::to_string(frame) + ", rerecord " +
               std::to_string(recording.movie.rerecords));
}

void resetInputRecording() { closeRecording(); }

// The check mark on "Record Input..." says a recording runs; "Stop Recording"
// can be chosen only then.
void showRecordingInMenu() {
  platform().checkMenuItem(cmdRecordInput, recordingInput());
  platform().enableMenuItem(cmdStopRecording, recordingInput());
}
