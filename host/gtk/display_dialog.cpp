// The display settings dialog: per monitor, the adapter and what it can
// render, hardware rendering on or off, whether the saver shows there, and the
// full-screen display mode; with several monitors one tab each and the
// reverse-order option.
//
// The tabs share one set of controls, moved into the page shown, as the
// controls of a tab control lie over whichever tab is selected.

#include <string>

#include "host/dialog_texts.h"
#include "host/gtk/dialog_window.h"

namespace tl {
namespace {

using gtk_dialogs::NewGroup;

constexpr int kTextWidthInCharacters = 44;  // where the rendering text and the note wrap
constexpr int kRowSpacing = 6;
constexpr int kColumnSpacing = 12;

struct DisplayContext {
  DisplayDialogLogic* logic = nullptr;
  DialogWindow window;
  GtkWidget* controls = nullptr;  // everything that belongs to the monitor shown
  GtkWidget* adapterName = nullptr;
  GtkWidget* rendering = nullptr;
  GtkWidget* disableHardware = nullptr;
  GtkWidget* usageGroup = nullptr;  // dialog 201 only, like the two radios
  GtkWidget* showSaver = nullptr;
  GtkWidget* showNothing = nullptr;
  GtkWidget* modeGroup = nullptr;
  GtkWidget* modeLabel = nullptr;
  GtkWidget* modeList = nullptr;
  GtkWidget* modeNote = nullptr;
  GtkWidget* reverseOrder = nullptr;  // dialog 201 only
  bool updating = false;              // set while the controls are being filled: their signals are not the user's
};

// Shows what the logic says the controls hold.
void ShowControls(DisplayContext& context) {
  const DisplayControls& shown = context.logic->Controls();
  context.updating = true;
  gtk_label_set_text(GTK_LABEL(context.adapterName), shown.adapterName.c_str());
  gtk_label_set_text(GTK_LABEL(context.rendering), shown.renderingText.c_str());
  gtk_widget_set_sensitive(context.disableHardware, shown.disableHardware.enabled);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(context.disableHardware), shown.disableHardware.checked);
  if (context.usageGroup != nullptr) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(shown.showNothing ? context.showNothing : context.showSaver), TRUE);
    for (GtkWidget* usage : {context.usageGroup, context.showSaver, context.showNothing}) {
      gtk_widget_set_sensitive(usage, shown.usageEnabled);
    }
  }
  for (GtkWidget* mode : {context.modeGroup, context.modeLabel, context.modeList, context.modeNote}) {
    gtk_widget_set_sensitive(mode, shown.modeControlsEnabled);
  }
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(context.modeList));
  for (const DisplayModeEntry& entry : shown.modes) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(context.modeList), entry.text.c_str());
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(context.modeList), shown.selectedMode);
  if (context.reverseOrder != nullptr) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(context.reverseOrder), shown.reverseOrder);
  }
  context.updating = false;
}

void OnTabChanged(GtkNotebook*, GtkWidget* page, guint pageNumber, gpointer data) {
  auto* context = static_cast<DisplayContext*>(data);
  if (context->updating) return;
  GtkWidget* from = gtk_widget_get_parent(context->controls);
  if (from != page) {
    g_object_ref(context->controls);
    gtk_container_remove(GTK_CONTAINER(from), context->controls);
    gtk_box_pack_start(GTK_BOX(page), context->controls, TRUE, TRUE, 0);
    g_object_unref(context->controls);
  }
  context->logic->SelectTab(pageNumber);
  ShowControls(*context);
}

void OnHelp(GtkButton*, gpointer data) {
  auto* context = static_cast<DisplayContext*>(data);
  const DisplayHelpMessage help = context->logic->Help();
  gtk_dialogs::ShowMessage(GTK_WINDOW(context->window.dialog), GTK_MESSAGE_INFO, help.title, help.text);
}

void OnDisableHardwareToggled(GtkToggleButton* box, gpointer data) {
  auto* context = static_cast<DisplayContext*>(data);
  if (context->updating) return;
  context->logic->SetDisableHardware(gtk_toggle_button_get_active(box) != FALSE);
  ShowControls(*context);
}

