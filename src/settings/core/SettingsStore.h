#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/core/ControlBounds.h"
#include "settings/core/IniFile.h"
#include "settings/core/IniLocations.h"
#include "settings/core/IniWriteError.h"

namespace orbisk::settings {

enum class StoreFolder { ApplicationFolder, SystemFolder, None };

enum class ValueFence { DoubleQuotes, CornerBrackets, QuotesAndBrackets, None };

// The settings store: typed reads with defaults and immediate writes to one INI file. It keeps
// no copy of any value. Writes throw IniWriteError when the file cannot be written. A value is
// stored up to its first line break: the rest could not be read back as part of it.
class SettingsStore {
public:
    // Applies the file-name rule: with no file name given, the file is named after the executable
    // ("orbisk" gives "Orbisk.ini").
    explicit SettingsStore(IniLocations locations, std::string fileName = {});

    // Where the program runs from and keeps its settings.
    const IniLocations& Locations() const { return locations_; }
    StoreFolder Folder() const { return folder_; }
    void SetFolder(StoreFolder folder);
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string fileName);
    ValueFence Fence() const { return fence_; }
    void SetFence(ValueFence fence) { fence_ = fence; }

    // The full path of the file, derived from FileName and Folder.
    const std::string& Path() const { return file_.Path(); }

    // Why the file cannot be read, naming it, or nothing when it can be read or does not exist.
    // Reads of a file that cannot be read give their defaults.
    std::optional<std::string> ReadFailure() const { return file_.ReadFailure(); }

    // Whether the file holds the key in the section, whatever its value.
    bool HasKey(std::string_view section, std::string_view key) const {
        return file_.Read(section, key).has_value();
    }

    std::string ReadRawString(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const;
    void WriteRawString(std::string_view section, std::string_view key,
                        std::string_view value) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    void WriteBool(std::string_view section, std::string_view key, bool value) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) const;

    void ReadPos(std::string_view section, std::string_view name, ControlBounds& control) const;
    void WritePos(std::string_view section, std::string_view name,
                  const ControlBounds& control) const;
    void ReadSize(std::string_view section, std::string_view name, ControlBounds& control) const;
    void WriteSize(std::string_view section, std::string_view name,
                   const ControlBounds& control) const;

    // The file name the store uses for an executable: extension replaced by ".INI", lower-cased,
    // first letter upper-cased ("MyTool.EXE" gives "Mytool.ini").
    static std::string FileNameForExecutable(std::string_view executableName);

private:
    std::string DerivePath() const;
    std::string WrapInFence(std::string_view value) const;

    IniLocations locations_;
    StoreFolder folder_ = StoreFolder::ApplicationFolder;
    std::string fileName_;
    ValueFence fence_ = ValueFence::None;
    IniFile file_;
};

// Converts an integer the way the store reads one: optionally signed decimal, or "$" followed by
// up to eight hexadecimal digits; anything else gives nothing.
bool ParseIniInteger(std::string_view text, std::int32_t& result);

}  // namespace orbisk::settings
