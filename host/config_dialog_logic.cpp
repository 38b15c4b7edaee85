/*
 * Initialize copies the screen records and reads what was stored, the Select methods and Choice
 * change only the object's own copies, and nothing reaches the store until Ok writes them and
 * saves.
 */
#include "host/config_dialog_logic.h"

#include <algorithm>

#include "host/pictures_folder.h"

namespace tl {

ConfigDialogLogic::ConfigDialogLogic(ApplicationSettings& settings, ScreenTables screens, std::string title,
                                     DisplayDialogSetup display)
    : settings_(settings), screens_(screens), title_(std::move(title)), display_(std::move(display)) {}

void ConfigDialogLogic::Initialize() {
  // Cancel copies these back over screens_ element by element, so the adapter count must stay the
  // same while the dialog is open.
  openedAdapters_.assign(screens_.adapters.begin(), screens_.adapters.end());
  openedReverseOrder_ = screens_.reverseOrder;
  opened_ = true;
  choice_ = settings_.ReadShowChoice(DefaultPicturesFolder);
  positionChosen_ = settings_.PicturePositionChosen();
  selected_ = static_cast<int>(settings_.PicturePositionFor(choice_.folderShow));
}

void ConfigDialogLogic::SelectPicturePosition(int entry) {
  if (entry < 0 || static_cast<std::size_t>(entry) >= kPicturePositionEntries.size()) return;
  // Picking the entry already selected is not a choice, so a folder show that opened on Fit keeps
  // following SelectFolderShow.
  if (entry != selected_) positionChosen_ = true;
  selected_ = entry;
}

void ConfigDialogLogic::SelectFolderShow(bool folderShow) {
  choice_.folderShow = folderShow;
  // For example, switching to the folder show with no choice moves the selection from Fill (2) to
  // Fit (1).
  if (!positionChosen_) selected_ = static_cast<int>(folderShow ? kPictureFit : kDefaultPicPos);
}

SettingsSaveResult ConfigDialogLogic::Ok() {
  // selected_ is -1 only when Initialize has not run.
  if (selected_ >= 0 && positionChosen_) settings_.SetPicturePosition(static_cast<std::uint32_t>(selected_));
  if (opened_) settings_.WriteShowChoice(choice_);
  // Created rather than opened, since the key may not exist yet on a first save.
  SettingsKey key = CreateSettingsKey(settings_.Store());
  SaveScreenSettings(key, screens_);
  return settings_.Store().Save(DamagedFile::Replace);
}

void ConfigDialogLogic::Cancel() {
  // Without Initialize nothing was noted to put back.
  if (!opened_) return;
  std::copy(openedAdapters_.begin(), openedAdapters_.end(), screens_.adapters.begin());
  screens_.reverseOrder = openedReverseOrder_;
}

Expected<StartedProcess> ConfigDialogLogic::OpenWebsite() {
  return OpenWebAddress(settings_.Store(), MakerWebsiteAddress());
}

}  // namespace tl
