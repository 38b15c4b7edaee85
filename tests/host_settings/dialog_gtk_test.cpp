// The real dialogs on a display (run under Xvfb): each is opened, checked for
// its texts, drawn into a PNG file, driven through GTK's own calls, and closed
// with OK or Cancel; then the stored settings are checked.

#include <cairo.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/dialogs.h"
#include "host/gtk/dialog_window.h"
#include "host/web_address.h"
#include "tests/host_settings/host_settings_fixture.h"
#include "tests/host_settings/saver_strings.h"

// Xlib last: its macros (None, Bool, ...) would break the headers above.
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#undef None

namespace tl {
namespace {

constexpr std::uint32_t kX8R8G8B8 = 22;

GtkWidget* Find(const DialogWindow& window, const char* name) {
  GtkWidget* widget = FindDialogWidget(window, name);
  EXPECT_NE(widget, nullptr) << "no widget named " << name;
  return widget;
}

// Clicks the button `name`; a dialog without it is cancelled, so that a
// failing test ends instead of waiting for a user.
void Press(const DialogWindow& window, const char* name) {
  if (GtkWidget* button = FindDialogWidget(window, name)) {
    gtk_button_clicked(GTK_BUTTON(button));
  } else {
    ADD_FAILURE() << "no button named " << name;
    gtk_dialog_response(GTK_DIALOG(window.dialog), GTK_RESPONSE_CANCEL);
  }
}

void CollectTexts(GtkWidget* widget, gpointer data) {
  auto* texts = static_cast<std::set<std::string>*>(data);
  const char* text = nullptr;
  if (GTK_IS_FRAME(widget)) text = gtk_frame_get_label(GTK_FRAME(widget));
  if (GTK_IS_BUTTON(widget)) text = gtk_button_get_label(GTK_BUTTON(widget));
  if (GTK_IS_LABEL(widget) && !GTK_IS_BUTTON(gtk_widget_get_parent(widget)))
    text = gtk_label_get_label(GTK_LABEL(widget));
  if (text != nullptr) texts->insert(text);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectTexts, data);
}

std::set<std::string> Texts(const DialogWindow& window) {
  std::set<std::string> texts;
  CollectTexts(window.dialog, &texts);
  return texts;
}

std::vector<std::string> Entries(GtkWidget* list) {
  std::vector<std::string> entries;
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(list));
  GtkTreeIter row;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &row); more; more = gtk_tree_model_iter_next(model, &row)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &row, 0, &text, -1);
    entries.emplace_back(text != nullptr ? text : "");
    g_free(text);
  }
  return entries;
}

