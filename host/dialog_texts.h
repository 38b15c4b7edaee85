#pragma once
// The texts of the configuration, sound and display settings dialogs. In
// button, check box and label texts "&" marks the letter that is underlined
// and reached with Alt.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tl {

inline constexpr std::string_view kApplicationTitle = "Tessaloom";  // the window title of the saver and its dialogs

// The configuration dialog.
inline constexpr std::string_view kImageSettingsGroup = "Image Settings";
inline constexpr std::string_view kDisplaySettingsGroup = "Display Settings";
inline constexpr std::string_view kSoundSettingsGroup = "Sound Settings";
inline constexpr std::string_view kInformationGroup = "Information";
inline constexpr std::string_view kPicturePositionLabel = "Picture position:";
inline constexpr std::array<std::string_view, 3> kPicturePositionEntries = {"Stretch", "Fit", "Fill"};
inline constexpr std::string_view kDisplaySettingsButton = "&Display Settings...";
inline constexpr std::string_view kSoundSettingsButton = "&Sound Settings...";
inline constexpr std::string_view kWebsiteButton = "Website";
inline constexpr std::string_view kCreditText =
    "This screen saver was made with Tessaloom, the tool for animated scenes: "
    "pictures under a drifting camera, with sparkles, rain, butterflies, water, "
    "fire and sound.";
// What to play.
inline constexpr std::string_view kShowGroup = "What to Play";
inline constexpr std::string_view kBuiltInShowChoice = "The &built-in show";
inline constexpr std::string_view kFolderShowChoice = "The pictures of a &folder:";
inline constexpr std::string_view kSecondsPerPictureLabel = "Seconds per picture:";
inline constexpr std::string_view kFadeSecondsLabel = "Fade seconds:";
inline constexpr std::string_view kCameraMotionCheckBox = "&Camera motion";
inline constexpr std::string_view kPictureOrderLabel = "Order:";
inline constexpr std::array<std::string_view, 2> kPictureOrderEntries = {"By name", "Shuffled"};
inline constexpr std::string_view kIncludeSubfoldersCheckBox = "Include s&ub-folders";
inline constexpr std::string_view kOkButton = "OK";
inline constexpr std::string_view kCancelButton = "Cancel";

// The sound settings dialog.
inline constexpr std::string_view kSoundDialogTitle = "Sound Settings";
inline constexpr std::string_view kVolumeGroup = "Volume";
inline constexpr std::string_view kMuteCheckBox = "Mute";

// The display settings dialog: 200 for one monitor, 201 with a tab per monitor.
// The group titles are written differently in the two.
inline constexpr std::string_view kDisplayDialogTitle = "Display Settings";
inline constexpr std::string_view kMonitorTabPattern = "Monitor %d";  // the monitor's index plus 1
inline constexpr std::string_view kVideoAdapterGroupSingle = "Video Adapter";
inline constexpr std::string_view kVideoAdapterGroupPerMonitor = "Video adapter";
inline constexpr std::string_view kAdapterNameLabel = "Name:";
inline constexpr std::string_view kRenderingLabel = "Rendering:";
inline constexpr std::string_view kHelpButton = "&Help";
inline constexpr std::string_view kDisableHardwareSingle = "&Disable hardware 3D rendering";
inline constexpr std::string_view kDisableHardwarePerMonitor = "&Disable hardware 3D rendering on this monitor";
inline constexpr std::string_view kMonitorUsageGroup = "Monitor usage";
inline constexpr std::string_view kShowSaverRadio = "Display &screen saver on this monitor";
inline constexpr std::string_view kShowNothingRadio = "Display &nothing on this monitor";
inline constexpr std::string_view kDisplayModeGroupSingle = "Display Mode";
inline constexpr std::string_view kDisplayModeGroupPerMonitor = "Display mode";
inline constexpr std::string_view kDisplayModeLabel = "Display &mode for this video adapter:";
inline constexpr std::string_view kDisplayModeNote =
    "Note: The Automatic display mode finds a mode that works well with your current screen saver settings and "
    "video adapter.";
inline constexpr std::string_view kAutomaticMode = "Automatic";
inline constexpr std::string_view kModePattern = "%d by %d, %d bit color";  // width, height, colour depth
inline constexpr std::string_view kDualMonitorGroup = "Dual Monitor Settings";
inline constexpr std::string_view kReverseOrderCheckBox = "Show &images in reverse order";

// `pattern` with each "%d" replaced by the next of `numbers` in decimal ("%%"
// is a plain "%"); a "%d" left without a number stays as it is.
std::string FormatDecimals(std::string_view pattern, std::initializer_list<long long> numbers);

// The text with "&x" written as GTK writes a mnemonic ("_x"); "&&" is a plain "&"
// and a plain "_" is doubled.
std::string GtkMnemonicText(std::string_view text);

}  // namespace tl
