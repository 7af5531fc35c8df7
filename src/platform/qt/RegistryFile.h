#pragma once
// The program's registry key, kept as a small UTF-8 text file: one "name=value" line per value,
// with '\', '=', line breaks and other control characters escaped ("\\", "\=", "\n", "\r",
// "\xHH"). Value names match without regard to ASCII case, as registry names do. The file
// stands for the key: no file, no key.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class RegistryFile {
public:
    explicit RegistryFile(std::string path) : m_path(std::move(path)) {}

    bool exists() const;
    // Creates the folder and an empty key when missing; true when the key exists afterwards.
    bool create();
    std::optional<std::string> read(const std::string& name) const;
    // Fails when the key does not exist. The file is replaced atomically.
    bool write(const std::string& name, const std::string& data);

    static std::string escape(std::string_view text);
    static std::string unescape(std::string_view text);

private:
    using Values = std::vector<std::pair<std::string, std::string>>;
    bool load(Values& values) const;
    bool save(const Values& values) const;

    std::string m_path;
};
