// The configuration dialog: what to play (the built-in show or a folder's
// photos, with the folder show's settings), picture position, the display and
// sound settings dialogs, the maker's web page, and a few words about Tessaloom.

#include <iostream>
#include <string>

#include "host/dialog_texts.h"
#include "host/gtk/dialog_window.h"

namespace tl {
namespace {

using gtk_dialogs::NewGroup;

constexpr int kCreditWidthInCharacters = 46;

constexpr double kMostSeconds = kMaxPictureSeconds;

struct ConfigContext {
  ConfigDialogLogic* logic;
  const DialogHooks* hooks;
  DialogWindow window;
  GtkWidget* positionList = nullptr;
  GtkWidget* folderSettings = nullptr;  // sensitive only for a folder show
  bool followingShow = false;           // the position list is being set, not chosen
};

FolderShowSettings& Folder(gpointer data) { return static_cast<ConfigContext*>(data)->logic->Choice().folder; }

void OnPicturePositionChanged(GtkComboBox* list, gpointer data) {
  auto* context = static_cast<ConfigContext*>(data);
  if (!context->followingShow) context->logic->SelectPicturePosition(gtk_combo_box_get_active(list));
}

void OnFolderShowToggled(GtkToggleButton* button, gpointer data) {
  auto* context = static_cast<ConfigContext*>(data);
  const bool folderShow = gtk_toggle_button_get_active(button);
  context->logic->SelectFolderShow(folderShow);
  gtk_widget_set_sensitive(context->folderSettings, folderShow);
  // A position nobody chose follows what plays.
  context->followingShow = true;
  gtk_combo_box_set_active(GTK_COMBO_BOX(context->positionList), context->logic->SelectedPicturePosition());
  context->followingShow = false;
}

void OnFolderChosen(GtkFileChooserButton* chooser, gpointer data) {
  gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
  if (folder != nullptr) Folder(data).folder = folder;
  g_free(folder);
}

void OnSecondsChanged(GtkSpinButton* spin, gpointer data) {
  Folder(data).secondsPerPicture = static_cast<std::uint32_t>(gtk_spin_button_get_value_as_int(spin));
}

void OnFadeChanged(GtkSpinButton* spin, gpointer data) {
  Folder(data).fadeSeconds = static_cast<std::uint32_t>(gtk_spin_button_get_value_as_int(spin));
}

void OnCameraMotionToggled(GtkToggleButton* button, gpointer data) {
  Folder(data).cameraMotion = gtk_toggle_button_get_active(button);
}

void OnOrderChanged(GtkComboBox* list, gpointer data) {
  Folder(data).order = gtk_combo_box_get_active(list) == 1 ? PictureOrder::Shuffled : PictureOrder::ByName;
}

void OnSubfoldersToggled(GtkToggleButton* button, gpointer data) {
  Folder(data).includeSubfolders = gtk_toggle_button_get_active(button);
}

void OnDisplaySettings(GtkButton*, gpointer data) {
  auto* context = static_cast<ConfigContext*>(data);
  DisplayDialogLogic display = context->logic->DisplaySettings();
  RunDisplayDialog(display, &context->window, *context->hooks);
}

void OnSoundSettings(GtkButton*, gpointer data) {
  auto* context = static_cast<ConfigContext*>(data);
  SoundDialogLogic sound(context->logic->Settings());
  RunSoundDialog(sound, &context->window, *context->hooks);
}

void ReapBrowser(GPid process, gint, gpointer) { g_spawn_close_pid(process); }

void OnWebsite(GtkButton*, gpointer data) {
  const Expected<StartedProcess> browser = static_cast<ConfigContext*>(data)->logic->OpenWebsite();
  if (browser) {
    g_child_watch_add(browser->processId, ReapBrowser, nullptr);
  } else {
    std::cerr << "tessaloom: the web page could not be opened: " << browser.error() << '\n';
  }
}

GtkWidget* NewButton(std::string_view text, const char* name, GCallback clicked, ConfigContext& context) {
  GtkWidget* button = gtk_button_new_with_mnemonic(GtkMnemonicText(text).c_str());
  gtk_widget_set_name(button, name);
  gtk_widget_set_halign(button, GTK_ALIGN_START);
  g_signal_connect(button, "clicked", clicked, &context);
  return button;
}

GtkWidget* NewLabel(std::string_view text) {
  GtkWidget* label = gtk_label_new(std::string(text).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  return label;
}

GtkWidget* NewSeconds(const char* name, double lowest, std::uint32_t value, GCallback changed, ConfigContext& context) {
  GtkWidget* spin = gtk_spin_button_new_with_range(lowest, kMostSeconds, 1);
  gtk_widget_set_name(spin, name);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
  g_signal_connect(spin, "value-changed", changed, &context);
  return spin;
}

GtkWidget* NewCheck(std::string_view text, const char* name, bool active, GCallback toggled, ConfigContext& context) {
  GtkWidget* check = gtk_check_button_new_with_mnemonic(GtkMnemonicText(text).c_str());
  gtk_widget_set_name(check, name);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), active);
  g_signal_connect(check, "toggled", toggled, &context);
  return check;
}

// The folder show's own settings, in a grid under its choice.
GtkWidget* FolderSettings(ConfigContext& context) {
  const FolderShowSettings& folder = context.logic->Choice().folder;
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_widget_set_margin_start(grid, 24);

  GtkWidget* chooser = gtk_file_chooser_button_new("Choose a Folder of Pictures", GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  gtk_widget_set_name(chooser, kPictureFolderWidget);
  gtk_widget_set_hexpand(chooser, TRUE);
  gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), folder.folder.c_str());
  g_signal_connect(chooser, "file-set", G_CALLBACK(OnFolderChosen), &context);
  gtk_grid_attach(GTK_GRID(grid), chooser, 0, 0, 2, 1);

