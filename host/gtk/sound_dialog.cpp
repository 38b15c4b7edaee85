// The sound settings dialog: a vertical volume slider with full volume at the
// top, and "Mute".

#include <cmath>
#include <string>

#include "host/dialog_texts.h"
#include "host/gtk/dialog_window.h"

namespace tl {
namespace {

// Fixed sizes in pixels: the slider's height, so the scale has room for its tick marks, and the
// width of the volume group around it.
constexpr int kSliderHeight = 160;
constexpr int kGroupWidth = 150;

// The slider shows the volume itself, with its scale turned so that the
// highest volume is at the top; the logic keeps the trackbar position, 100 − volume.
int VolumeShown(const SoundDialogLogic& logic) { return SoundDialogLogic::kTrackbarMax - logic.TrackbarPosition(); }

// The scale holds the shown volume as a double, so it is rounded to the nearest whole number and
// flipped back into a trackbar position. For example, 69.6 becomes 70 and is stored as
// kTrackbarMax − 70.
void OnVolumeChanged(GtkRange* slider, gpointer data) {
  const auto volume = static_cast<int>(std::lround(gtk_range_get_value(slider)));
  static_cast<SoundDialogLogic*>(data)->SetTrackbarPosition(SoundDialogLogic::kTrackbarMax - volume);
}

void OnMuteToggled(GtkToggleButton* box, gpointer data) {
  static_cast<SoundDialogLogic*>(data)->SetMuteChecked(gtk_toggle_button_get_active(box) != FALSE);
}

// Builds the volume scale from kTrackbarMin to kTrackbarMax, starting at the logic's current
// volume, so Initialize must already have run.
GtkWidget* VolumeSlider(SoundDialogLogic& logic) {
  GtkAdjustment* range = gtk_adjustment_new(VolumeShown(logic), SoundDialogLogic::kTrackbarMin,
                                            SoundDialogLogic::kTrackbarMax, 1, SoundDialogLogic::kTickFrequency, 0);
  GtkWidget* slider = gtk_scale_new(GTK_ORIENTATION_VERTICAL, range);
  gtk_widget_set_name(slider, kVolumeWidget);
  // Inverting the range puts kTrackbarMax at the top of the vertical scale.
  gtk_range_set_inverted(GTK_RANGE(slider), TRUE);
  gtk_range_set_round_digits(GTK_RANGE(slider), 0);
  gtk_scale_set_draw_value(GTK_SCALE(slider), FALSE);
  // Adds one unlabeled mark every kTickFrequency steps, from kTrackbarMin up to kTrackbarMax
  // inclusive.
  for (int tick = SoundDialogLogic::kTrackbarMin; tick <= SoundDialogLogic::kTrackbarMax;
       tick += SoundDialogLogic::kTickFrequency) {
    gtk_scale_add_mark(GTK_SCALE(slider), tick, GTK_POS_RIGHT, nullptr);
  }
  gtk_widget_set_size_request(slider, -1, kSliderHeight);
  gtk_widget_set_halign(slider, GTK_ALIGN_CENTER);
  // The handler keeps a raw pointer to `logic`. This holds only because the dialog runs modally
  // inside RunSoundDialog, while the caller's object is still alive.
  g_signal_connect(slider, "value-changed", G_CALLBACK(OnVolumeChanged), &logic);
  return slider;
}

}  // namespace

Expected<DialogOutcome> RunSoundDialog(SoundDialogLogic& logic, DialogWindow* owner, const DialogHooks& hooks) {
  if (const Expected<void> start = StartDialogToolkit(); !start) return Error{start.error()};

  // Must come before any widget is built, because the slider's start value and the check box's
  // state are both read from the logic.
  logic.Initialize();
  GtkWidget* dialog = gtk_dialogs::NewDialog(kSoundDialogTitle, owner != nullptr ? GTK_WINDOW(owner->dialog) : nullptr);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));

  GtkWidget* volume = gtk_dialogs::NewGroup(kVolumeGroup, VolumeSlider(logic));
  gtk_widget_set_size_request(volume, kGroupWidth, -1);
  GtkWidget* mute = gtk_check_button_new_with_mnemonic(GtkMnemonicText(kMuteCheckBox).c_str());
  gtk_widget_set_name(mute, kMuteWidget);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mute), logic.MuteChecked());
  g_signal_connect(mute, "toggled", G_CALLBACK(OnMuteToggled), &logic);
  gtk_box_pack_start(GTK_BOX(content), volume, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), mute, FALSE, FALSE, 0);

  // A true result from the modal run becomes Ok and anything else becomes Cancel; the hooks'
  // soundShown callback goes along to RunModalAndApply.
  const bool ok = gtk_dialogs::RunModalAndApply(dialog, hooks.soundShown, logic);
  return ok ? DialogOutcome::Ok : DialogOutcome::Cancel;
}

}  // namespace tl