// Draws the dialog as it is on the screen into a PNG file in the build folder.
void SaveScreenshot(const DialogWindow& window, const std::string& name) {
  const char* folder = std::getenv("TL_SCREENSHOT_DIR");
  if (folder == nullptr) return;
  const int width = gtk_widget_get_allocated_width(window.dialog);
  const int height = gtk_widget_get_allocated_height(window.dialog);
  ASSERT_GT(width, 1);
  ASSERT_GT(height, 1);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* painter = cairo_create(surface);
  gtk_widget_draw(window.dialog, painter);
  cairo_destroy(painter);
  EXPECT_EQ(cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name).c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

class DialogGtk : public test::HostSettingsFixture {
 protected:
  void SetUp() override {
    const Expected<void> start = StartDialogToolkit();
    ASSERT_TRUE(start) << start.error();
  }

  std::vector<MonitorRecord> monitors_ = {{.adapterDescription = "Xvfb Adapter One", .adapterIndex = 0}};
  std::vector<AdapterRecord> adapters_ = {HardwareAdapter(0, 1280, 1024)};
  std::uint32_t reverseOrder_ = 0;
  ScreenTables Tables() { return {monitors_, adapters_, reverseOrder_}; }
  // The configuration dialog over the records, with the saver's strings for the display settings.
  ConfigDialogLogic Config(ApplicationSettings& settings) {
    return ConfigDialogLogic(settings, Tables(), std::string(kApplicationTitle), {false, test::SaverStrings()});
  }
  std::optional<std::uint32_t> StoredScreen(std::size_t monitor, std::string_view name) {
    SettingsStore fresh(file_);
    const std::optional<SettingsKey> key = OpenSettingsKey(fresh);
    const std::optional<SettingsKey> screen = key ? key->OpenSubkey(ScreenSubkeyName(monitor)) : std::nullopt;
    return screen ? screen->QueryDword(name) : std::nullopt;
  }
  std::optional<std::uint32_t> StoredWidth() { return StoredScreen(0, "Width"); }

  // An adapter with hardware only, whose device offers 640 × 480, 800 × 600 and
  // `width` × `height`, with that last mode preferred.
  static AdapterRecord HardwareAdapter(std::int32_t monitor, std::uint32_t width, std::uint32_t height) {
    AdapterRecord adapter{.monitorIndex = monitor,
                          .deviceCount = 1,
                          .hasHardware = true,
                          .hasUsableHardware = true,
                          .preferredWidth = width,
                          .preferredHeight = height,
                          .preferredFormat = kX8R8G8B8};
    DeviceRecord& device = adapter.devices[0];
    for (const auto& [w, h] : {std::pair{640u, 480u}, std::pair{800u, 600u}, std::pair{width, height}}) {
      device.modes[device.modeCount++] = {.width = w, .height = h, .format = DisplayFormat::X8R8G8B8};
    }
    return adapter;
  }
};

TEST_F(DialogGtk, OkStoresWhatTheUserChose) {
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic logic = Config(settings);
  GtkWidget* configDialog = nullptr;
  bool displayOpened = false;
  bool soundShown = false;

  DialogHooks hooks;
  hooks.displayShown = [&](DialogWindow& display) {
    displayOpened = gtk_window_get_transient_for(GTK_WINDOW(display.dialog)) == GTK_WINDOW(configDialog);
    if (GtkWidget* list = Find(display, kDisplayModeWidget)) gtk_combo_box_set_active(GTK_COMBO_BOX(list), 2);
    Press(display, kOkWidget);
  };
  hooks.soundShown = [&](DialogWindow& sound) {
    soundShown = true;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(sound.dialog)), "Sound Settings");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(sound.dialog)), GTK_WINDOW(configDialog));
    const std::set<std::string> texts = Texts(sound);
    for (const char* text : {"Volume", "Mute", "OK", "Cancel"}) EXPECT_TRUE(texts.count(text)) << text;
    GtkWidget* volume = Find(sound, kVolumeWidget);
    GtkWidget* mute = Find(sound, kMuteWidget);
    if (volume != nullptr && mute != nullptr) {
      EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(volume)), GTK_ORIENTATION_VERTICAL);
      EXPECT_TRUE(gtk_range_get_inverted(GTK_RANGE(volume))) << "full volume at the top";
      EXPECT_EQ(gtk_range_get_value(GTK_RANGE(volume)), 100.0);
      EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(mute)));
      SaveScreenshot(sound, "dialog_2214_sound_settings.png");
      gtk_range_set_value(GTK_RANGE(volume), 30);
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mute), TRUE);
    }
    Press(sound, kOkWidget);
  };
  hooks.configShown = [&](DialogWindow& config) {
    configDialog = config.dialog;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(config.dialog)), "Tessaloom");
    const std::set<std::string> texts = Texts(config);
    for (const char* text : {"Image Settings", "Display Settings", "Sound Settings", "Information", "Picture position:",
                             "_Display Settings...", "_Sound Settings...", "Website", "OK", "Cancel"}) {
      EXPECT_TRUE(texts.count(text)) << text;
    }
    if (GtkWidget* credit = Find(config, kCreditWidget)) {
      EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(credit))).find("Tessaloom"), std::string::npos);
    }
    if (GtkWidget* list = Find(config, kPicturePositionWidget)) {
      EXPECT_EQ(Entries(list), (std::vector<std::string>{"Stretch", "Fit", "Fill"}));
      EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(list)), 2) << "no key at all shows Fill";
      SaveScreenshot(config, "dialog_106_configuration.png");
      gtk_combo_box_set_active(GTK_COMBO_BOX(list), 0);
    }
    Press(config, kDisplaySettingsWidget);
    Press(config, kSoundSettingsWidget);
    Press(config, kOkWidget);
  };

  const Expected<DialogOutcome> run = RunConfigDialog(logic, 0, hooks);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(*run, DialogOutcome::Ok);
  EXPECT_TRUE(displayOpened);
  EXPECT_TRUE(soundShown);
  EXPECT_EQ(Stored("\"PicPos\""), kPictureStretch);
  EXPECT_EQ(Stored("\"SoundVolume\""), 30u);
  EXPECT_EQ(Stored("\"SoundBalance\""), 0u);
  EXPECT_EQ(Stored("\"MuteSound\""), 1u);
  EXPECT_EQ(StoredWidth(), 800u);
}