  gtk_grid_attach(GTK_GRID(grid), NewLabel(kSecondsPerPictureLabel), 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid),
                  NewSeconds(kSecondsPerPictureWidget, 1, folder.secondsPerPicture, G_CALLBACK(OnSecondsChanged), context),
                  1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), NewLabel(kFadeSecondsLabel), 0, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), NewSeconds(kFadeSecondsWidget, 0, folder.fadeSeconds, G_CALLBACK(OnFadeChanged), context),
                  1, 2, 1, 1);

  gtk_grid_attach(GTK_GRID(grid), NewLabel(kPictureOrderLabel), 0, 3, 1, 1);
  GtkWidget* order = gtk_combo_box_text_new();
  gtk_widget_set_name(order, kPictureOrderWidget);
  for (const std::string_view entry : kPictureOrderEntries) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(order), std::string(entry).c_str());
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(order), folder.order == PictureOrder::Shuffled ? 1 : 0);
  g_signal_connect(order, "changed", G_CALLBACK(OnOrderChanged), &context);
  gtk_grid_attach(GTK_GRID(grid), order, 1, 3, 1, 1);

  gtk_grid_attach(GTK_GRID(grid),
                  NewCheck(kCameraMotionCheckBox, kCameraMotionWidget, folder.cameraMotion,
                           G_CALLBACK(OnCameraMotionToggled), context),
                  0, 4, 2, 1);
  gtk_grid_attach(GTK_GRID(grid),
                  NewCheck(kIncludeSubfoldersCheckBox, kIncludeSubfoldersWidget, folder.includeSubfolders,
                           G_CALLBACK(OnSubfoldersToggled), context),
                  0, 5, 2, 1);
  return grid;
}

GtkWidget* ShowSettings(ConfigContext& context) {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* builtIn = gtk_radio_button_new_with_mnemonic(nullptr, GtkMnemonicText(kBuiltInShowChoice).c_str());
  gtk_widget_set_name(builtIn, kBuiltInShowWidget);
  GtkWidget* folder = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(builtIn),
                                                                      GtkMnemonicText(kFolderShowChoice).c_str());
  gtk_widget_set_name(folder, kFolderShowWidget);
  context.folderSettings = FolderSettings(context);
  const bool folderShow = context.logic->Choice().folderShow;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(folderShow ? folder : builtIn), TRUE);
  gtk_widget_set_sensitive(context.folderSettings, folderShow);
  g_signal_connect(folder, "toggled", G_CALLBACK(OnFolderShowToggled), &context);
  gtk_box_pack_start(GTK_BOX(column), builtIn, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), folder, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), context.folderSettings, FALSE, FALSE, 0);
  return NewGroup(kShowGroup, column);
}

GtkWidget* ImageSettings(ConfigContext& context) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* label = gtk_label_new(std::string(kPicturePositionLabel).c_str());
  GtkWidget* list = gtk_combo_box_text_new();
  gtk_widget_set_name(list, kPicturePositionWidget);
  context.positionList = list;
  for (const std::string_view entry : context.logic->PicturePositionEntries()) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(list), std::string(entry).c_str());
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(list), context.logic->SelectedPicturePosition());
  g_signal_connect(list, "changed", G_CALLBACK(OnPicturePositionChanged), &context);
  gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), list, TRUE, TRUE, 0);
  return NewGroup(kImageSettingsGroup, row);
}

GtkWidget* Information(ConfigContext& context) {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  GtkWidget* credit = gtk_label_new(std::string(kCreditText).c_str());
  gtk_widget_set_name(credit, kCreditWidget);
  gtk_label_set_line_wrap(GTK_LABEL(credit), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(credit), kCreditWidthInCharacters);
  gtk_label_set_xalign(GTK_LABEL(credit), 0.0f);
  gtk_box_pack_start(GTK_BOX(column), credit, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), NewButton(kWebsiteButton, kWebsiteWidget, G_CALLBACK(OnWebsite), context), FALSE,
                     FALSE, 0);
  return NewGroup(kInformationGroup, column);
}

}  // namespace

Expected<DialogOutcome> RunConfigDialog(ConfigDialogLogic& logic, std::uint64_t ownerWindow, const DialogHooks& hooks) {
  if (const Expected<void> start = StartDialogToolkit(); !start) return Error{start.error()};

  logic.Initialize();
  GtkWidget* dialog = gtk_dialogs::NewDialog(logic.Title(), nullptr);
  ConfigContext context{&logic, &hooks, {dialog}, nullptr, nullptr, false};

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* position = ImageSettings(context);  // before the show's choice, which updates it
  gtk_box_pack_start(GTK_BOX(content), ShowSettings(context), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), position, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content),
                     NewGroup(kDisplaySettingsGroup, NewButton(kDisplaySettingsButton, kDisplaySettingsWidget,
                                                               G_CALLBACK(OnDisplaySettings), context)),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content),
                     NewGroup(kSoundSettingsGroup, NewButton(kSoundSettingsButton, kSoundSettingsWidget,
                                                             G_CALLBACK(OnSoundSettings), context)),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), Information(context), FALSE, FALSE, 0);
  gtk_dialogs::SetForeignOwner(dialog, ownerWindow);

  const bool ok = gtk_dialogs::RunModalAndApply(dialog, hooks.configShown, logic);
  return ok ? DialogOutcome::Ok : DialogOutcome::Cancel;
}

}  // namespace tl
