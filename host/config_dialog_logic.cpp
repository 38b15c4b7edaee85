#include "host/config_dialog_logic.h"

#include <algorithm>

namespace tl {

ConfigDialogLogic::ConfigDialogLogic(ApplicationSettings& settings, ScreenTables screens, std::string title,
                                     DisplayDialogSetup display)
    : settings_(settings), screens_(screens), title_(std::move(title)), display_(std::move(display)) {}

void ConfigDialogLogic::Initialize() {
  openedAdapters_.assign(screens_.adapters.begin(), screens_.adapters.end());
  openedReverseOrder_ = screens_.reverseOrder;
  opened_ = true;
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
  if (!opened_) return;
  std::copy(openedAdapters_.begin(), openedAdapters_.end(), screens_.adapters.begin());
  screens_.reverseOrder = openedReverseOrder_;
}

Expected<StartedProcess> ConfigDialogLogic::OpenWebsite() {
  return OpenWebAddress(settings_.Store(), MakerWebsiteAddress());
}

}  // namespace tl
