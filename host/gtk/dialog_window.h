#pragma once
// The GTK side of the dialogs: the window of an open dialog, the names its
// controls carry (tests find them by name), and helpers shared by the dialogs.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/dialogs.h"

namespace tl {

struct DialogWindow {
  GtkWidget* dialog = nullptr;  // a GtkDialog
};

// Widget names of the controls.
inline constexpr const char* kPicturePositionWidget = "picture-position";
inline constexpr const char* kBuiltInShowWidget = "built-in-show";
inline constexpr const char* kFolderShowWidget = "folder-show";
inline constexpr const char* kPictureFolderWidget = "picture-folder";
inline constexpr const char* kSecondsPerPictureWidget = "seconds-per-picture";
inline constexpr const char* kFadeSecondsWidget = "fade-seconds";
inline constexpr const char* kCameraMotionWidget = "camera-motion";
inline constexpr const char* kPictureOrderWidget = "picture-order";
inline constexpr const char* kIncludeSubfoldersWidget = "include-subfolders";
inline constexpr const char* kDisplaySettingsWidget = "display-settings";
inline constexpr const char* kSoundSettingsWidget = "sound-settings";
inline constexpr const char* kWebsiteWidget = "website";
inline constexpr const char* kCreditWidget = "credit";
inline constexpr const char* kVolumeWidget = "volume";
inline constexpr const char* kMuteWidget = "mute";
inline constexpr const char* kDisplayTabsWidget = "display-tabs";
inline constexpr const char* kAdapterNameWidget = "adapter-name";
inline constexpr const char* kRenderingWidget = "rendering";
inline constexpr const char* kHelpWidget = "help";
inline constexpr const char* kDisableHardwareWidget = "disable-hardware";
inline constexpr const char* kMonitorUsageWidget = "monitor-usage";
inline constexpr const char* kShowSaverWidget = "show-saver";
inline constexpr const char* kShowNothingWidget = "show-nothing";
inline constexpr const char* kDisplayModeGroupWidget = "display-mode-group";
inline constexpr const char* kDisplayModeLabelWidget = "display-mode-label";
inline constexpr const char* kDisplayModeWidget = "display-mode";
inline constexpr const char* kDisplayModeNoteWidget = "display-mode-note";
inline constexpr const char* kReverseOrderWidget = "reverse-order";
inline constexpr const char* kOkWidget = "ok";
inline constexpr const char* kCancelWidget = "cancel";

// The widget called `name` inside the dialog, or null.
GtkWidget* FindDialogWidget(const DialogWindow& window, std::string_view name);

namespace gtk_dialogs {

// A new modal dialog with OK and Cancel (OK is the default), transient for `owner` when given.
GtkWidget* NewDialog(std::string_view title, GtkWindow* owner);
// A group box: a frame with `title` holding `child` with some room around it.
GtkWidget* NewGroup(std::string_view title, GtkWidget* child);
// Runs `dialog` until the user closes it; `shown` is called once it is on the
// screen. True for OK. The dialog stays for the caller to destroy.
bool RunModal(GtkWidget* dialog, const std::function<void(DialogWindow&)>& shown);
// A modal message box owned by `owner`, titled with the application's name or `title`.
void ShowMessage(GtkWindow* owner, GtkMessageType type, std::string_view text);
void ShowMessage(GtkWindow* owner, GtkMessageType type, std::string_view title, std::string_view text);
// Makes `dialog` a dialog of the window with the number `ownerWindow` (of
// another program, such as a desktop's screen saver settings). A number that
// names no window leaves the dialog on its own.
void SetForeignOwner(GtkWidget* dialog, std::uint64_t ownerWindow);

// Runs `dialog` (RunModal), applies the user's choice to `logic` (OK saves and
// shows a save that failed; Cancel restores what was stored) and destroys the
// dialog. True for OK.
template <class Logic>
bool RunModalAndApply(GtkWidget* dialog, const std::function<void(DialogWindow&)>& shown, Logic& logic) {
  const bool ok = RunModal(dialog, shown);
  if (ok) {
    const auto saved = logic.Ok();
    if (!saved.ok()) {
      ShowMessage(GTK_WINDOW(dialog), GTK_MESSAGE_ERROR, "The settings could not be saved: " + saved.message);
    }
  } else {
    logic.Cancel();
  }
  gtk_widget_destroy(dialog);
  return ok;
}

}  // namespace gtk_dialogs
}  // namespace tl
