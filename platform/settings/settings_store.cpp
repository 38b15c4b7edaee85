#include "platform/settings/settings_store.h"

#include <iostream>
#include <utility>

#include "platform/base/diagnostic_text.h"
#include "platform/settings/reg_text.h"

namespace tl {
namespace {

std::optional<std::string> JoinPath(std::string_view parent, std::string_view child) {
  const std::optional<std::string> tail = NormalizeKeyPath(child);
  if (!tail) return std::nullopt;
  if (parent.empty()) return tail;
  if (tail->empty()) return std::string(parent);
  return std::string(parent) + '\\' + *tail;
}

bool IsKeepable(std::string_view name, const SettingValue& value) {
  if (!IsValidValueName(name)) return false;
  const auto* text = std::get_if<std::string>(&value);
  return text == nullptr || IsValidStringValue(*text);
}

}  // namespace

// ---- SettingsKey

std::optional<SettingValue> SettingsKey::QueryValue(std::string_view name) const {
  const SettingValue* value = store_->current_.FindValue(root_, path_, name);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::optional<std::uint32_t> SettingsKey::QueryDword(std::string_view name) const {
  const SettingValue* value = store_->current_.FindValue(root_, path_, name);
  const auto* number = value != nullptr ? std::get_if<std::uint32_t>(value) : nullptr;
  return number != nullptr ? std::optional<std::uint32_t>(*number) : std::nullopt;
}

std::optional<SettingBytes> SettingsKey::QueryBinary(std::string_view name) const {
  const SettingValue* value = store_->current_.FindValue(root_, path_, name);
  const auto* bytes = value != nullptr ? std::get_if<SettingBytes>(value) : nullptr;
  return bytes != nullptr ? std::optional<SettingBytes>(*bytes) : std::nullopt;
}

std::optional<std::string> SettingsKey::QueryString(std::string_view name) const {
  const SettingValue* value = store_->current_.FindValue(root_, path_, name);
  const auto* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
  return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

bool SettingsKey::SetValue(std::string_view name, SettingValue value) {
  if (!IsKeepable(name, value)) return false;
  store_->Record({SettingsStore::Change::Kind::SetValue, root_, path_, std::string(name), std::move(value)});
  return true;
}

bool SettingsKey::DeleteValue(std::string_view name) {
  if (store_->current_.FindValue(root_, path_, name) == nullptr) return false;
  store_->Record({SettingsStore::Change::Kind::DeleteValue, root_, path_, std::string(name), {}});
  return true;
}

std::optional<SettingsKey> SettingsKey::OpenSubkey(std::string_view name) const {
  const std::optional<std::string> path = JoinPath(path_, name);
  if (!path) return std::nullopt;
  return store_->OpenKey(root_, *path);
}

std::optional<SettingsKey> SettingsKey::CreateSubkey(std::string_view name) {
  const std::optional<std::string> path = JoinPath(path_, name);
  if (!path) return std::nullopt;
  return store_->CreateKey(root_, *path);
}

// ---- SettingsStore

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) { Reload(); }

std::optional<SettingsKey> SettingsStore::OpenKey(SettingsRoot root, std::string_view path) {
  const std::optional<std::string> normal = NormalizeKeyPath(path);
  if (!normal || !current_.HasKey(root, *normal)) return std::nullopt;
  return SettingsKey(*this, root, *normal);
}

std::optional<SettingsKey> SettingsStore::CreateKey(SettingsRoot root, std::string_view path) {
  std::optional<std::string> normal = NormalizeKeyPath(path);
  if (!normal) return std::nullopt;
  if (!current_.HasKey(root, *normal)) Record({Change::Kind::CreateKey, root, *normal, {}, {}});
  return SettingsKey(*this, root, std::move(*normal));
}

bool SettingsStore::DeleteKey(SettingsRoot root, std::string_view path) {
  const std::optional<std::string> normal = NormalizeKeyPath(path);
  if (!normal || normal->empty() || !current_.HasKey(root, *normal)) return false;
  Record({Change::Kind::DeleteKey, root, *normal, {}, {}});
  return true;
}

void SettingsStore::Reload() { TakeRead(ReadSettingsFile(file_)); }

SettingsSaveResult SettingsStore::Save(DamagedFile damaged) {
  if (changes_.empty()) return {};
  const SettingsFileLock lock(file_);
  if (!lock.Locked()) return {SaveOutcome::Failed, lock.Error()};
  lock.RemoveStaleTemporaries();

  SettingsFileRead read = ReadSettingsFile(file_);
  if (read.state == SettingsFileState::Damaged && damaged == DamagedFile::Keep) {
    const std::string problem = read.problem;
    TakeRead(std::move(read));
    return {SaveOutcome::KeptDamagedFile, "the settings file " + file_.string() + ": " + problem};
  }
  SettingsTree merged = read.state == SettingsFileState::Read ? std::move(read.tree) : SettingsTree();
  for (const Change& change : changes_) Apply(merged, change);

  const std::string text = FormatRegText(merged);
  if (text.size() > kMaxSettingsFileSize) {
    return {SaveOutcome::Failed,
            "the settings would be larger than " + std::to_string(kMaxSettingsFileSize) + " bytes"};
  }
  if (std::string error = ReplaceFileAtomically(file_, text); !error.empty()) {
    return {SaveOutcome::Failed, std::move(error)};
  }
  current_ = std::move(merged);
  changes_.clear();
  damaged_ = false;
  return {SaveOutcome::Saved, {}};
}

void SettingsStore::Apply(SettingsTree& tree, const Change& change) {
  switch (change.kind) {
    case Change::Kind::CreateKey:
      tree.CreateKey(change.root, change.path);
      break;
    case Change::Kind::DeleteKey:
      tree.DeleteKey(change.root, change.path);
      break;
    case Change::Kind::SetValue:
      tree.SetValue(change.root, change.path, change.name, change.value);
      break;
    case Change::Kind::DeleteValue:
      tree.DeleteValue(change.root, change.path, change.name);
      break;
  }
}

void SettingsStore::Record(Change change) {
  Apply(current_, change);
  changes_.push_back(std::move(change));
}

void SettingsStore::TakeRead(SettingsFileRead read) {
  damaged_ = read.state == SettingsFileState::Damaged;
  if (damaged_ && !damageReported_) {
    damageReported_ = true;
    std::cerr << "tessaloom: the settings file " << DiagnosticText(file_.string(), kDiagnosticLineCharacters) << ": "
              << DiagnosticText(read.problem, kDiagnosticLineCharacters)
              << "; the default settings are used, and the file is left as it is until settings are saved\n";
  }
  current_ = std::move(read.tree);
  for (const Change& change : changes_) Apply(current_, change);
}

}  // namespace tl