TEST_F(DialogGtk, AFolderShowIsChosenWithItsSettings) {
  const std::filesystem::path photos = folder_ / "photos";
  std::filesystem::create_directories(photos);
  // The screenshot shows the states set, not a transition towards them.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic logic = Config(settings);
  DialogHooks hooks;
  hooks.configShown = [&](DialogWindow& config) {
    const std::set<std::string> texts = Texts(config);
    for (const char* text : {"What to Play", "The _built-in show", "The pictures of a _folder:", "Seconds per picture:",
                             "Fade seconds:", "_Camera motion", "Order:", "Include s_ub-folders"}) {
      EXPECT_TRUE(texts.count(text)) << text;
    }
    GtkWidget* builtIn = Find(config, kBuiltInShowWidget);
    GtkWidget* folderShow = Find(config, kFolderShowWidget);
    GtkWidget* chooser = Find(config, kPictureFolderWidget);
    GtkWidget* seconds = Find(config, kSecondsPerPictureWidget);
    GtkWidget* fade = Find(config, kFadeSecondsWidget);
    GtkWidget* motion = Find(config, kCameraMotionWidget);
    GtkWidget* order = Find(config, kPictureOrderWidget);
    GtkWidget* subfolders = Find(config, kIncludeSubfoldersWidget);
    GtkWidget* position = Find(config, kPicturePositionWidget);
    if (!builtIn || !folderShow || !chooser || !seconds || !fade || !motion || !order || !subfolders || !position) {
      ADD_FAILURE() << "a control of the folder show is missing";
      Press(config, kCancelWidget);
      return;
    }
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(builtIn))) << "the built-in show by default";
    EXPECT_FALSE(gtk_widget_is_sensitive(seconds)) << "the folder's settings wait for the folder";
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(seconds)), 10);
    EXPECT_EQ(Entries(order), (std::vector<std::string>{"By name", "Shuffled"}));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(position)), 2);

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(folderShow), TRUE);
    EXPECT_TRUE(gtk_widget_is_sensitive(seconds));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(position)), 1) << "a folder show is Fit until one is chosen";
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), photos.c_str());
    g_signal_emit_by_name(chooser, "file-set");
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(seconds), 4);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(fade), 2);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(motion), FALSE);
    gtk_combo_box_set_active(GTK_COMBO_BOX(order), 1);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(subfolders), TRUE);
    while (gtk_events_pending()) gtk_main_iteration();
    SaveScreenshot(config, "dialog_106_folder_show.png");
    Press(config, kOkWidget);
  };
  const Expected<DialogOutcome> run = RunConfigDialog(logic, 0, hooks);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(*run, DialogOutcome::Ok);
  EXPECT_EQ(Stored("\"ShowFolder\""), 1u);
  EXPECT_EQ(Stored("\"SecondsPerPicture\""), 4u);
  EXPECT_EQ(Stored("\"FadeSeconds\""), 2u);
  EXPECT_EQ(Stored("\"CameraMotion\""), 0u);
  EXPECT_EQ(Stored("\"PictureOrder\""), 1u);
  EXPECT_EQ(Stored("\"IncludeSubfolders\""), 1u);
  EXPECT_EQ(Stored("\"PicPos\""), std::nullopt) << "no position was chosen";
  SettingsStore fresh(file_);
  ApplicationSettings again(fresh);
  EXPECT_EQ(again.ReadShowChoice([] { return std::filesystem::path("/unused"); }).folder.folder, photos);
}

