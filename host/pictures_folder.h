#pragma once
// The user's pictures folder, where a folder show looks by default: the
// XDG_PICTURES_DIR line of the user's user-dirs.dirs
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), else
// ~/Pictures.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tl {

// The folder that the XDG_PICTURES_DIR line of a user-dirs.dirs text names:
// "$HOME/..." or an absolute path in double quotes, backslashes escaping the
// next character. Nothing when there is no such line, its value has another
// form, or it names the home folder itself (the folder turned off).
std::optional<std::filesystem::path> PicturesDirFromUserDirs(std::string_view text, const std::filesystem::path& home);

// The folder as this user's environment and files say.
std::filesystem::path DefaultPicturesFolder();

}  // namespace tl
