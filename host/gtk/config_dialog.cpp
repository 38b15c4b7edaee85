// The configuration dialog: picture position, the display and sound settings
// dialogs, the maker's web page, and a few words about Tessaloom.

#include <iostream>
#include <string>

#include "host/dialog_texts.h"
#include "host/gtk/dialog_window.h"

namespace tl {
namespace {

using gtk_dialogs::NewGroup;

constexpr int kCreditWidthInCharacters = 46;

struct ConfigContext {
  ConfigDialogLogic* logic;
  const DialogHooks* hooks;
  DialogWindow window;
};

void OnPicturePositionChanged(GtkComboBox* list, gpointer data) {
  static_cast<ConfigContext*>(data)->logic->SelectPicturePosition(gtk_combo_box_get_active(list));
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

GtkWidget* ImageSettings(ConfigContext& context) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* label = gtk_label_new(std::string(kPicturePositionLabel).c_str());
  GtkWidget* list = gtk_combo_box_text_new();
  gtk_widget_set_name(list, kPicturePositionWidget);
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
  ConfigContext context{&logic, &hooks, {dialog}};

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_box_pack_start(GTK_BOX(content), ImageSettings(context), FALSE, FALSE, 0);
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