TEST_F(DialogGtk, CancelKeepsTheStoredValues) {
  Store("\"PicPos\"", std::uint32_t{kPictureFit});
  Store("\"SoundVolume\"", std::uint32_t{40});
  const std::string before = test::ReadWholeFile(file_);
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic logic = Config(settings);

  DialogHooks hooks;
  hooks.displayShown = [&](DialogWindow& display) {
    if (GtkWidget* list = Find(display, kDisplayModeWidget)) gtk_combo_box_set_active(GTK_COMBO_BOX(list), 1);
    Press(display, kOkWidget);
  };
  hooks.soundShown = [&](DialogWindow& sound) {
    if (GtkWidget* volume = Find(sound, kVolumeWidget)) {
      EXPECT_EQ(gtk_range_get_value(GTK_RANGE(volume)), 40.0);
      gtk_range_set_value(GTK_RANGE(volume), 10);
    }
    Press(sound, kCancelWidget);
  };
  hooks.configShown = [&](DialogWindow& config) {
    if (GtkWidget* list = Find(config, kPicturePositionWidget)) {
      EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(list)), 1);
      gtk_combo_box_set_active(GTK_COMBO_BOX(list), 2);
    }
    Press(config, kDisplaySettingsWidget);
    Press(config, kSoundSettingsWidget);
    Press(config, kCancelWidget);
  };

  const Expected<DialogOutcome> run = RunConfigDialog(logic, 0, hooks);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(*run, DialogOutcome::Cancel);
  EXPECT_EQ(test::ReadWholeFile(file_), before) << "Cancel writes nothing, nor does opening";
  EXPECT_EQ(adapters_[0].preferredWidth, 1280u) << "the records are as they were at opening";
}

struct AnsweredBox {
  std::string title;
  std::string text;
  GtkWindow* owner = nullptr;
};

// Answers the first message box that comes up and remembers what it showed.
gboolean AnswerMessageBox(gpointer data) {
  auto* answered = static_cast<AnsweredBox*>(data);
  bool found = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) continue;
    gchar* shown = nullptr;
    g_object_get(item->data, "text", &shown, nullptr);
    answered->text = shown != nullptr ? shown : "";
    g_free(shown);
    answered->title = gtk_window_get_title(GTK_WINDOW(item->data));
    answered->owner = gtk_window_get_transient_for(GTK_WINDOW(item->data));
    gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
    found = true;
    break;
  }
  g_list_free(windows);
  return found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

std::string LabelText(const DialogWindow& window, const char* name) {
  GtkWidget* label = Find(window, name);
  return label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

bool Sensitive(const DialogWindow& window, const char* name) {
  GtkWidget* widget = Find(window, name);
  return widget != nullptr && gtk_widget_get_sensitive(widget);
}

bool Active(const DialogWindow& window, const char* name) {
  GtkWidget* widget = Find(window, name);
  return widget != nullptr && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
}

void SetActive(const DialogWindow& window, const char* name, bool active) {
  if (GtkWidget* widget = Find(window, name)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), active);
}

