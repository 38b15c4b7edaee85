// The error message box: the host's failures outside the saver windows.

#include <string>

#include "host/gtk/dialog_window.h"

namespace tl {

Expected<void> ShowErrorBox(std::string_view title, std::string_view text, std::uint64_t ownerWindow,
                            const std::function<void(DialogWindow& box)>& shownHook) {
  if (const Expected<void> start = StartDialogToolkit(); !start) return start;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                          std::string(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), std::string(title).c_str());
  gtk_dialogs::SetForeignOwner(box, ownerWindow);
  gtk_dialogs::RunModal(box, shownHook);
  gtk_widget_destroy(box);
  // Let GTK take the box off the screen before the program goes on (or ends).
  while (gtk_events_pending()) gtk_main_iteration();
  return {};
}

}  // namespace tl
