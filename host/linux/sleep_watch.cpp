#include "host/linux/sleep_watch.h"

#include <gio/gio.h>

namespace tl {
namespace {

constexpr const char* kLoginManager = "org.freedesktop.login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kManagerPath = "/org/freedesktop/login1";

}  // namespace

struct SleepWatch::State {
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
  int announcements = 0;

  static void OnPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer data) {
    gboolean starting = FALSE;
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) g_variant_get(parameters, "(b)", &starting);
    // PrepareForSleep(false) comes after waking up.
    if (starting) ++static_cast<State*>(data)->announcements;
  }
};

SleepWatch::SleepWatch() : state_(std::make_unique<State>()) {
  GError* error = nullptr;
  state_->bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (state_->bus == nullptr) {
    g_clear_error(&error);
    return;
  }
  // Only the login manager's own announcement counts, not one sent under its name by others.
  state_->subscription = g_dbus_connection_signal_subscribe(
      state_->bus, kLoginManager, kManagerInterface, "PrepareForSleep", kManagerPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      &State::OnPrepareForSleep, state_.get(), nullptr);
}

SleepWatch::~SleepWatch() {
  if (state_->bus == nullptr) return;
  if (state_->subscription != 0) g_dbus_connection_signal_unsubscribe(state_->bus, state_->subscription);
  g_object_unref(state_->bus);
}

bool SleepWatch::SleepAnnounced() {
  if (state_->subscription == 0) return false;
  // The bus's messages are delivered through the default main context.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  if (state_->announcements == 0) return false;
  --state_->announcements;
  return true;
}

}  // namespace tl
