// The README's examples of quenby-render, run as a reader would: one after another, in one folder
// that holds the pictures they name. Each must succeed and leave every file the ones before it
// wrote as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/BmpBuilder.h"
#include "tests/support/JpegBuilder.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// The lines of the README's sh blocks that run quenby-render, comments and all.
std::vector<std::string> Examples() {
    std::ifstream readme(QUENBY_README);
    std::vector<std::string> examples;
    bool inShell = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("```", 0) == 0)
            inShell = !inShell && line == "```sh";
        else if (inShell && line.rfind("quenby-render ", 0) == 0)
            examples.push_back(line);
    }
    return examples;
}

// Every file under folder, by its path there, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] =
                testing_support::ReadFile(entry.path().string());
    return files;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReadmeExamplesTest, RunInOrderInOneFolderWithoutColliding) {
    const std::vector<std::string> examples = Examples();
    ASSERT_GE(examples.size(), 5u) << "no examples found in " << QUENBY_README;
    const fs::path dir = testing_support::FreshTestFolder("quenby-readme");
    const fs::path logs = testing_support::FreshTestFolder("quenby-readme-logs");
    const testing_support::WorkImage picture = testing_support::Awkward(61, 43);
    testing_support::WriteFile((dir / "photo.jpg").string(),
                               testing_support::BuildJpeg(picture, {}));
    testing_support::WriteFile((dir / "photo.bmp").string(), testing_support::BuildBmp(picture));
    testing_support::WriteFile((dir / "in.bmp").string(),
                               testing_support::BuildBmp(testing_support::Awkward(37, 23, 7)));
    const std::string program = fs::path(QUENBY_RENDER).parent_path().string();
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        const auto before = Snapshot(dir);
        // The example as the README has it, with the built program first on the PATH.
        std::ofstream((logs / "example.sh").string()) << example << '\n';
        const std::string command = "cd '" + dir.string() + "' && PATH='" + program +
                                    "':\"$PATH\" sh '" + (logs / "example.sh").string() + "' >'" +
                                    (logs / "out").string() + "' 2>'" + (logs / "err").string() +
                                    "'";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Slurp(logs / "err"), "");
        const auto after = Snapshot(dir);
        for (const auto& [name, bytes] : before) {
            ASSERT_EQ(after.count(name), 1u) << name << " is gone";
            EXPECT_TRUE(after.at(name) == bytes) << name << " was replaced";
        }
    }
    fs::remove_all(dir);
    fs::remove_all(logs);
}

}  // namespace
