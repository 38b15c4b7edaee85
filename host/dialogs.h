#pragma once
// The configuration, sound and display settings dialogs on the desktop.
//
//   if (DialogStart start = StartDialogToolkit(); !start.started) { report start.error; }
//   ConfigDialogLogic logic(settings, screens);
//   DialogRun run = RunConfigDialog(logic, ownerWindow);
//
// The dialogs only bind widgets to ConfigDialogLogic, SoundDialogLogic and
// DisplayDialogLogic, which decide what every control does to the settings.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/config_dialog_logic.h"
#include "host/display_dialog_logic.h"
#include "host/sound_dialog_logic.h"

namespace tl {

// A dialog's window while it is open; what it holds is toolkit-specific
// (host/gtk/dialog_window.h).
struct DialogWindow;

enum class DialogOutcome { Ok, Cancel };

struct DialogStart {
  bool started = false;
  std::string error;  // why not, e.g. no display could be opened
};

struct DialogRun {
  bool shown = false;
  DialogOutcome outcome = DialogOutcome::Cancel;
  std::string error;  // why the dialog could not be shown
};

// Ways for the rest of the program, and for tests, to take part while a dialog is open.
struct DialogHooks {
  // Called once a dialog is on the screen, laid out and waiting for the user.
  std::function<void(DialogWindow& dialog)> configShown;
  std::function<void(DialogWindow& dialog)> soundShown;
  std::function<void(DialogWindow& dialog)> displayShown;
};

// Brings the toolkit up once per process; later calls give the first result.
DialogStart StartDialogToolkit();

// The configuration dialog, modal. `ownerWindow` is the window number given
// with the configuration switch (an X11 window), 0 for none.
DialogRun RunConfigDialog(ConfigDialogLogic& logic, std::uint64_t ownerWindow, const DialogHooks& hooks = {});

// The sound settings dialog, modal, owned by `owner` when given.
DialogRun RunSoundDialog(SoundDialogLogic& logic, DialogWindow* owner, const DialogHooks& hooks = {});

// The display settings dialog (200 or 201, as `logic` says), modal, owned by
// `owner` when given. OK keeps the changed records, Cancel restores them.
DialogRun RunDisplayDialog(DisplayDialogLogic& logic, DialogWindow* owner, const DialogHooks& hooks = {});

struct MessageBoxRun {
  bool shown = false;
  std::string error;  // why the box could not be shown
};

// A modal message box with the error icon and an OK button, titled `title`,
// owned by the X11 window `ownerWindow` when not 0. `shownHook`, when given,
// is called once the box is on the screen (tests close it from there).
MessageBoxRun ShowErrorBox(std::string_view title, std::string_view text, std::uint64_t ownerWindow,
                           const std::function<void(DialogWindow& box)>& shownHook = {});

}  // namespace tl
