#pragma once
// The configuration, sound and display settings dialogs on the desktop.
//
//   if (Expected<void> start = StartDialogToolkit(); !start) { report start.error(); }
//   ConfigDialogLogic logic(settings, screens);
//   Expected<DialogOutcome> run = RunConfigDialog(logic, ownerWindow);
//
// The dialogs only bind widgets to ConfigDialogLogic, SoundDialogLogic and
// DisplayDialogLogic, which decide what every control does to the settings.

#include <cstdint>
#include <functional>
#include <string_view>

#include "host/config_dialog_logic.h"
#include "host/display_dialog_logic.h"
#include "host/sound_dialog_logic.h"
#include "platform/base/expected.h"

namespace tl {

// A dialog's window while it is open; what it holds is toolkit-specific
// (host/gtk/dialog_window.h).
struct DialogWindow;

// How the user closed a dialog that was shown. A dialog that could not be
// shown gives an error instead (e.g. no display could be opened).
enum class DialogOutcome { Ok, Cancel };

// Ways for the rest of the program, and for tests, to take part while a dialog is open.
struct DialogHooks {
  // Called once a dialog is on the screen, laid out and waiting for the user.
  std::function<void(DialogWindow& dialog)> configShown;
  std::function<void(DialogWindow& dialog)> soundShown;
  std::function<void(DialogWindow& dialog)> displayShown;
};

// Brings the toolkit up once per process; later calls give the first result.
Expected<void> StartDialogToolkit();

// The configuration dialog, modal. `ownerWindow` is the window number given
// with the configuration switch (an X11 window), 0 for none.
Expected<DialogOutcome> RunConfigDialog(ConfigDialogLogic& logic, std::uint64_t ownerWindow,
                                        const DialogHooks& hooks = {});

// The sound settings dialog, modal, owned by `owner` when given.
Expected<DialogOutcome> RunSoundDialog(SoundDialogLogic& logic, DialogWindow* owner, const DialogHooks& hooks = {});

// The display settings dialog (200 or 201, as `logic` says), modal, owned by
// `owner` when given. OK keeps the changed records, Cancel restores them.
Expected<DialogOutcome> RunDisplayDialog(DisplayDialogLogic& logic, DialogWindow* owner, const DialogHooks& hooks = {});

// A modal message box with the error icon and an OK button, titled `title`,
// owned by the X11 window `ownerWindow` when not 0. `shownHook`, when given,
// is called once the box is on the screen (tests close it from there). An
// error says why the box could not be shown.
Expected<void> ShowErrorBox(std::string_view title, std::string_view text, std::uint64_t ownerWindow,
                            const std::function<void(DialogWindow& box)>& shownHook = {});

}  // namespace tl