// One adapter: dialog 200, opened from the configuration dialog.
TEST_F(DialogGtk, DisplaySettings200ChangesTheOnlyAdapter) {
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic logic = Config(settings);
  const StringLoader strings = test::SaverStrings();
  GtkWidget* configDialog = nullptr;
  bool displayShown = false;
  AnsweredBox help;

  DialogHooks hooks;
  hooks.displayShown = [&](DialogWindow& display) {
    displayShown = true;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(display.dialog)), "Display Settings");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(display.dialog)), GTK_WINDOW(configDialog));
    const std::set<std::string> texts = Texts(display);
    for (const char* text : {"Video Adapter", "Name:", "Rendering:", "_Help", "_Disable hardware 3D rendering",
                             "Display Mode", "Display _mode for this video adapter:", "OK", "Cancel"}) {
      EXPECT_TRUE(texts.count(text)) << text;
    }
    for (const char* name : {kDisplayTabsWidget, kMonitorUsageWidget, kShowNothingWidget, kReverseOrderWidget}) {
      EXPECT_EQ(FindDialogWidget(display, name), nullptr) << name << " belongs to dialog 201 only";
    }
    EXPECT_EQ(LabelText(display, kAdapterNameWidget), "Xvfb Adapter One");
    EXPECT_EQ(LabelText(display, kRenderingWidget), strings(2210));
    EXPECT_EQ(LabelText(display, kDisplayModeNoteWidget),
              "Note: The Automatic display mode finds a mode that works well with your current screen saver "
              "settings and video adapter.");
    GtkWidget* list = Find(display, kDisplayModeWidget);
    if (list == nullptr) return Press(display, kCancelWidget);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"Automatic", "640 by 480, 32 bit color",
                                                       "800 by 600, 32 bit color", "1280 by 1024, 32 bit color"}));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(list)), 3) << "the preferred mode";
    SaveScreenshot(display, "dialog_200_display_settings.png");

    g_idle_add_full(G_PRIORITY_LOW, AnswerMessageBox, &help, nullptr);
    Press(display, kHelpWidget);

    gtk_combo_box_set_active(GTK_COMBO_BOX(list), 2);
    SetActive(display, kDisableHardwareWidget, true);
    EXPECT_EQ(LabelText(display, kRenderingWidget), "The screen saver cannot be displayed on this monitor.");
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(list)), 2) << "the list is filled again with the choice kept";
    EXPECT_TRUE(Sensitive(display, kDisplayModeWidget)) << "dialog 200 has no choice to show nothing";
    Press(display, kOkWidget);
  };
  hooks.configShown = [&](DialogWindow& config) {
    configDialog = config.dialog;
    Press(config, kDisplaySettingsWidget);
    Press(config, kOkWidget);
  };

  EXPECT_TRUE(RunConfigDialog(logic, 0, hooks).has_value());
  EXPECT_TRUE(displayShown);
  EXPECT_EQ(help.title, "Xvfb Adapter One");
  EXPECT_EQ(help.text, strings(2200));
  EXPECT_EQ(StoredScreen(0, "Width"), 800u);
  EXPECT_EQ(StoredScreen(0, "Height"), 600u);
  EXPECT_EQ(StoredScreen(0, "Format"), kX8R8G8B8);
  EXPECT_EQ(StoredScreen(0, "Disable Hardware"), 1u);
  EXPECT_EQ(StoredScreen(0, "Leave Black"), 0u);
}

