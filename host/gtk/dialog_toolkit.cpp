#include <string>

#include "host/dialog_texts.h"
#include "host/gtk/dialog_window.h"

#ifdef GDK_WINDOWING_X11  // known once GTK's headers are in
#include <gdk/gdkx.h>
#endif

namespace tl {
namespace {

constexpr int kGroupPadding = 8;  // room between a group's frame and its controls

struct FindCall {
  std::string_view name;
  GtkWidget* found = nullptr;
};

void FindIn(GtkWidget* widget, gpointer data) {
  auto* call = static_cast<FindCall*>(data);
  if (call->found != nullptr) return;
  if (call->name == gtk_widget_get_name(widget)) {
    call->found = widget;
    return;
  }
  // forall rather than foreach: the dialog's own buttons are internal children.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindIn, call);
}

struct ShownCall {
  const std::function<void(DialogWindow&)>* shown = nullptr;
  DialogWindow window;
  bool scheduled = false;
  guint idle = 0;
};

gboolean CallShown(gpointer data) {
  auto* call = static_cast<ShownCall*>(data);
  call->idle = 0;
  (*call->shown)(call->window);
  return G_SOURCE_REMOVE;
}

void OnMapped(GtkWidget*, gpointer data) {
  auto* call = static_cast<ShownCall*>(data);
  if (call->scheduled) return;
  call->scheduled = true;
  // Low priority: after the layout and drawing that mapping the window started.
  call->idle = g_idle_add_full(G_PRIORITY_LOW, CallShown, call, nullptr);
}

}  // namespace

Expected<void> StartDialogToolkit() {
  // GTK itself is process-wide, so its start is too.
  static const Expected<void> result = []() -> Expected<void> {
    if (gtk_init_check(nullptr, nullptr) == FALSE)
      return Error{"no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?)"};
    return {};
  }();
  return result;
}

GtkWidget* FindDialogWidget(const DialogWindow& window, std::string_view name) {
  FindCall call{name};
  FindIn(window.dialog, &call);
  return call.found;
}

namespace gtk_dialogs {

GtkWidget* NewDialog(std::string_view title, GtkWindow* owner) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), owner);
  gtk_window_set_position(GTK_WINDOW(dialog), owner != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), GtkMnemonicText(kOkButton).c_str(), GTK_RESPONSE_OK);
  GtkWidget* cancel =
      gtk_dialog_add_button(GTK_DIALOG(dialog), GtkMnemonicText(kCancelButton).c_str(), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(ok, kOkWidget);
  gtk_widget_set_name(cancel, kCancelWidget);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 6);
  gtk_box_set_spacing(GTK_BOX(content), 10);
  gtk_widget_set_margin_start(content, 6);
  gtk_widget_set_margin_end(content, 6);
  gtk_widget_set_margin_top(content, 6);
  return dialog;
}

GtkWidget* NewGroup(std::string_view title, GtkWidget* child) {
  GtkWidget* frame = gtk_frame_new(std::string(title).c_str());
  gtk_widget_set_margin_start(child, kGroupPadding);
  gtk_widget_set_margin_end(child, kGroupPadding);
  gtk_widget_set_margin_top(child, kGroupPadding);
  gtk_widget_set_margin_bottom(child, kGroupPadding);
  gtk_container_add(GTK_CONTAINER(frame), child);
  return frame;
}

bool RunModal(GtkWidget* dialog, const std::function<void(DialogWindow&)>& shown) {
  ShownCall call;
  call.shown = &shown;
  call.window.dialog = dialog;
  gulong mapped = 0;
  if (shown) mapped = g_signal_connect(dialog, "map", G_CALLBACK(OnMapped), &call);
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(dialog)));
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  if (mapped != 0) g_signal_handler_disconnect(dialog, mapped);
  if (call.idle != 0) g_source_remove(call.idle);
  return response == GTK_RESPONSE_OK;
}

void ShowMessage(GtkWindow* owner, GtkMessageType type, std::string_view text) {
  ShowMessage(owner, type, kApplicationTitle, text);
}

void ShowMessage(GtkWindow* owner, GtkMessageType type, std::string_view title, std::string_view text) {
  GtkWidget* box =
      gtk_message_dialog_new(owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             type, GTK_BUTTONS_OK, "%s", std::string(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), std::string(title).c_str());
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void SetForeignOwner(GtkWidget* dialog, std::uint64_t ownerWindow) {
#ifdef GDK_WINDOWING_X11
  if (ownerWindow == 0) return;
  GdkDisplay* display = gtk_widget_get_display(dialog);
  if (!GDK_IS_X11_DISPLAY(display)) return;
  GdkWindow* owner = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(ownerWindow));
  if (owner == nullptr) return;
  gtk_widget_realize(dialog);
  gdk_window_set_transient_for(gtk_widget_get_window(dialog), owner);
  // GDK keeps a plain pointer to the owner: it lives as long as the dialog.
  g_object_set_data_full(G_OBJECT(dialog), "tl-owner", owner, g_object_unref);
#else
  (void)dialog;
  (void)ownerWindow;
#endif
}

}  // namespace gtk_dialogs
}  // namespace tl
