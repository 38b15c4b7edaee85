#pragma once
// What the configuration dialog does to the settings, without its widgets.
//
// On opening it notes the screen records as the host read them at start-up,
// reads what to play (the built-in show or a folder's photos, with the folder
// show's settings) and selects the picture position: the stored one, else the
// default of what plays (Fill, or Fit for a folder); it writes nothing. OK also
// writes what to play, and the picture position only once the user has chosen
// one (it was stored, or changed here), so that a folder show stays Fit. OK keeps the selected
// picture position, writes the screen settings (the display settings dialog
// may have changed the records) and saves; Cancel puts the records back as they
// were at opening, undoing what the display settings dialog changed, and
// writes nothing either (a save would rewrite the user's file in our own form).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/app_settings.h"
#include "host/dialog_texts.h"
#include "host/display_dialog_logic.h"
#include "host/screen_settings.h"
#include "host/web_address.h"

namespace tl {

class ConfigDialogLogic {
 public:
  ConfigDialogLogic(ApplicationSettings& settings, ScreenTables screens,
                    std::string title = std::string(kApplicationTitle), DisplayDialogSetup display = {});

  void Initialize();

  // The settings the sound settings dialog, opened from this one, works on.
  ApplicationSettings& Settings() { return settings_; }
  const std::string& Title() const { return title_; }
  // The display settings dialog, opened from this one, over the same records.
  DisplayDialogLogic DisplaySettings() const { return DisplayDialogLogic(screens_, display_); }
  std::span<const std::string_view> PicturePositionEntries() const { return kPicturePositionEntries; }
  int SelectedPicturePosition() const { return selected_; }
  // An entry outside the list changes nothing.
  void SelectPicturePosition(int entry);

  // What to play, as the dialog shows it; its controls change it in place.
  ShowChoice& Choice() { return choice_; }
  // Switches between the built-in show and the folder; a position the user has
  // not chosen follows (Fill or Fit).
  void SelectFolderShow(bool folderShow);

  // The user's save: replaces even a settings file that could not be read.
  SettingsSaveResult Ok();
  void Cancel();

  // Opens the maker's web page: the browser process, or why none was created.
  Expected<StartedProcess> OpenWebsite();

 private:
  ApplicationSettings& settings_;
  ScreenTables screens_;
  std::string title_;
  DisplayDialogSetup display_;
  int selected_ = -1;
  ShowChoice choice_;
  bool positionChosen_ = false;
  // The records at opening, for Cancel.
  std::vector<AdapterRecord> openedAdapters_;
  std::uint32_t openedReverseOrder_ = 0;
  bool opened_ = false;
};

}  // namespace tl