// Two adapters and a monitor without one: dialog 201, a tab per monitor
// named after the monitor, where it lies and its size.
TEST_F(DialogGtk, DisplaySettings201HasATabPerMonitor) {
  monitors_ = {{.adapterDescription = "Xvfb Adapter One",
                .monitorDescription = "DP-1",
                .screenRect = {0, 0, 1280, 1024},
                .adapterIndex = 0},
               {.adapterDescription = "Xvfb Adapter Two",
                .monitorDescription = "HDMI-1",
                .screenRect = {1280, 0, 2304, 768},
                .adapterIndex = 1},
               {.adapterDescription = "Plain Frame Buffer",
                .monitorDescription = "VGA-1",
                .screenRect = {2304, 0, 2944, 480},
                .adapterIndex = -1}};
  const char* const tabNames[] = {"DP-1 (left, 1280 × 1024)", "HDMI-1 (middle, 1024 × 768)",
                                  "VGA-1 (right, 640 × 480)"};
  adapters_ = {HardwareAdapter(0, 1280, 1024), HardwareAdapter(1, 1024, 768)};
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic logic = Config(settings);
  bool displayShown = false;

  DialogHooks hooks;
  hooks.displayShown = [&](DialogWindow& display) {
    displayShown = true;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(display.dialog)), "Display Settings");
    const std::set<std::string> texts = Texts(display);
    for (const char* text : {"Video adapter", "_Disable hardware 3D rendering on this monitor", "Monitor usage",
                             "Display _screen saver on this monitor", "Display _nothing on this monitor",
                             "Display mode", "Dual Monitor Settings", "Show _images in reverse order"}) {
      EXPECT_TRUE(texts.count(text)) << text;
    }
    GtkWidget* tabs = Find(display, kDisplayTabsWidget);
    GtkWidget* list = Find(display, kDisplayModeWidget);
    if (tabs == nullptr || list == nullptr) return Press(display, kCancelWidget);
    if (gtk_notebook_get_n_pages(GTK_NOTEBOOK(tabs)) != 3) {
      ADD_FAILURE() << "one tab per monitor expected";
      return Press(display, kCancelWidget);
    }
    for (int tab = 0; tab < 3; ++tab) {
      GtkWidget* page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(tabs), tab);
      EXPECT_STREQ(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(tabs), page), tabNames[tab]);
    }
    EXPECT_EQ(LabelText(display, kAdapterNameWidget), "Xvfb Adapter One");
    EXPECT_TRUE(Active(display, kShowSaverWidget));
    SaveScreenshot(display, "dialog_201_display_settings.png");

    // The third monitor: nothing to choose.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(tabs), 2);
    EXPECT_EQ(LabelText(display, kAdapterNameWidget), "Plain Frame Buffer");
    EXPECT_EQ(LabelText(display, kRenderingWidget), "The screen saver cannot be displayed on this monitor.");
    EXPECT_TRUE(Entries(list).empty());
    EXPECT_TRUE(Active(display, kShowNothingWidget));
    for (const char* name : {kShowNothingWidget, kShowSaverWidget, kDisableHardwareWidget, kDisplayModeWidget}) {
      EXPECT_FALSE(Sensitive(display, name)) << name;
    }

    // The second: show nothing there, which turns its mode controls off.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(tabs), 1);
    EXPECT_EQ(LabelText(display, kAdapterNameWidget), "Xvfb Adapter Two");
    EXPECT_EQ(Entries(list).back(), "1024 by 768, 32 bit color");
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(list)), 3);
    gtk_combo_box_set_active(GTK_COMBO_BOX(list), 0);
    EXPECT_TRUE(Sensitive(display, kDisplayModeWidget));
    SetActive(display, kShowNothingWidget, true);
    EXPECT_FALSE(Sensitive(display, kDisplayModeWidget));
    EXPECT_FALSE(Sensitive(display, kDisplayModeLabelWidget));
    SetActive(display, kReverseOrderWidget, true);

    gtk_notebook_set_current_page(GTK_NOTEBOOK(tabs), 0);
    EXPECT_TRUE(Active(display, kShowSaverWidget)) << "the first monitor keeps its own choice";
    EXPECT_TRUE(Sensitive(display, kDisplayModeWidget));
    Press(display, kOkWidget);
  };
  hooks.configShown = [&](DialogWindow& config) {
    Press(config, kDisplaySettingsWidget);
    Press(config, kOkWidget);
  };

  EXPECT_TRUE(RunConfigDialog(logic, 0, hooks).has_value());
  EXPECT_TRUE(displayShown);
  EXPECT_EQ(StoredScreen(1, "Leave Black"), 1u);
  EXPECT_EQ(StoredScreen(1, "Width"), 0u) << "Automatic";
  EXPECT_EQ(StoredScreen(0, "Leave Black"), 0u);
  EXPECT_EQ(StoredScreen(0, "Width"), 1280u);
  EXPECT_FALSE(StoredScreen(2, "Leave Black")) << "a monitor without an adapter keeps no values";
  EXPECT_EQ(Stored("AllScreensSame"), 1u);
}

TEST_F(DialogGtk, DisplaySettingsCancelRestoresTheRecords) {
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic logic = Config(settings);
  std::uint32_t widthAfterCancel = 0;

  DialogHooks hooks;
  hooks.displayShown = [&](DialogWindow& display) {
    if (GtkWidget* list = Find(display, kDisplayModeWidget)) gtk_combo_box_set_active(GTK_COMBO_BOX(list), 1);
    SetActive(display, kDisableHardwareWidget, true);
    Press(display, kCancelWidget);
  };
  hooks.configShown = [&](DialogWindow& config) {
    Press(config, kDisplaySettingsWidget);
    widthAfterCancel = adapters_[0].preferredWidth;
    Press(config, kOkWidget);
  };

  EXPECT_TRUE(RunConfigDialog(logic, 0, hooks).has_value());
  EXPECT_EQ(widthAfterCancel, 1280u);
  EXPECT_FALSE(adapters_[0].disableHardware);
  EXPECT_EQ(StoredScreen(0, "Width"), 1280u);
  EXPECT_EQ(StoredScreen(0, "Disable Hardware"), 0u);
}