// Either radio turning on turns the other off, so one of them tells the choice.
void OnShowNothingToggled(GtkToggleButton* radio, gpointer data) {
  auto* context = static_cast<DisplayContext*>(data);
  if (context->updating) return;
  context->logic->ChooseShowNothing(gtk_toggle_button_get_active(radio) != FALSE);
  ShowControls(*context);
}

void OnModeChanged(GtkComboBox* list, gpointer data) {
  auto* context = static_cast<DisplayContext*>(data);
  if (context->updating) return;
  context->logic->SelectMode(gtk_combo_box_get_active(list));
}

void OnReverseOrderToggled(GtkToggleButton* box, gpointer data) {
  auto* context = static_cast<DisplayContext*>(data);
  if (context->updating) return;
  context->logic->SetReverseOrder(gtk_toggle_button_get_active(box) != FALSE);
}

GtkWidget* NewText(const char* name) {
  GtkWidget* text = gtk_label_new(nullptr);
  gtk_widget_set_name(text, name);
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(text), kTextWidthInCharacters);
  gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
  gtk_widget_set_hexpand(text, TRUE);
  return text;
}

GtkWidget* NewCaption(std::string_view text) {
  GtkWidget* caption = gtk_label_new(std::string(text).c_str());
  gtk_label_set_xalign(GTK_LABEL(caption), 0.0f);
  gtk_widget_set_valign(caption, GTK_ALIGN_START);
  return caption;
}

GtkWidget* NewCheckBox(std::string_view text, const char* name, GCallback toggled, DisplayContext& context) {
  GtkWidget* box = gtk_check_button_new_with_mnemonic(GtkMnemonicText(text).c_str());
  gtk_widget_set_name(box, name);
  g_signal_connect(box, "toggled", toggled, &context);
  return box;
}

GtkWidget* VideoAdapterGroup(DisplayContext& context) {
  const bool perMonitor = context.logic->PerMonitor();
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), kRowSpacing);
  gtk_grid_set_column_spacing(GTK_GRID(grid), kColumnSpacing);
  context.adapterName = NewText(kAdapterNameWidget);
  context.rendering = NewText(kRenderingWidget);
  GtkWidget* help = gtk_button_new_with_mnemonic(GtkMnemonicText(kHelpButton).c_str());
  gtk_widget_set_name(help, kHelpWidget);
  gtk_widget_set_valign(help, GTK_ALIGN_START);
  g_signal_connect(help, "clicked", G_CALLBACK(OnHelp), &context);
  context.disableHardware = NewCheckBox(perMonitor ? kDisableHardwarePerMonitor : kDisableHardwareSingle,
                                        kDisableHardwareWidget, G_CALLBACK(OnDisableHardwareToggled), context);
  gtk_grid_attach(GTK_GRID(grid), NewCaption(kAdapterNameLabel), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), context.adapterName, 1, 0, 2, 1);
  gtk_grid_attach(GTK_GRID(grid), NewCaption(kRenderingLabel), 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), context.rendering, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), help, 2, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), context.disableHardware, 0, 2, 3, 1);
  return NewGroup(perMonitor ? kVideoAdapterGroupPerMonitor : kVideoAdapterGroupSingle, grid);
}

GtkWidget* MonitorUsageGroup(DisplayContext& context) {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kRowSpacing);
  context.showSaver = gtk_radio_button_new_with_mnemonic(nullptr, GtkMnemonicText(kShowSaverRadio).c_str());
  context.showNothing = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(context.showSaver),
                                                                       GtkMnemonicText(kShowNothingRadio).c_str());
  gtk_widget_set_name(context.showSaver, kShowSaverWidget);
  gtk_widget_set_name(context.showNothing, kShowNothingWidget);
  g_signal_connect(context.showNothing, "toggled", G_CALLBACK(OnShowNothingToggled), &context);
  gtk_box_pack_start(GTK_BOX(column), context.showSaver, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), context.showNothing, FALSE, FALSE, 0);
  context.usageGroup = NewGroup(kMonitorUsageGroup, column);
  gtk_widget_set_name(context.usageGroup, kMonitorUsageWidget);
  return context.usageGroup;
}

