// A fresh folder under the system's temporary folder for one test, removed with everything
// in it when the object goes away. Works alike on every system (no mkdtemp on Windows).
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qf::testing {

// A path from UTF-8 text. A plain std::string would be read in the ANSI code page on Windows.
inline std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix) {
        static std::mt19937 random{std::random_device{}()};
        static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = prefix + "-";
            for (int i = 0; i < 8; ++i) name += kDigits[random() % 36];
            // create_directory is false when the folder exists already: try another name.
            if (std::filesystem::create_directory(base / name)) {
                path_ = base / name;
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder in " + base.string());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace qf::testing
