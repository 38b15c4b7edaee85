#include "host/config_dialog_logic.h"

namespace tl {

ConfigDialogLogic::ConfigDialogLogic(ApplicationSettings& settings, ScreenTables screens, std::string title,
                                     DisplayDialogSetup display)
    : settings_(settings), screens_(screens), title_(std::move(title)), display_(std::move(display)) {}

void ConfigDialogLogic::Initialize() {
  SettingsKey key = CreateSettingsKey(settings_.Store());
  SaveScreenSettings(key, screens_);
  // Not the user's save yet: a settings file that could not be read stays as it is.
  settings_.Store().Save(DamagedFile::Keep);
  selected_ = static_cast<int>(settings_.PicturePosition());
}

void ConfigDialogLogic::SelectPicturePosition(int entry) {
  if (entry >= 0 && static_cast<std::size_t>(entry) < kPicturePositionEntries.size()) selected_ = entry;
}

SettingsSaveResult ConfigDialogLogic::Ok() {
  if (selected_ >= 0) settings_.SetPicturePosition(static_cast<std::uint32_t>(selected_));
  SettingsKey key = CreateSettingsKey(settings_.Store());
  SaveScreenSettings(key, screens_);
  return settings_.Store().Save(DamagedFile::Replace);
}

void ConfigDialogLogic::Cancel() {
  settings_.Store().Reload();
  if (const std::optional<SettingsKey> key = OpenSettingsKey(settings_.Store())) LoadScreenSettings(*key, screens_);
}

Expected<StartedProcess> ConfigDialogLogic::OpenWebsite() {
  return OpenWebAddress(settings_.Store(), MakerWebsiteAddress());
}

}  // namespace tl