GtkWidget* DisplayModeGroup(DisplayContext& context) {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kRowSpacing);
  context.modeList = gtk_combo_box_text_new();
  gtk_widget_set_name(context.modeList, kDisplayModeWidget);
  g_signal_connect(context.modeList, "changed", G_CALLBACK(OnModeChanged), &context);
  context.modeLabel = gtk_label_new_with_mnemonic(GtkMnemonicText(kDisplayModeLabel).c_str());
  gtk_widget_set_name(context.modeLabel, kDisplayModeLabelWidget);
  gtk_label_set_xalign(GTK_LABEL(context.modeLabel), 0.0f);
  gtk_label_set_mnemonic_widget(GTK_LABEL(context.modeLabel), context.modeList);
  context.modeNote = NewText(kDisplayModeNoteWidget);
  gtk_label_set_text(GTK_LABEL(context.modeNote), std::string(kDisplayModeNote).c_str());
  gtk_box_pack_start(GTK_BOX(column), context.modeLabel, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), context.modeList, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), context.modeNote, FALSE, FALSE, 0);
  context.modeGroup =
      NewGroup(context.logic->PerMonitor() ? kDisplayModeGroupPerMonitor : kDisplayModeGroupSingle, column);
  gtk_widget_set_name(context.modeGroup, kDisplayModeGroupWidget);
  return context.modeGroup;
}

// The tab control: one page per monitor; the controls start in the first.
GtkWidget* MonitorTabs(DisplayContext& context) {
  GtkWidget* tabs = gtk_notebook_new();
  gtk_widget_set_name(tabs, kDisplayTabsWidget);
  for (const std::string& label : context.logic->TabLabels()) {
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(page), kRowSpacing);
    if (gtk_notebook_get_n_pages(GTK_NOTEBOOK(tabs)) == 0)
      gtk_box_pack_start(GTK_BOX(page), context.controls, TRUE, TRUE, 0);
    gtk_notebook_append_page(GTK_NOTEBOOK(tabs), page, gtk_label_new(label.c_str()));
  }
  g_signal_connect(tabs, "switch-page", G_CALLBACK(OnTabChanged), &context);
  return tabs;
}

}  // namespace

Expected<DialogOutcome> RunDisplayDialog(DisplayDialogLogic& logic, DialogWindow* owner, const DialogHooks& hooks) {
  if (const Expected<void> start = StartDialogToolkit(); !start) return Error{start.error()};

  logic.Initialize();
  GtkWidget* dialog =
      gtk_dialogs::NewDialog(kDisplayDialogTitle, owner != nullptr ? GTK_WINDOW(owner->dialog) : nullptr);
  DisplayContext context;
  context.logic = &logic;
  context.window.dialog = dialog;

  context.controls = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_box_pack_start(GTK_BOX(context.controls), VideoAdapterGroup(context), FALSE, FALSE, 0);
  if (logic.PerMonitor()) gtk_box_pack_start(GTK_BOX(context.controls), MonitorUsageGroup(context), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(context.controls), DisplayModeGroup(context), FALSE, FALSE, 0);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  if (logic.PerMonitor()) {
    // With no monitor at all there is no tab to hold the controls.
    if (logic.TabLabels().empty()) {
      gtk_box_pack_start(GTK_BOX(content), context.controls, FALSE, FALSE, 0);
    } else {
      gtk_box_pack_start(GTK_BOX(content), MonitorTabs(context), FALSE, FALSE, 0);
    }
    context.reverseOrder =
        NewCheckBox(kReverseOrderCheckBox, kReverseOrderWidget, G_CALLBACK(OnReverseOrderToggled), context);
    gtk_box_pack_start(GTK_BOX(content), NewGroup(kDualMonitorGroup, context.reverseOrder), FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(content), context.controls, FALSE, FALSE, 0);
  }
  ShowControls(context);

  const bool ok = gtk_dialogs::RunModal(dialog, hooks.displayShown);
  if (ok) {
    logic.Ok();
  } else {
    logic.Cancel();
  }
  // Pages removed on the way out are no tab change of the user's.
  context.updating = true;
  gtk_widget_destroy(dialog);
  return ok ? DialogOutcome::Ok : DialogOutcome::Cancel;
}

}  // namespace tl