TEST_F(DialogGtk, WebsiteStartsTheStoredBrowserWithTheMakersPage) {
  const std::filesystem::path received = folder_ / "received";
  ::setenv("TL_FAKE_BROWSER_OUTPUT", received.c_str(), 1);
  {
    SettingsStore other(file_);
    other.CreateKey(SettingsRoot::ClassesRoot, kBrowserCommandKey)
        ->SetValue("", std::string("\"") + TL_FAKE_BROWSER + "\" \"%1\"");
    ASSERT_TRUE(other.Save().ok());
  }
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic logic = Config(settings);
  DialogHooks hooks;
  hooks.configShown = [&](DialogWindow& config) {
    Press(config, kWebsiteWidget);
    // The browser stand-in writes its file before it ends, and its end wakes the loop.
    for (int turn = 0; turn < 1000 && !std::filesystem::exists(received); ++turn)
      g_main_context_iteration(nullptr, TRUE);
    Press(config, kCancelWidget);
  };
  EXPECT_TRUE(RunConfigDialog(logic, 0, hooks).has_value());
  ::unsetenv("TL_FAKE_BROWSER_OUTPUT");
  const std::string data = test::ReadWholeFile(received);
  EXPECT_EQ(data, std::string("0") + '\0' + MakerWebsiteAddress() + '\0');
}

TEST_F(DialogGtk, OwnedByTheWindowNumberGiven) {
  GtkWidget* desktopSettings = gtk_window_new(GTK_WINDOW_TOPLEVEL);  // stands in for another program's window
  gtk_widget_realize(desktopSettings);
  const Window ownerNumber = gdk_x11_window_get_xid(gtk_widget_get_window(desktopSettings));
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  ConfigDialogLogic logic(settings, Tables());

  Window owner = 0;
  DialogHooks hooks;
  hooks.configShown = [&](DialogWindow& config) {
    GdkWindow* window = gtk_widget_get_window(config.dialog);
    XGetTransientForHint(GDK_WINDOW_XDISPLAY(window), gdk_x11_window_get_xid(window), &owner);
    Press(config, kCancelWidget);
  };
  EXPECT_TRUE(RunConfigDialog(logic, ownerNumber, hooks).has_value());
  EXPECT_EQ(owner, ownerNumber);

  // A number that names no window leaves the dialog on its own.
  bool shown = false;
  hooks.configShown = [&](DialogWindow& config) {
    shown = true;
    Press(config, kCancelWidget);
  };
  EXPECT_TRUE(RunConfigDialog(logic, 0x7FFFFFF0, hooks).has_value());
  EXPECT_TRUE(shown);
  gtk_widget_destroy(desktopSettings);
}

TEST(DialogGtkNoDisplay, GivesAnErrorValue) {
  ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "run this test without a display";
  test::TempFolder folder;
  SettingsStore store(folder / "settings.reg");
  ApplicationSettings settings(store);
  std::vector<MonitorRecord> monitors;
  std::vector<AdapterRecord> adapters;
  std::uint32_t reverse = 0;
  ConfigDialogLogic logic(settings, {monitors, adapters, reverse});

  const Expected<void> start = StartDialogToolkit();
  EXPECT_FALSE(start);
  EXPECT_NE(start.error().find("display"), std::string::npos) << start.error();
  const Expected<DialogOutcome> run = RunConfigDialog(logic, 0);
  EXPECT_FALSE(run);
  EXPECT_EQ(run.error(), start.error());
  EXPECT_FALSE(std::filesystem::exists(folder / "settings.reg")) << "nothing was written";
}

}  // namespace
}  // namespace tl
