/*
 * Lays out the Options window and handles its events. The check boxes are a pending copy of three
 * global flags: showFlags fills them at creation, and applyFlags writes them back on OK. The
 * association buttons bypass that and act at once.
 */
#include "app/options_dialog.h"

#include "app/file_association.h"
#include "app/shell.h"
#include "apu/sound_output.h"
#include "input/pads.h"

namespace {

using namespace optionsDialog;

void showFlags(Dialog& dialog) {
  dialog.setChecked(runInBackgroundBox, runInBackground);
  dialog.setChecked(neverHoldOppositeBox, neverHoldOpposite);
  dialog.setChecked(enableSoundBox, soundEnabled);
}

void applyFlags(Dialog& dialog) {
  // Read before the flag is overwritten, since only a change from off to on needs the sound buffer
  // silenced, and that before playing resumes.
  const bool soundWasOn = soundEnabled;
  runInBackground = dialog.checked(runInBackgroundBox);
  neverHoldOpposite = dialog.checked(neverHoldOppositeBox);
  soundEnabled = dialog.checked(enableSoundBox);
  // What the ring held when the sound went off is not played again.
  if (soundEnabled && !soundWasOn) silenceSound();
  setSoundPlaying(soundEnabled);
}

}  // namespace

DialogTemplate optionsTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 124;
  form.caption = "Options";
  form.width = 190;
  form.height = 142;
  // The group boxes have negative ids, which match no case in optionsProc. The four numbers are x,
  // y, width and height.
  form.controls = {
      {-1, groupBox, "Emulation", 7, 4, 176, 56},
      {runInBackgroundBox, checkBox, "Run In Background", 15, 17, 160, 10},
      {neverHoldOppositeBox, checkBox, "Never hold opposite directioins", 15, 31, 160, 10},
      {enableSoundBox, checkBox, "Enable Sound", 15, 45, 160, 10},
      {-2, groupBox, ".nes files", 7, 64, 176, 52},
      {associateButton, button, "Associate .nes files", 15, 77, 160, 14},
      {removeAssociationsButton, button, "Remove .nes Associations", 15, 95, 160, 14},
      {okButton, defaultButton, "OK", 79, 122, 50, 14},
      {cancelButton, button, "Cancel", 133, 122, 50, 14},
  };
  return form;
}

// The check boxes show the flags once, when the window is made; afterwards
// they keep what the user left in them until OK applies it.
void optionsProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::created:
      showFlags(dialog);
      break;
    case DialogEventKind::close:
      // Hiding keeps the window and its boxes, so created doesn't come again at the next show.
      dialog.hide();
      break;
    case DialogEventKind::command:
      switch (event.control) {
        case okButton:
          applyFlags(dialog);
          dialog.hide();
          break;
        case cancelButton:
          dialog.hide();
          break;
        case associateButton:
          // Takes effect without OK, and Cancel doesn't undo it.
          associateNesFiles();
          break;
        case removeAssociationsButton:
          removeNesAssociations();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}
